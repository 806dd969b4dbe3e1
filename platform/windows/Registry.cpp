// Windows: a text value of a key under HKEY_LOCAL_MACHINE, read-only access (an
// expandable text comes expanded).
#include "Registry.h"

#include <windows.h>

QString ReadMachineRegistryText(const QString& key, const QString& valueName) {
    QString path = key;
    while (path.startsWith(u'\\'))
        path.remove(0, 1);
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, reinterpret_cast<const wchar_t*>(path.utf16()), 0,
                      KEY_READ, &opened) != ERROR_SUCCESS)
        return {};
    // Both names are passed as the UTF-16 text that QString holds, ended by a zero.
    const auto* name = reinterpret_cast<const wchar_t*>(valueName.utf16());
    DWORD bytes = 0;
    QString text;
    // With no buffer given, this call only asks for the size in bytes, the closing zero included.
    if (RegGetValueW(opened, nullptr, name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) ==
            ERROR_SUCCESS &&
        bytes > 0) {
        // The size is in bytes, so 10 bytes make room for 5 characters; the text is then taken up
        // to its first zero.
        std::wstring value(bytes / sizeof(wchar_t), L'\0');
        if (RegGetValueW(opened, nullptr, name, RRF_RT_REG_SZ, nullptr, value.data(), &bytes) ==
            ERROR_SUCCESS)
            text = QString::fromWCharArray(value.c_str());
    }
    RegCloseKey(opened);
    return text;
}
