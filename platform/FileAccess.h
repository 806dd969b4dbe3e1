#pragma once

#include "FileStamp.h"

#include <QString>

#include <cstdint>

// The system's calls under FileStamp and ReadFileSettled: opening a file for reading
// without waiting on it, its stamp, reading it, the clock. (FileAccess.cpp on Linux,
// windows/FileAccess.cpp on Windows.)
namespace FileAccess {

// An open file: a descriptor (Linux) or a handle (Windows); -1 when not open.
struct Handle {
    std::intptr_t value = -1;
    bool IsOpen() const { return value != -1; }
};

// Opens path for reading; never waits for a FIFO's writer. error gets the system's
// reason when it cannot be opened.
Handle OpenForReading(const QString& path, QString& error);
void Close(Handle file);
// The open file's stamp; regular says whether it is a regular file (not a FIFO, a
// device or a folder). A stamp that does not exist when it cannot be read.
FileStamp StampOf(Handle file, bool& regular);
// Reads at most size bytes: the number read, 0 at the end, -1 on an error (its reason
// in error).
qint64 Read(Handle file, char* into, qint64 size, QString& error);
// The stamp of the file at path, links followed; one that does not exist when there
// is none.
FileStamp StampOfPath(const QString& path);
// The real-time clock in nanoseconds, on the scale of a stamp's times.
qint64 NowNs();

} // namespace FileAccess
