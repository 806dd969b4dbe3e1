#pragma once

#include <Qsci/qscilexercustom.h>

#include <cstddef>

// The editor's TeX highlighter: styles what Scintilla asks for, one styling call per
// request, with the token kinds of TeXTokens.h as style numbers, and sets the fold
// levels of the lines it styled (TeXFolding.h).
class TeXHighlighter : public QsciLexerCustom {
    Q_OBJECT
public:
    explicit TeXHighlighter(QObject* parent = nullptr);

    const char* language() const override { return "TeX"; }
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    void styleText(int start, int end) override;

private:
    static void setFoldLevels(QsciScintilla* sci, long line, const char* text, std::size_t length);
};
