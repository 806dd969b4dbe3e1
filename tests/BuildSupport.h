#pragma once

// Waiting for the window's builds in tests: a build command returns at once.

#include "BuildSession.h"
#include "BuildSessions.h"
#include "EditorTestAccess.h"
#include "Editor_U.h"
#include "PdfPane.h"
#include "TTeX_U.h"

// The driver has what its commands asked of the desktop, no run of the window goes, and
// its PDF pane has shown what it was asked to.
inline bool BuildsDone(const TEditor_F& window) {
    if (!Peek(window).Driver().Answers().Ready())
        return false;
    for (const BuildSession* session : Peek(window).Sessions().All())
        if (session->Running())
            return false;
    return !Peek(window).Pdf() || !Peek(window).Pdf()->Busy();
}
