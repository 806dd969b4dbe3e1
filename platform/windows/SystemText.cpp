/*
 * Asks Windows for the text of an error code, or gives the code's decimal digits when there is no
 * text.
 */
#include "SystemText.h"

QString SystemErrorText(DWORD code) {
    // The system allocates this buffer, so LocalFree must release it.
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString said = text ? QString::fromWCharArray(text).trimmed() : QString::number(code);
    LocalFree(text);
    return said;
}
