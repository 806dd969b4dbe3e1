/*
 * Works out, one line at a time, how deep a TeX line lies, whether it can fold and what state it
 * leaves. Read takes the State that the line before returned in Line::after, starting from a
 * default State, so lines have to be read in order, and a changed state means reading the next
 * line again. Headings come from SectionRank; environments are counted by walking the line's
 * backslashes.
 */
#include "TeXFolding.h"

#include <cstring>

namespace TeXFolding {
namespace {

bool startsWith(const char* p, const char* end, const char* word) {
    const std::size_t n = std::strlen(word);
    return std::size_t(end - p) >= n && std::memcmp(p, word, n) == 0;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

int SectionRank(const char* text, std::size_t length) {
    const char* p = text;
    const char* end = text + length;
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    static const char* const names[] = {"part", "chapter", "section", "subsection",
                                        "subsubsection"};
    if (p >= end || *p != '\\')
        return 0;
    ++p;
    for (int rank = 5; rank >= 1; --rank) {
        const char* name = names[rank - 1];
        const std::size_t n = std::strlen(name);
        // The name has to end here: "\sectionmark" is no heading, while "\section*" is one because
        // the star is no letter.
        if (startsWith(p, end, name) && (p + n == end || !isLetter(p[n])))
            return rank;
    }
    return 0;
}

Line Read(const char* text, std::size_t length, State before) {
    const char* end = text + length;
    Line line;
    State state = before;
    // These two describe a single line and must not carry over, unlike rank, depth and preamble.
    state.heading = false;
    state.commentBody = false;
    const int inPreamble = state.preamble ? 1 : 0;
    // The line's own level: what was open before it.
    line.level = inPreamble + state.rank + state.depth;

    const char* first = text;
    while (first < end && (*first == ' ' || *first == '\t'))
        ++first;
    state.comment = first < end && *first == '%';
    if (state.comment) {
        line.opensBlockBefore = before.comment && !before.commentBody;
        state.commentBody = before.comment;
        if (before.comment)
            ++line.level; // inside the block its first line opened
        line.after = state;
        return line;
    }

    // Example: outside environments a \section (rank 3) gets level 2 and the lines after it level
    // 3, even when a \subsection was open before.
    if (const int rank = SectionRank(text, length)) {
        // A heading closes headings of its level and below.
        line.level = inPreamble + (rank - 1) + state.depth;
        line.header = true;
        state.rank = rank;
        state.heading = true;
    }
    int opened = 0, closed = 0;
    for (const char* p = text; p < end; ++p) {
        if (*p == '%')
            break; // the rest is a comment
        if (*p != '\\')
            continue;
        if (p + 1 < end && !isLetter(p[1])) {
            ++p; // \% \\ and the like
            continue;
        }
        if (startsWith(p, end, "\\documentclass")) {
            line.level = 0;
            line.header = true;
            state = {};
            state.preamble = true;
        } else if (startsWith(p, end, "\\begin{document}")) {
            state.preamble = false;
            line.level = 0;
            state.rank = 0;
            state.depth = 0;
            // One less than the length of the matched text, since the loop's ++p adds the last
            // step. The other jumps work the same way.
            p += 15;
        } else if (startsWith(p, end, "\\end{document}")) {
            // The document's end closes every section.
            line.level = 0;
            state.rank = 0;
            state.depth = 0;
            p += 13;
        } else if (startsWith(p, end, "\\begin{")) {
            ++opened;
            p += 6;
        } else if (startsWith(p, end, "\\end{")) {
            // An \end first cancels a \begin of the same line, so "\begin{a}x\end{a}" makes no
            // header. "\end{a}\begin{b}" leaves the depth unchanged but is one.
            if (opened > 0)
                --opened;
            else
                ++closed;
            p += 4;
        }
    }
    if (opened > 0 && !line.header)
        line.header = true;
    state.depth = state.depth + opened - closed;
    if (state.depth < 0)
        state.depth = 0;
    // State::Pack has nine bits for the depth. 512 shifted by 3 would land on bit 12, the preamble
    // flag.
    if (state.depth > 0x1FF)
        state.depth = 0x1FF;
    line.after = state;
    return line;
}

} // namespace TeXFolding
