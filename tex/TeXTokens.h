#pragma once

#include <QString>

#include <cstdint>

// The token kinds of the TeX highlighter. Their names are what the spell checker
// looks for ("Comment" and "Text" among the kinds it checks).
enum class TeXToken : std::uint8_t {
    Text = 0,
    Comment,
    ControlSequence,
    Brace,
    Bracket,
    MathMode,
    Symbol,
    Space,
    Key, // the argument of a referencing or naming command: no words to check
};
constexpr int TeXTokenCount = 9;

QString TeXTokenName(TeXToken token);

// Styles UTF-8 TeX source: writes one token kind per byte into styles (length bytes).
// The text must start at a line start; no state carries over lines.
//  - "%" to the end of the line is a comment ("\%" is a control sequence);
//  - "\" with a run of ASCII letters, or "\" with one other character, is a control
//    sequence;
//  - $...$ and $$...$$ on one line are math mode; { } are braces, [ ] brackets,
//    & # ^ _ ~ symbols;
//  - blanks, tabs and line breaks are space; everything else, Hangul included, text;
//  - the text in the braces after \label, \ref, \eqref, \pageref, \autoref, \cite,
//    \usepackage, \documentclass, \begin, \end, \input, \include,
//    \includegraphics, \url, \bibliography and \bibliographystyle (after an optional
//    [...] and blanks on the same line) is a key, not words.
void StyleTeX(const char* text, std::size_t length, std::uint8_t* styles);
