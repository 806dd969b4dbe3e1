/*
 * Maps each adopted editor to its Document and passes the documents' signals on as its own. The
 * tab widget gives the order and the map gives the document, so All, Find, FileNames and InStep
 * see only pages that are in a tab and were adopted. Adopt has to come first for an editor; the
 * entry goes when its Document is destroyed.
 */
#include "TabDocuments.h"
#include "SettledRead.h"

#include "Document.h"
#include "TSynEdit.h"
#include "TextCodec.h"

#include <QFile>

#include <QTabWidget>

#include <algorithm>

TabDocuments::TabDocuments(QTabWidget* tabs) : QObject(tabs), tabs_(tabs) {}

Document* TabDocuments::Adopt(TSynEdit* editor) {
    auto* document = new Document(editor);
    byEditor_.insert(editor, document);
    connect(document, &Document::TextChanged, this, &TabDocuments::TextChanged);
    connect(document, &Document::FileNameChanged, this, &TabDocuments::FileNameChanged);
    connect(document, &Document::DiskStampChanged, this, &TabDocuments::DiskStampChanged);
    // The id is copied now because the Document part no longer exists when destroyed is emitted;
    // editor serves only as a key and is not dereferenced.
    connect(document, &QObject::destroyed, this, [this, editor, id = document->Id()] {
        byEditor_.remove(editor);
        emit Closed(id);
    });
    // Emitted after the map entry is made, so a listener can already look the document up with Of.
    emit Adopted(document);
    return document;
}

QList<Document*> TabDocuments::All() const {
    QList<Document*> all;
    for (int i = 0; i < tabs_->count(); ++i)
        if (Document* document = Of(tabs_->widget(i)))
            all.append(document);
    return all;
}

Document* TabDocuments::Current() const {
    return Of(tabs_->currentWidget());
}

Document* TabDocuments::At(int index) const {
    // An index out of range gives a null page, which has no map entry, so the result is nullptr.
    return Of(tabs_->widget(index));
}

Document* TabDocuments::Of(const QWidget* page) const {
    return byEditor_.value(page);
}

int TabDocuments::IndexOf(const Document* document) const {
    return document ? tabs_->indexOf(document->Editor()) : -1;
}

Document* TabDocuments::Find(const QString& file) const {
    for (Document* document : All())
        if (document->IsFile(file))
            return document;
    return nullptr;
}

QString TabDocuments::TextOf(const QString& file) const {
    if (const Document* open = Find(file))
        return open->Editor()->text();
    return TextOnDisk(file);
}

QString TabDocuments::TextOnDisk(const QString& file) {
    const SettledRead disk = ReadFileSettled(file, 0, 64 * 1024 * 1024);
    if (!disk.ok)
        return {};
    try {
        return TextCodec::Load(disk.bytes).text;
    } catch (const std::exception&) {
        // Text that cannot be decoded ends as an empty string, so callers cannot tell it from an
        // empty file.
        return {};
    }
}

QStringList TabDocuments::FileNames() const {
    QStringList names;
    for (const Document* document : All())
        if (document->Named())
            names.append(document->FileName());
    return names;
}

bool TabDocuments::InStep() const {
    const QList<Document*> all = All();
    // Three tabs with two adopted pages give 2 against 3 and fail here, even if both are named.
    // With no tabs at all the answer is true.
    return all.size() == tabs_->count() &&
           std::all_of(all.begin(), all.end(), [](const Document* d) { return d->Named(); });
}

void TabDocuments::Name(Document& document, const QString& file) {
    // When document is in a tab and has no record itself, it takes the empty one here and its real
    // name just after.
    for (Document* other : All())
        if (!other->Named())
            other->SetFileName(QString());
    document.SetFileName(file);
}
