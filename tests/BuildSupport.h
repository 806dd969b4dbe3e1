#pragma once

// Waiting for the window's builds in tests: a build command returns at once.

#include "BuildSession.h"
#include "BuildSessions.h"
#include "EditorTestAccess.h"
#include "Editor_U.h"
#include "PdfPane.h"

// No run of the window goes, and its PDF pane has shown what it was asked to.
inline bool BuildsDone(const TEditor_F& window) {
    for (const BuildSession* session : Peek(window).Sessions().All())
        if (session->Running())
            return false;
    return !Peek(window).Pdf() || !Peek(window).Pdf()->Busy();
}
