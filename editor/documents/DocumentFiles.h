#pragma once

#include <QString>

#include <functional>

class Document;
class QByteArray;
class QWidget;
class RecentFiles;

// Writing a tab's document to its file, with the questions a save may need: through the
// Save dialog in UTF-8 (with its mark) or EUC-KR, or without a dialog in the file's own
// encoding, mark and line breaks. Every write goes through the safe save; a failed one
// leaves the document its name and its modified mark.
class DocumentFiles {
public:
    // rename gives a document a new name (the window's tab follows it); recent may be
    // null. Dialogs and boxes open over parent.
    DocumentFiles(QWidget* parent, std::function<void(Document&, const QString&)> rename);

    void SetRecentFiles(RecentFiles* recent) { recent_ = recent; }

    // The filter of the Open and Save dialogs.
    static const QString& FileFilter();

    // The Save dialog (proposing the document's name when its folder is there), then
    // the text in UTF-8 with its mark or in EUC-KR. False when nothing was saved.
    bool SaveWithDialog(Document& document, bool utf8);
    // A named document written to its file in its own form, no dialog.
    bool SaveInItsEncoding(Document& document);

private:
    // Asks whether characters EUC-KR cannot hold may become "?"; true when none do.
    bool mayLoseCharacters(int unrepresentable) const;
    // Asks before a save over a file another program changed since it was read.
    bool maySaveOver(Document& document, const QString& name) const;
    bool write(Document& document, const QString& name, const QByteArray& bytes);

    QWidget* parent_;
    std::function<void(Document&, const QString&)> rename_;
    RecentFiles* recent_ = nullptr;
};
