#pragma once

// Waiting for the window's builds in tests: a build command returns at once.

#include "BuildSession.h"
#include "BuildSessions.h"
#include "Editor_U.h"
#include "PdfPane.h"

// No run of the window goes, and its PDF pane has shown what it was asked to.
inline bool BuildsDone(const TEditor_F& window) {
    for (const BuildSession* session : window.Sessions().All())
        if (session->Running())
            return false;
    return !window.Pdf() || !window.Pdf()->Busy();
}
