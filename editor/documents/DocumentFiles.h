#pragma once

#include <QString>

class Document;
class QByteArray;
class QWidget;
class RecentFiles;
class TabDocuments;

// A tab's document and its file: reading it in, asking before unsaved text is dropped,
// reading it again when another program changed it, and writing it, with the questions
// a save may need: through the Save dialog in UTF-8 (with its mark) or EUC-KR, or
// without a dialog in the file's own encoding, mark and line breaks. Every write goes
// through the safe save; a failed one leaves the document its name and its modified
// mark. Each acts on the document it is given, never on "the tab shown".
class DocumentFiles {
public:
    // documents names the documents (the tabs follow their names). Dialogs and boxes
    // open over parent.
    DocumentFiles(QWidget* parent, TabDocuments& documents);

    void SetRecentFiles(RecentFiles* recent) { recent_ = recent; }

    // The filter of the Open and Save dialogs.
    static const QString& FileFilter();

    // The Save dialog (proposing the document's name when its folder is there), then
    // the text in UTF-8 with its mark or in EUC-KR. False when nothing was saved.
    bool SaveWithDialog(Document& document, bool utf8);
    // A named document written to its file in its own form, no dialog.
    bool SaveInItsEncoding(Document& document);

    // Reads file into document, which takes its name and the file's encoding, line
    // breaks and mark; settleMs as ReadFileSettled's. A file that cannot be read or
    // decoded throws std::runtime_error and leaves the document as it was.
    void Read(Document& document, const QString& file, bool eucKr, int settleMs = 0);
    // The document takes the name of a file that does not exist yet, keeping its text.
    void TakeName(Document& document, const QString& file);
    // Asks before the document's unsaved text is dropped (Save goes through the
    // dialog); false: the user cancelled.
    bool MaySaveFirst(Document& document);
    // Says once when the document's file was changed or removed by another program: a
    // document without unsaved text is read again, one with asks first.
    void CheckOnDisk(Document& document);

private:
    static constexpr int ReloadSettleMs = 150;
    // Asks whether characters EUC-KR cannot hold may become "?"; true when none do.
    bool mayLoseCharacters(int unrepresentable) const;
    // Asks before a save over a file another program changed since it was read.
    bool maySaveOver(Document& document, const QString& name) const;
    bool write(Document& document, const QString& name, const QByteArray& bytes);

    QWidget* parent_;
    bool checkingDisk_ = false;
    TabDocuments& documents_;
    RecentFiles* recent_ = nullptr;
};
