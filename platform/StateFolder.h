#pragma once

#include <QString>

// A folder of the program's own state: on Windows %LOCALAPPDATA%\Ravolt\<name>; on
// Linux $XDG_STATE_HOME/Ravolt/<name> (default ~/.local/state/Ravolt/<name>). On Linux
// it and the Ravolt folder above it are made 0700 whatever the umask, and set back to
// 0700 when found otherwise, so that nobody else can read, add or delete what is kept
// there. Empty when it cannot be made.
QString StateFolder(const QString& name);
