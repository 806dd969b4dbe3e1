#pragma once

#include <cstddef>

// Where a TeX text folds: the preamble (from \documentclass to \begin{document}),
// sections by level (\part, \chapter, \section, \subsection, \subsubsection: each
// holds what follows up to the next one of the same or a higher level) and
// environments (\begin … \end). A line is read with the state the lines before it
// left; the state is small enough to be kept per line.
namespace TeXFolding {

struct State {
    int rank = 0;  // the innermost open section: 1 \part … 5 \subsubsection, 0 none
    int depth = 0; // environments open (document not counted)
    bool preamble = false;
    int Pack() const { return rank | (depth << 3) | (preamble ? 1 << 12 : 0); }
    static State Unpack(int packed) {
        return {packed & 7, (packed >> 3) & 0x1FF, (packed & (1 << 12)) != 0};
    }
};

struct Line {
    int level = 0;       // from 0: how deep the line lies
    bool header = false; // the line opens a block that can fold
    State after;
};

// Reads one line (without its break).
Line Read(const char* text, std::size_t length, State before);

// The section rank a line's command opens (1 … 5), or 0.
int SectionRank(const char* text, std::size_t length);

} // namespace TeXFolding
