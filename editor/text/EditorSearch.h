#pragma once

#include <QString>

class TSynEdit;
class TextSearchEngine;

struct SearchOptions {
    bool matchCase = false;
    bool wholeWord = false;
    bool backwards = false;
    bool selectedOnly = false; // ignored when nothing is selected
    bool replace = false;
    bool replaceAll = false;
    bool prompt = false; // no one answers the prompt: every replacement is made
};

// The editor's search and replace. The range is the selection (selected only), else
// the text from the caret to its end, or from its start to the caret backwards; each
// line is matched separately. Without replace the first match (the last backwards)
// is selected and shown with the caret at its end (its start backwards); with
// replace that match is replaced; with replace all every match in the range is
// replaced in one undo step. Returns the number of matches found; an empty find text
// finds nothing. Throws std::runtime_error with the engine's message for a find text
// it cannot use or a line it gives up on.
int EditorSearch(TSynEdit& editor, TextSearchEngine& engine, const QString& findText,
                 const QString& replaceText, const SearchOptions& options);
