#pragma once

#include <QString>

#include <windows.h>

// What the system says of an error code, in the user's language.
QString SystemErrorText(DWORD code);
