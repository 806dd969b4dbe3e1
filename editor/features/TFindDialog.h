#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The find and replace dialogs: modeless, kept with their texts and options between
// uses. A button press records which button it was in Options and emits OnFind
// (Find Next) or OnReplace (Replace, Replace All).
class TFindDialog : public QDialog {
    Q_OBJECT
public:
    enum Option {
        frDown = 1 << 0,
        frFindNext = 1 << 1,
        frHideMatchCase = 1 << 2,
        frHideWholeWord = 1 << 3,
        frHideUpDown = 1 << 4,
        frMatchCase = 1 << 5,
        frDisableMatchCase = 1 << 6,
        frDisableUpDown = 1 << 7,
        frDisableWholeWord = 1 << 8,
        frReplace = 1 << 9,
        frReplaceAll = 1 << 10,
        frWholeWord = 1 << 11,
    };
    Q_DECLARE_FLAGS(Options, Option)

    // withReplace gives the replace dialog: a replace text and two more buttons.
    TFindDialog(bool withReplace, const QString& title, QWidget* parent);

    QString FindText() const;
    void SetFindText(const QString& text);
    QString ReplaceText() const;
    void SetReplaceText(const QString& text);
    Options GetOptions() const;
    void SetOptions(Options options);

    // Shows the dialog, or brings it to the front.
    void Execute();

    // The dialog's buttons, for keyboard and tests.
    QPushButton* FindNextButton() const { return findNext_; }
    QPushButton* ReplaceButton() const { return replace_; }
    QPushButton* ReplaceAllButton() const { return replaceAll_; }

signals:
    void OnFind();
    void OnReplace();

private:
    void pressed(Option button);

    QLineEdit* find_;
    QLineEdit* replaceText_ = nullptr;
    QCheckBox* matchCase_;
    QCheckBox* wholeWord_;
    QRadioButton* up_;
    QRadioButton* down_;
    QPushButton* findNext_;
    QPushButton* replace_ = nullptr;
    QPushButton* replaceAll_ = nullptr;
    Options hidden_;
    Option lastButton_ = frFindNext;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TFindDialog::Options)
