#pragma once

#include <QString>

// Who the running program is, read from its own executable file.
namespace ProgramIdentity {

// Real path of the running program (symbolic links resolved). Linux: /proc/self/exe;
// Windows: the module's file name.
QString ExecutablePath();

// ASCII-only upper case, as the Windows path tests use it.
QString AsciiUpper(const QString& text);
QString AsciiLower(const QString& text);

// Whether the expanded, upper-cased path contains word ("PELRAVOLT", "RAVOLT", "TEXLIVE").
bool PathContains(const QString& path, const QString& upperWord);

// The application object's title before the program sets one: the executable's file
// name cut before its first ".", every character after the first lower-cased.
QString DefaultApplicationTitle(const QString& executablePath);

// The name of the single-instance lock: the title, lower-cased.
QString LockName(const QString& title);

} // namespace ProgramIdentity
