#pragma once

#include <QByteArray>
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

// A whole file read so that its bytes and its stamp belong together: the stamp is
// taken before and after the read, on the open file and on its name. A file that
// changes while it is read is read again; with settleMs above 0, a file changed less
// than settleMs ago (another program may still be writing it: "> file" truncates,
// then writes) is read once it has been still that long. The wait is bounded by
// about two seconds; the stamp is then the one from before the last read, so that
// the file still counts as changed since.
//
// Only a regular file is read (a FIFO, a device or a folder is an error, found without
// waiting); with limit 0 or more, a file of more bytes than that is refused unread.
struct SettledRead {
    bool ok = false;
    bool tooLarge = false;
    QByteArray bytes;
    FileStamp stamp;
    QString error; // the system's reason, when not ok
};
SettledRead ReadFileSettled(const QString& path, int settleMs = 0, qint64 limit = -1);
