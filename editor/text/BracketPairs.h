#pragma once

class QKeyEvent;
class QsciScintilla;

// Closing pairs: typing {, [, ( or $ puts its closing twin after the caret (not after a
// backslash, not before a letter or digit, not while an input method composes). The
// twin is marked with an invisible indicator, which moves with the text: typing the
// closing character on it steps over it, and Backspace between the two removes both.
class BracketPairs {
public:
    explicit BracketPairs(QsciScintilla& editor);

    enum class Action {
        None,    // the editor takes the key as ever
        Handled, // done here: a twin stepped over, or a pair removed
        AddTwin, // the editor types the key, then AddTwin puts its closing twin
    };
    // A key about to reach the editor.
    Action Key(const QKeyEvent& event);
    void AddTwin();
    // An input method starts or ends composing.
    void SetComposing(bool composing) { composing_ = composing; }

    static constexpr int Indicator = 20;

private:
    bool twinAt(long position) const;
    char byteAt(long position) const;

    QsciScintilla& editor_;
    bool composing_ = false;
    char twin_ = 0; // the closing character AddTwin puts
};
