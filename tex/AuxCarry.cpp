#include "AuxCarry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// Written by one run and read by the next, by the main file's name.
const QStringList Extensions = {
    QStringLiteral("aux"), QStringLiteral("bbl"), QStringLiteral("toc"), QStringLiteral("lof"),
    QStringLiteral("lot"), QStringLiteral("out"), QStringLiteral("nav"), QStringLiteral("snm"),
    QStringLiteral("ind"), QStringLiteral("gls"), QStringLiteral("nls"), QStringLiteral("loa"),
};

// Folders searched for chapters' .aux files, at most.
constexpr int MaxFolders = 200;

} // namespace

const QStringList& AuxCarry::JobExtensions() {
    return Extensions;
}

AuxCarry::AuxCarry(const QString& mainFile, const QString& folder, const QString& jobName)
    : mainFolder_(QFileInfo(mainFile).absolutePath()),
      baseName_(QFileInfo(mainFile).completeBaseName()), folder_(folder), jobName_(jobName) {}

QStringList AuxCarry::Candidates() const {
    QSet<QString> found;
    const QDir main(mainFolder_);
    // The recorder's list, when the real build kept one: what it wrote and read.
    QFile fls(main.filePath(baseName_ + QStringLiteral(".fls")));
    if (fls.open(QIODevice::ReadOnly)) {
        QString pwd = mainFolder_;
        QSet<QString> inputs, outputs;
        for (const QByteArray& raw : fls.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            const auto path = [&](int skip) {
                return QDir::cleanPath(QDir(pwd).absoluteFilePath(line.mid(skip)));
            };
            if (line.startsWith(QStringLiteral("PWD ")))
                pwd = line.mid(4);
            else if (line.startsWith(QStringLiteral("INPUT ")))
                inputs.insert(path(6));
            else if (line.startsWith(QStringLiteral("OUTPUT ")))
                outputs.insert(path(7));
        }
        for (const QString& file : outputs)
            if (inputs.contains(file) && file.startsWith(mainFolder_ + u'/'))
                found.insert(main.relativeFilePath(file));
    }
    for (const QString& extension : Extensions)
        if (const QString name = baseName_ + u'.' + extension; main.exists(name))
            found.insert(name);
    // The chapters' .aux files, wherever \include put them: in the main file's folder
    // and the first MaxFolders below it.
    QStringList folders{mainFolder_};
    QDirIterator below(mainFolder_, QDir::Dirs | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (below.hasNext() && folders.size() <= MaxFolders)
        folders << below.next();
    for (const QString& folder : folders)
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.aux")}, QDir::Files))
            found.insert(main.relativeFilePath(folder + u'/' + name));
    QStringList list(found.begin(), found.end());
    list.sort();
    return list;
}

QString AuxCarry::TargetOf(const QString& relative) const {
    if (relative.startsWith(baseName_ + u'.') && !relative.contains(u'/'))
        return folder_ + u'/' + jobName_ + relative.mid(baseName_.size());
    return folder_ + u'/' + relative;
}

int AuxCarry::Refresh() {
    int copied = 0;
    for (const QString& relative : Candidates()) {
        const QString real = mainFolder_ + u'/' + relative;
        const FileStamp stamp = FileStamp::Of(real);
        if (!stamp.exists || carried_.value(real) == stamp)
            continue;
        const QString target = TargetOf(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (QFile::copy(real, target)) {
            carried_.insert(real, stamp);
            ++copied;
        }
    }
    return copied;
}
