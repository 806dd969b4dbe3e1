#pragma once

#include <QString>

class Document;
class QTabWidget;
class TabDocuments;
class TSynEdit;

// What the window offers the units that work on its tabs (restoring the session,
// keeping it, offering recovered text): the tabs and their documents, the active one,
// and the opening and naming rules. They take this, not the whole window.
class TabsFrame {
public:
    virtual TabDocuments& Documents() const = 0;
    virtual Document* CurrentDocument() const = 0;
    virtual TSynEdit* CurrentEditor() const = 0;
    // The recorded file of the active tab (see TEditor_F).
    virtual QString CurrentFileName() const = 0;
    // Records the active tab's file.
    virtual void SetTabFileName(const QString& Name) = 0;
    virtual void NewTab() = 0;
    virtual QTabWidget* PageControl() const = 0;
    // Shows a tab, as a command of the program (not a user's click).
    virtual void ActivateTab(int index) = 0;
    virtual void OpenFile(const QString& FileName, bool EucKrMode, bool AskUser) = 0;
    // Says once when the active tab's file changed on disk.
    virtual void CheckFileOnDisk() = 0;

protected:
    ~TabsFrame() = default;
};
