// Windows: the new text is written to a file of its own beside the old one
// (".pelravolt-XXXXXX"), flushed to the disk, and put in the old file's place by
// ReplaceFileW, which keeps the old file's attributes, access list, creation time
// and short name; a file that is not there yet is moved into place with
// MoveFileExW(MOVEFILE_WRITE_THROUGH). A failure leaves the old file as it was and
// removes the new one. A symbolic link is followed to its target.
#include "SafeWrite.h"

#include "SaveTarget.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include "SystemText.h"

#include <windows.h>

namespace {

const wchar_t* native(const QString& path) {
    return reinterpret_cast<const wchar_t*>(path.utf16());
}

// Temporary files of ours that no save holds open (a save that was ended) go.
void removeStaleTemporaries(const QString& folder) {
    const QStringList names =
        QDir(folder).entryList({QString::fromLatin1(SafeWriteTempPrefix) + u'*'},
                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        DeleteFileW(native(QDir::toNativeSeparators(folder + u'/' + name)));
}

// Writes bytes to a new file in folder and flushes it; its path, or empty with the
// reason in error.
QString writeNewFile(const QString& folder, const QByteArray& bytes, DWORD& error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = QDir::toNativeSeparators(
            folder + u'/' + QString::fromLatin1(SafeWriteTempPrefix) +
            QString::number(QRandomGenerator::global()->bounded(1000000), 36)
                .rightJustified(6, u'0'));
        // Not shared for deleting: a start that looks for leftovers leaves it alone.
        HANDLE file = CreateFileW(native(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            error = GetLastError();
            if (error == ERROR_FILE_EXISTS)
                continue;
            return {};
        }
        const char* p = bytes.constData();
        qsizetype left = bytes.size();
        bool ok = true;
        while (ok && left > 0) {
            DWORD wrote = 0;
            ok = WriteFile(file, p, DWORD(qMin<qsizetype>(left, 1 << 20)), &wrote, nullptr);
            p += wrote;
            left -= wrote;
        }
        ok = ok && FlushFileBuffers(file);
        if (!ok)
            error = GetLastError();
        CloseHandle(file);
        if (!ok) {
            DeleteFileW(native(path));
            return {};
        }
        return path;
    }
    return {};
}

} // namespace

SaveResult SaveFile(const QString& fileName, const QByteArray& bytes) {
    SaveResult result;
    const QString targetPath = SaveTarget(fileName);
    const QString target = QDir::toNativeSeparators(targetPath);
    const QString folder = QFileInfo(targetPath).absolutePath();
    removeStaleTemporaries(folder);
    DWORD error = 0;
    const QString written = writeNewFile(folder, bytes, error);
    if (written.isEmpty()) {
        result.error = SystemErrorText(error) + QStringLiteral(" The file was not changed.");
        return result;
    }
    const bool existed = GetFileAttributesW(native(target)) != INVALID_FILE_ATTRIBUTES;
    const bool placed = existed
                            ? ReplaceFileW(native(target), native(written), nullptr,
                                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                            : MoveFileExW(native(written), native(target), MOVEFILE_WRITE_THROUGH);
    if (!placed) {
        error = GetLastError();
        // The old file was taken away but the new one could not take its name: it is
        // moved there now, or kept under its own name, which the message gives.
        if (existed && error == ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
            GetFileAttributesW(native(target)) == INVALID_FILE_ATTRIBUTES &&
            !MoveFileExW(native(written), native(target), MOVEFILE_WRITE_THROUGH)) {
            result.error = SystemErrorText(GetLastError()) +
                           QStringLiteral(" The new text is in %1.").arg(written);
            return result;
        }
        if (GetFileAttributesW(native(written)) != INVALID_FILE_ATTRIBUTES) {
            DeleteFileW(native(written));
            result.error = SystemErrorText(error) + QStringLiteral(" The file was not changed.");
            return result;
        }
    }
    result.saved = true;
    result.stamp = FileStamp::Of(target);
    return result;
}

bool SafeWrite(const QString& fileName, const QByteArray& bytes, QString* error) {
    const SaveResult result = SaveFile(fileName, bytes);
    if (!result.saved && error)
        *error = result.error;
    return result.saved;
}
