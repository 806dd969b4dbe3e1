#pragma once

#include "FileStamp.h"

#include <QByteArray>
#include <QString>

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
