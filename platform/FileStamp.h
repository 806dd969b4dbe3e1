#pragma once

#include <QString>

// What a file on disk is and what state it is in: which file (device and inode; on
// Windows the volume's serial number and the file index), its size, and its
// modification and change times in nanoseconds since 1970. Tools that keep the
// modification time (cp -p, rsync -t, tar x, touch -r) cannot set the change time back,
// so a rewrite by any of them changes the stamp.
struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const FileStamp& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modifiedNs == o.modifiedNs && changedNs == o.changedNs;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }

    // Links followed; a missing file gives a stamp that does not exist.
    static FileStamp Of(const QString& path);
    // The open file of a C runtime descriptor.
    static FileStamp OfDescriptor(int fd);
};
