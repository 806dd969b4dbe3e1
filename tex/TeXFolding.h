#pragma once

#include <cstddef>

// Where a TeX text folds: the preamble (from \documentclass to \begin{document}),
// sections by level (\part, \chapter, \section, \subsection, \subsubsection: each
// holds what follows up to the next one of the same or a higher level) and
// environments (\begin … \end) and runs of two or more lines that hold only a
// comment (the first line of the run folds the rest). A line is read with the state the lines
// before it left; the state is small enough to be kept per line.
namespace TeXFolding {

struct State {
    int rank = 0;  // the innermost open section: 1 \part … 5 \subsubsection, 0 none
    int depth = 0; // environments open (document not counted)
    bool preamble = false;
    bool comment = false;     // the line holds only a comment
    bool commentBody = false; // ... and so does the line before it
    bool heading = false;     // the line starts a section (its rank is rank)
    int Pack() const {
        return rank | (depth << 3) | (preamble ? 1 << 12 : 0) | (comment ? 1 << 13 : 0) |
               (heading ? 1 << 14 : 0) | (commentBody ? 1 << 15 : 0);
    }
    static State Unpack(int packed) {
        return {packed & 7,
                (packed >> 3) & 0x1FF,
                (packed & (1 << 12)) != 0,
                (packed & (1 << 13)) != 0,
                (packed & (1 << 15)) != 0,
                (packed & (1 << 14)) != 0};
    }
};

struct Line {
    int level = 0;       // from 0: how deep the line lies
    bool header = false; // the line opens a block that can fold
    // Whether the line before opens a comment block (it holds only a comment, is the
    // first of its run, and this line holds only a comment): its header flag depends
    // on this line.
    bool opensBlockBefore = false;
    State after;
};

// Reads one line (without its break).
Line Read(const char* text, std::size_t length, State before);

// The section rank a line's command opens (1 … 5), or 0.
int SectionRank(const char* text, std::size_t length);

} // namespace TeXFolding
