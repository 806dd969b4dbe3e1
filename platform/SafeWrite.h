#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file's contents so that a failure never destroys the old file: the bytes
// go to a temporary file in the same folder, are flushed to the disk, and the
// temporary file is renamed over the old one. A symbolic link is followed to its
// target, and the old file's permissions are kept. On failure the old file is left
// as it was and error tells why.
bool SafeWrite(const QString& fileName, const QByteArray& bytes, QString* error = nullptr);
