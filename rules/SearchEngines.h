#pragma once

#include <QString>

#include <memory>
#include <vector>

// The two search engines of the editors. Both match within one line at a time, so a
// match never covers a line break. Positions count UTF-16 characters of the line.
struct LineMatch {
    qsizetype start;
    qsizetype length;
};

class TextSearchEngine {
public:
    virtual ~TextSearchEngine() = default;
    // Takes the find text; false (with the engine's message) when it cannot be used.
    virtual bool Prepare(const QString& findText, bool matchCase, bool wholeWord,
                         QString* error) = 0;
    // Every match in line[from, to), left to right, none overlapping. A match may
    // be empty (a regular expression such as "^"); the next one starts after it.
    // Throws std::runtime_error when the engine gives up on the line.
    virtual std::vector<LineMatch> Matches(const QString& line, qsizetype from,
                                           qsizetype to) const = 0;
};

// Literal text, with match case and whole word (a match bounded by characters that
// are not letters, digits or "_"; Hangul counts as letters).
class SynEditSearch : public TextSearchEngine {
public:
    bool Prepare(const QString& findText, bool matchCase, bool wholeWord, QString* error) override;
    std::vector<LineMatch> Matches(const QString& line, qsizetype from,
                                   qsizetype to) const override;

private:
    QString find_;
    Qt::CaseSensitivity case_ = Qt::CaseInsensitive;
    bool wholeWord_ = false;
};

// Perl-style regular expressions (PCRE2), always without regard to case. The work
// spent on one line is bounded: a pattern that backtracks without end is reported
// instead of hanging the window.
class SynEditRegexSearch : public TextSearchEngine {
public:
    SynEditRegexSearch();
    ~SynEditRegexSearch() override;
    bool Prepare(const QString& findText, bool matchCase, bool wholeWord, QString* error) override;
    std::vector<LineMatch> Matches(const QString& line, qsizetype from,
                                   qsizetype to) const override;

    static constexpr unsigned MatchLimit = 5'000'000;

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

bool IsSearchWordChar(QChar c);
