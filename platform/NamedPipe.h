#pragma once

#include <QByteArray>
#include <QString>

// A named pipe (FIFO) in the file system: one process waits on it for a line that
// another hands it.
namespace NamedPipe {

// Makes one at path (a file there is replaced); false when it cannot be made.
bool Make(const QString& path);

enum class Sent {
    Written,  // a reader had it open and has the bytes
    NoReader, // nobody waits on it (yet)
    Failed,
};
// Writes bytes to the pipe at path without waiting for a reader.
Sent Send(const QString& path, const QByteArray& bytes);

} // namespace NamedPipe
