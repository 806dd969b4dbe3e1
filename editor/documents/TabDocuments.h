#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

class Document;
class QTabWidget;
class QWidget;
class TSynEdit;

// The documents of the window's tabs, in tab order: the one place where a tab's file
// is looked up and where a change of any document is heard.
class TabDocuments : public QObject {
    Q_OBJECT
public:
    explicit TabDocuments(QTabWidget* tabs);

    // Makes editor's document (the editor is, or is about to be, a tab's page).
    Document* Adopt(TSynEdit* editor);
    // The document of a tab's page, or nullptr.
    Document* Of(const QWidget* page) const;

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
    // Names document; every tab without a record yet takes an empty one (the first
    // tab before any file was opened), so that the names are in step again.
    void Name(Document& document, const QString& file);

signals:
    // A document was made for a new tab's editor.
    void Adopted(Document* document);
    // Any document's text or file name changed.
    void TextChanged(Document* document);
    void FileNameChanged(Document* document);
    void DiskStampChanged(Document* document);
    // A tab's document is gone (its tab closed, or the window ends).
    void Closed(quint64 id);

private:
    QTabWidget* tabs_;
    QHash<const QWidget*, Document*> byEditor_;
};
