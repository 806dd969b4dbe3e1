#pragma once

#include <QString>

// A folder of the program's own state: on Windows %LOCALAPPDATA%\Ravolt\<name>; on
// Linux $XDG_STATE_HOME/Ravolt/<name> (default ~/.local/state/Ravolt/<name>), private
// as PrivateFolder makes and checks it, so that nobody else can read, add or delete
// what is kept there. Empty when it cannot be made or is refused; error then says why,
// naming the folder.
QString StateFolder(const QString& name, QString* error = nullptr);
