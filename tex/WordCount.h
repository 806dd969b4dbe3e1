#pragma once

#include <QString>

// Words of a TeX text as a writer counts them. The text is what a reader sees: comments
// (% to the line's end), math ($…$, $$…$$, \(…\), \[…\] and the equation, align, gather,
// multline, eqnarray, math and displaymath environments), command names and the
// arguments of commands that take keys (labels, references, citations, packages,
// environment names, files) are left out; the text of titles and other arguments
// counts. What remains is cut at blanks into units:
//   - a unit with Hangul in it is one eojeol (어절), and each Hangul syllable in it one
//     syllable ("PelRavolt에서" is one eojeol of two syllables);
//   - any other unit counts one word for each run of letters or digits in it, an
//     apostrophe or hyphen between letters joining a run ("don't", "well-known").
namespace WordCount {

struct Counts {
    int eojeol = 0;
    int syllables = 0;
    int words = 0; // English (and other non-Hangul) words
    Counts& operator+=(const Counts& o) {
        eojeol += o.eojeol;
        syllables += o.syllables;
        words += o.words;
        return *this;
    }
    bool operator==(const Counts& o) const {
        return eojeol == o.eojeol && syllables == o.syllables && words == o.words;
    }
};

Counts Count(const QString& tex);

// The text a reader sees, as counted: blanks where the rest was.
QString Prose(const QString& tex);

} // namespace WordCount
