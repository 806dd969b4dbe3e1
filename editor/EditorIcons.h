#pragma once

#include <QIcon>

// The 22 x 22 pictures of the commands, by image index 0 to 13, from the Tango icon
// theme (public domain): new, open, save, print, copy, paste, undo, redo, find,
// replace, quick view, compile once, view PDF, finalize.
QIcon EditorIcon(int imageIndex);
