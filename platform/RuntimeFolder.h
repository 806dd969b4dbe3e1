#pragma once

#include <QString>

// The per-user folder that holds the single-instance lock and the window sockets:
// $XDG_RUNTIME_DIR, or /tmp/pelravolt-<uid> created 0700 and owned by the user (also
// when $XDG_RUNTIME_DIR is too long a path for a socket in it). Empty when no safe
// folder can be had.
QString RuntimeFolder();

// The longest path a local socket can have, and the room the names of ours take
// after the folder ("/pelravolt-window-" and 20 characters).
inline constexpr int MaxSocketPathBytes = 107;
inline constexpr int RuntimeNameRoom = 38;
