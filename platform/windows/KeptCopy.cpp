#include "KeptCopy.h"

#include "StateFolder.h"

#include <QFile>

// A save on Windows never rewrites a file in place: ReplaceFileW puts the whole new
// file in the old one's place and keeps its attributes, access list and identity. So
// no copy of an old text is made here, and a start finds none to offer.

class KeptCopy::Claim {};

QString KeptCopy::DefaultFolder() {
    return StateFolder(QStringLiteral("saving"));
}

QString KeptCopy::AsideFolder() {
    return StateFolder(QStringLiteral("kept"));
}

std::unique_ptr<KeptCopy> KeptCopy::Make(const QString&, const QByteArray&, const QByteArray&,
                                         QString* error) {
    *error = QStringLiteral("files are not rewritten in place on this system");
    return nullptr;
}

KeptCopy::~KeptCopy() = default;

void KeptCopy::Remove() {
    QFile::remove(path_);
}

KeptCopy::Findings KeptCopy::Find(const QString&) {
    return {};
}

void KeptCopy::Discard(const Offer& offer) {
    for (const QString& path : offer.copies)
        QFile::remove(path);
}

QStringList KeptCopy::RetireCopiesOf(const QString&, const QString&) {
    return {};
}
