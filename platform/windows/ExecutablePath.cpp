/*
 * Asks the system for the path of the running program's file, enlarging the buffer until the path
 * fits, and returns it with forward slashes and links resolved where possible.
 */
#include "ProgramIdentity.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <vector>

QString ProgramIdentity::ExecutablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n == 0)
            return {};
        // A path too long for the buffer is cut and reported with the buffer's full size, so only
        // a smaller count is a whole path.
        if (n < buffer.size()) {
            const QString path =
                QDir::fromNativeSeparators(QString::fromWCharArray(buffer.data(), int(n)));
            const QString real = QFileInfo(path).canonicalFilePath();
            return real.isEmpty() ? path : real;
        }
        buffer.resize(buffer.size() * 2);
    }
}
