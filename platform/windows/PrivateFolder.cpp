// Windows: the program's folders lie in the user's local application data, whose
// access list lets nobody else in; files are written to a fresh name and put in place.
#include "PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

// Cleaning comes first so that inner steps upward count: "a/../../x" becomes "../x" and is
// refused, while "a/../b" becomes "b" and passes.
bool below(const QString& relative) {
    const QString clean = QDir::cleanPath(relative);
    return !relative.isEmpty() && QDir::isRelativePath(relative) && clean != u".." &&
           !clean.startsWith(QStringLiteral("../"));
}

} // namespace

// A folder that cannot be made is not thrown as an error; the text stays in error_ for the caller
// to look at.
PrivateFolder::PrivateFolder(const QString& top, const QString& below) {
    path_ = QDir::cleanPath(below.isEmpty() ? top : top + u'/' + below);
    if (!QDir().mkpath(path_))
        error_ = QStringLiteral("Cannot make the folder %1.").arg(QDir::toNativeSeparators(path_));
}

PrivateFolder::~PrivateFolder() = default;

bool PrivateFolder::Write(const QString& relative, const QByteArray& bytes, QString* error) const {
    const QString target = path_ + u'/' + relative;
    const auto fail = [&] {
        if (error)
            *error = QStringLiteral("Cannot write %1.").arg(QDir::toNativeSeparators(target));
        return false;
    };
    // The order matters: the target's parent folders are made only once the relative path is known
    // to stay below this folder.
    if (!IsOpen() || !below(relative) || !QDir().mkpath(QFileInfo(target).absolutePath()))
        return fail();
    // The fresh file lies in the target's own folder, so the rename stays on one volume. NewOnly
    // makes the open fail if the random name is already taken.
    const QString fresh = QFileInfo(target).absolutePath() + QStringLiteral("/.w-") +
                          QString::number(QRandomGenerator::system()->generate64(), 36);
    QFile file(fresh);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail();
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    QFile::remove(target);
    if (!written || !QFile::rename(fresh, target)) {
        QFile::remove(fresh);
        return fail();
    }
    return true;
}

bool PrivateFolder::MakeFolders(const QString& relative) const {
    return IsOpen() && below(relative) && QDir().mkpath(path_ + u'/' + relative);
}

bool PrivateFolder::Remove(const QString& relative) const {
    const QString target = path_ + u'/' + relative;
    // A target that is already absent counts as removed.
    return IsOpen() && below(relative) && (QFile::remove(target) || !QFileInfo::exists(target));
}

bool PrivateFolder::Rename(const QString& from, const QString& to) const {
    if (!IsOpen() || !below(from) || !below(to))
        return false;
    // QFile::rename does not replace an existing file, so one at the new name has to go first.
    QFile::remove(path_ + u'/' + to);
    return QFile::rename(path_ + u'/' + from, path_ + u'/' + to);
}

bool PrivateFolder::Clear() const {
    if (!IsOpen())
        return false;
    bool all = true;
    const QDir folder(path_);
    // Each removal stands left of "&& all", so one failure does not stop the rest from being
    // tried. Hidden and system entries are listed too. A link to a folder is not descended into,
    // which leaves the contents of the folder it points to alone. The folder itself stays, and an
    // empty one gives true.
    for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot))
        all = (entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                   : QFile::remove(entry.filePath())) &&
              all;
    return all;
}
