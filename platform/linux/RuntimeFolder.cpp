#include "RuntimeFolder.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isPrivateFolder(const QByteArray& path) {
    struct stat st {};
    if (lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

} // namespace

QString RuntimeFolder() {
    // A socket's path holds at most 107 bytes; a folder too deep for the window sockets
    // gives way to the private folder in /tmp.
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && xdg.size() + RuntimeNameRoom <= MaxSocketPathBytes)
        return QFile::decodeName(xdg);

    const QByteArray fallback = "/tmp/pelravolt-" + QByteArray::number(getuid());
    if (mkdir(fallback.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!isPrivateFolder(fallback))
        return {};
    return QFile::decodeName(fallback);
}
