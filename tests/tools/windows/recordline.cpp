// A recording stand-in for a console program on Windows: copied under the program's
// name (xelatex.exe, pdfopen.exe) first on the PATH. It appends to record.log in its
// working folder its name and its command line exactly as the system handed it over
// (GetCommandLineW), each on a line of its own (UTF-8). As xelatex it also writes the
// PDF of the .tex file its command line ends with.
#include "AppendUtf8.h"

#include <windows.h>

#include <string>

int main() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring name = self;
    name = name.substr(name.find_last_of(L"\\/") + 1);
    name = name.substr(0, name.rfind(L'.'));
    const std::wstring line = GetCommandLineW();
    AppendTo(L"record.log", "program=" + Utf8(name) + "\nline=" + Utf8(line) + "\n");

    if (_wcsicmp(name.c_str(), L"xelatex") == 0) {
        // The last word, which may be quoted and hold blanks.
        std::wstring file;
        if (!line.empty() && line.back() == L'"') {
            const size_t open = line.rfind(L'"', line.size() - 2);
            file = line.substr(open + 1, line.size() - open - 2);
        } else {
            file = line.substr(line.find_last_of(L' ') + 1);
        }
        const size_t dot = file.rfind(L".tex");
        if (dot != std::wstring::npos) {
            const std::wstring pdf = file.substr(0, dot) + L".pdf";
            DeleteFileW(pdf.c_str());
            AppendTo(pdf, "%PDF-1.4\n% made by a stand-in\n%%EOF\n");
        }
    }
    return 0;
}
