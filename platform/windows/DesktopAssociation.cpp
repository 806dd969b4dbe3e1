// Windows: the program the shell opens a file with, as FindExecutableW finds it.
#include "DesktopAssociation.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <shellapi.h>

// The shell's macro would rename this program's own function.
#undef FindExecutable

namespace DesktopAssociation {

QString FindExecutable(const QString& file) {
    const QFileInfo info(file);
    if (!info.isFile())
        return {};
    wchar_t program[MAX_PATH] = {};
    const std::wstring name = QDir::toNativeSeparators(info.absoluteFilePath()).toStdWString();
    const auto found = reinterpret_cast<INT_PTR>(::FindExecutableW(name.c_str(), nullptr, program));
    if (found <= 32 || program[0] == 0)
        return {};
    return QDir::fromNativeSeparators(QString::fromWCharArray(program));
}

} // namespace DesktopAssociation
