#pragma once

#include "BuildTarget.h"

// The document the build commands act on, as the last command left it. A command
// hands in the target of its tab's file, and acts on what this makes of it:
// - a usable file is the document from now on;
// - a file whose main-project marker names a PDF shows that PDF, and the command goes
//   on with the document before it;
// - a file that does not exist (or whose main file does not) leaves no document,
//   while the last document's PDF stays the one to show.
// The edited file (the source of a forward search) is always the one handed in.
class DocumentContext {
public:
    struct Step {
        BuildTarget target; // what the command acts on
        QString pdfToShow;  // a PDF to show first, from the marker
    };
    Step Take(const BuildTarget& handed);
    const BuildTarget& Current() const { return current_; }

private:
    BuildTarget current_;
};
