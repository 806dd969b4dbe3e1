#pragma once

#include <QString>

class Document;
class QTabWidget;
class TabDocuments;
class TSynEdit;

// What the window offers the units that work on its tabs (restoring the session,
// keeping it, offering recovered text): the tabs and their documents, the shown one,
// and reading a file into a document. Reading, naming and checking act on the
// document they are given; showing a document is the only thing that switches tabs.
class TabsFrame {
public:
    virtual TabDocuments& Documents() const = 0;
    virtual Document* CurrentDocument() const = 0;
    virtual TSynEdit* CurrentEditor() const = 0;
    // The recorded file of the shown tab (see TEditor_F).
    virtual QString CurrentFileName() const = 0;
    virtual QTabWidget* PageControl() const = 0;

    // A new tab with an empty, unnamed text; the tab shown stays.
    virtual Document& NewDocument() = 0;
    // Shows the document's tab, as a command of the program (not a user's click).
    virtual void ShowDocument(const Document& document) = 0;
    // Reads file into document, which takes its name (the open commands' rules);
    // throws std::runtime_error when it cannot be read, leaving the document as it was.
    virtual void ReadFile(Document& document, const QString& file, bool eucKr) = 0;
    // Says once when the document's file was changed or removed by another program (one
    // without unsaved text is read again on its own).
    virtual void CheckOnDisk(Document& document) = 0;

protected:
    ~TabsFrame() = default;
};
