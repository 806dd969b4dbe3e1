/*
 * Refresh asks Candidates for names relative to the main file's folder, reads each changed file
 * and writes it into the private folder under the name TargetOf gives. carried_ links one call to
 * the next: it holds the stamp of each file copied, so an unchanged file is passed over. A stamp
 * is stored only after a successful write, so a file that failed is tried again at the next call.
 */
#include "AuxCarry.h"

#include "PrivateFolder.h"
#include "SettledRead.h"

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

namespace {

QString skipped(const QString& name, const SettledRead& read) {
    return QStringLiteral("%1 was not read: %2").arg(name, read.error);
}

} // namespace

// The folder is made absolute here, so a later change of the current folder does not matter. Only
// the last extension is dropped: "my.thesis.tex" gives "my.thesis".
AuxCarry::AuxCarry(const QString& mainFile, const QString& jobName)
    : mainFolder_(QFileInfo(mainFile).absolutePath()),
      baseName_(QFileInfo(mainFile).completeBaseName()), jobName_(jobName) {}

// Three sources are added together: the recorder's list, the known extensions and a search for
// .aux files. The set drops names found more than once.
QStringList AuxCarry::Candidates(QStringList& notes) const {
    QSet<QString> found;
    const QDir main(mainFolder_);
    // The recorder's list, when the real build kept one: what it wrote and read.
    const QString flsName = baseName_ + QStringLiteral(".fls");
    const QString flsPath = main.filePath(flsName);
    // exists() follows links and is false for a dangling one; isSymLink() still sends that to the
    // reader, so that its error can be noted. A plainly absent list gives no note.
    const SettledRead fls = QFileInfo(flsPath).exists() || QFileInfo(flsPath).isSymLink()
                                ? ReadFileSettled(flsPath, 0, MaxBytes)
                                : SettledRead{};
    if (!fls.ok && !fls.error.isEmpty())
        notes << skipped(flsName, fls);
    if (fls.ok) {
        QString pwd = mainFolder_;
        QSet<QString> inputs, outputs;
        for (const QByteArray& raw : fls.bytes.split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            // skip is the length of the keyword and its blank. Cleaning the path makes "./ch.aux"
            // and "ch.aux" the same entry, which the comparison of the two sets needs.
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
        // A file must be both written and read, which leaves out a log or a source. The slash in
        // the prefix keeps "/a/thesis2/x.aux" out when the folder is "/a/thesis".
        for (const QString& file : outputs)
            if (inputs.contains(file) && file.startsWith(mainFolder_ + u'/'))
                found.insert(main.relativeFilePath(file));
    }
    for (const QString& extension : Extensions)
        if (const QString name = baseName_ + u'.' + extension;
            main.exists(name) || QFileInfo(main.filePath(name)).isSymLink())
            found.insert(name);
    // The chapters' .aux files, wherever \include put them: in the main file's folder
    // and the first MaxFolders below it.
    QStringList folders{mainFolder_};
    // Linked folders are not descended into, so a loop of links cannot keep the walk going.
    QDirIterator below(mainFolder_, QDir::Dirs | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (below.hasNext() && folders.size() <= MaxFolders)
        folders << below.next();
    // QDir::System also lists FIFOs and broken links, so they reach the reader and are noted
    // instead of vanishing.
    for (const QString& folder : folders)
        for (const QString& name : QDir(folder).entryList(
                 {QStringLiteral("*.aux")}, QDir::Files | QDir::System | QDir::Hidden))
            found.insert(main.relativeFilePath(folder + u'/' + name));
    QStringList list(found.begin(), found.end());
    // A QSet has no fixed order; sorting keeps copies and notes in a stable one.
    list.sort();
    return list;
}

// With base name "thesis" and job "view", "thesis.aux" becomes "view.aux", while "ch/thesis.aux"
// stays as it is.
QString AuxCarry::TargetOf(const QString& relative) const {
    if (relative.startsWith(baseName_ + u'.') && !relative.contains(u'/'))
        return jobName_ + relative.mid(baseName_.size());
    return relative;
}

int AuxCarry::Refresh(const PrivateFolder& folder, QStringList& notes) {
    int copied = 0;
    for (const QString& relative : Candidates(notes)) {
        const QString real = mainFolder_ + u'/' + relative;
        const FileStamp stamp = FileStamp::Of(real);
        // value() gives a default stamp for a file not copied yet; testing exists first keeps a
        // missing file from passing as unchanged.
        if (stamp.exists && carried_.value(real) == stamp)
            continue;
        const SettledRead read = ReadFileSettled(real, 0, MaxBytes);
        if (!read.ok) {
            notes << skipped(relative, read);
            continue;
        }
        QString error;
        if (!folder.Write(TargetOf(relative), read.bytes, &error)) {
            notes << error;
            continue;
        }
        // This is the stamp that came with the bytes read, not the earlier one, as the file may
        // have been rewritten in between.
        carried_.insert(real, read.stamp);
        ++copied;
    }
    return copied;
}
