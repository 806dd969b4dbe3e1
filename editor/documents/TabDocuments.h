#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class Document;
class QTabWidget;
class TSynEdit;

// The documents of the window's tabs, in tab order: the one place where a tab's file
// is looked up and where a change of any document is heard.
class TabDocuments : public QObject {
    Q_OBJECT
public:
    explicit TabDocuments(QTabWidget* tabs);

    // Makes editor's document (the editor is, or is about to be, a tab's page).
    Document* Adopt(TSynEdit* editor);

    QList<Document*> All() const;
    Document* Current() const;
    Document* At(int index) const;
    int IndexOf(const Document* document) const;
    // The first tab holding file, or nullptr (an empty name is no file).
    Document* Find(const QString& file) const;

    // The text of file as the user sees it: its tab's (unsaved text included), else
    // the file read by the open rules; empty when it cannot be read.
    QString TextOf(const QString& file) const;
    // A file's text as a tab would read it from disk; empty when it cannot be read.
    // Safe on any thread.
    static QString TextOnDisk(const QString& file);

    // The recorded names of the tabs that have one, in tab order; they are in step
    // with the tabs when every tab has one.
    QStringList FileNames() const;
    bool InStep() const;

signals:
    // Any document's text or file name changed.
    void TextChanged(Document* document);
    void FileNameChanged(Document* document);
    void DiskStampChanged(Document* document);
    // A tab's document is gone (its tab closed, or the window ends).
    void Closed(quint64 id);

private:
    QTabWidget* tabs_;
};
