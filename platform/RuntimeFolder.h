#pragma once

#include <QString>

// The per-user folder that holds the single-instance lock and the window sockets:
// $XDG_RUNTIME_DIR, or /tmp/pelravolt-<uid> created 0700 and owned by the user.
// Empty when no safe folder can be had.
QString RuntimeFolder();
