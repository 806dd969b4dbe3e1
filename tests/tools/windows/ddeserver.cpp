// A DDE server for the tests, on the system's DDE (DDEML): serves the service and
// topic in $DDE_SERVICE and $DDE_TOPIC and appends to $DDE_LOG a line
// "started <pid> <arguments>" when it starts and "execute <command>" for every command
// it is sent (UTF-8). With $DDE_REFUSE set it refuses every command. Ends after 60 s.
// Copied under a viewer's name (SumatraPDF.exe) it stands in for that viewer.
#include "AppendUtf8.h"

#include <windows.h>

#include <ddeml.h>

#include <cstdio>
#include <string>

namespace {

DWORD instance = 0;
HSZ service = nullptr;
HSZ topic = nullptr;
bool refuse = false;

std::wstring variable(const wchar_t* name) {
    wchar_t buffer[32768];
    const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
    return n > 0 && n < 32768 ? std::wstring(buffer, n) : std::wstring();
}

void log(const std::wstring& line) {
    const std::wstring path = variable(L"DDE_LOG");
    if (!path.empty())
        AppendTo(path, Utf8(line) + '\n');
}

HDDEDATA CALLBACK serve(UINT type, UINT, HCONV, HSZ first, HSZ second, HDDEDATA data, ULONG_PTR,
                        ULONG_PTR) {
    switch (type) {
    case XTYP_CONNECT:
        return reinterpret_cast<HDDEDATA>(DdeCmpStringHandles(first, topic) == 0 &&
                                          DdeCmpStringHandles(second, service) == 0);
    case XTYP_EXECUTE: {
        const DWORD bytes = DdeGetData(data, nullptr, 0, 0);
        std::wstring text(bytes / sizeof(wchar_t), L'\0');
        DdeGetData(data, reinterpret_cast<LPBYTE>(text.data()), bytes, 0);
        text.resize(wcsnlen(text.c_str(), text.size()));
        log(L"execute " + text);
        return reinterpret_cast<HDDEDATA>(refuse ? DDE_FNOTPROCESSED : DDE_FACK);
    }
    default:
        return nullptr;
    }
}

} // namespace

int main() {
    refuse = !variable(L"DDE_REFUSE").empty();
    if (DdeInitializeW(&instance, serve, APPCLASS_STANDARD | CBF_SKIP_ALLNOTIFICATIONS, 0) !=
        DMLERR_NO_ERROR)
        return 1;
    service = DdeCreateStringHandleW(instance, variable(L"DDE_SERVICE").c_str(), CP_WINUNICODE);
    topic = DdeCreateStringHandleW(instance, variable(L"DDE_TOPIC").c_str(), CP_WINUNICODE);
    if (!DdeNameService(instance, service, nullptr, DNS_REGISTER))
        return 1;
    // What follows the program's name on its command line.
    std::wstring line = GetCommandLineW();
    const bool quoted = !line.empty() && line[0] == L'"';
    const size_t end = quoted ? line.find(L'"', 1) : line.find(L' ');
    std::wstring arguments = end == std::wstring::npos ? L"" : line.substr(end + 1);
    while (!arguments.empty() && arguments[0] == L' ')
        arguments.erase(0, 1);
    log(L"started " + std::to_wstring(GetCurrentProcessId()) + L' ' + arguments);

    SetTimer(nullptr, 0, 60000, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER)
            break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DdeNameService(instance, service, nullptr, DNS_UNREGISTER);
    DdeFreeStringHandle(instance, service);
    DdeFreeStringHandle(instance, topic);
    DdeUninitialize(instance);
    return 0;
}
