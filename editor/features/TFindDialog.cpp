/*
 * Builds one dialog in two shapes, find or find and replace, and turns its check boxes and radio
 * buttons into an Options value and back. A button press first stores its flag in lastButton_ and
 * then emits a signal, so a receiver that calls GetOptions in its handler learns which button it
 * was. In the find shape the replace widgets stay null, and the methods for the replace text test
 * for that.
 */
#include "TFindDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFindDialog::TFindDialog(bool withReplace, const QString& title, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setModal(false);
    find_ = new QLineEdit(this);
    find_->setObjectName(QStringLiteral("findText"));
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Fi&nd what:"), find_);
    if (withReplace) {
        replaceText_ = new QLineEdit(this);
        replaceText_->setObjectName(QStringLiteral("replaceText"));
        fields->addRow(QStringLiteral("Re&place with:"), replaceText_);
    }
    matchCase_ = new QCheckBox(QStringLiteral("Match &case"), this);
    wholeWord_ = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
    // Both radio buttons have the group box as parent: that makes them exclude each other, and
    // SetOptions hides the pair through it.
    up_ = new QRadioButton(QStringLiteral("&Up"), direction);
    down_ = new QRadioButton(QStringLiteral("&Down"), direction);
    down_->setChecked(true);
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(up_);
    directionLayout->addWidget(down_);

    findNext_ = new QPushButton(QStringLiteral("&Find Next"), this);
    findNext_->setDefault(true);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(findNext_);
    connect(findNext_, &QPushButton::clicked, this, [this] { pressed(frFindNext); });
    if (withReplace) {
        replace_ = new QPushButton(QStringLiteral("&Replace"), this);
        replaceAll_ = new QPushButton(QStringLiteral("Replace &All"), this);
        buttons->addWidget(replace_);
        buttons->addWidget(replaceAll_);
        connect(replace_, &QPushButton::clicked, this, [this] { pressed(frReplace); });
        connect(replaceAll_, &QPushButton::clicked, this, [this] { pressed(frReplaceAll); });
    }
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Cancel only hides the dialog, so texts and options are still there at the next Execute.
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    auto* choices = new QHBoxLayout;
    auto* checks = new QVBoxLayout;
    checks->addWidget(matchCase_);
    checks->addWidget(wholeWord_);
    choices->addLayout(checks);
    choices->addWidget(direction);
    left->addLayout(choices);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(buttons);
    // Needs all the widgets above to exist. Afterwards GetOptions gives frDown | frFindNext, 1 + 2
    // = 3, as lastButton_ starts as frFindNext.
    SetOptions(frDown);
}

QString TFindDialog::FindText() const {
    return find_->text();
}
void TFindDialog::SetFindText(const QString& text) {
    find_->setText(text);
}
QString TFindDialog::ReplaceText() const {
    return replaceText_ ? replaceText_->text() : QString();
}
void TFindDialog::SetReplaceText(const QString& text) {
    if (replaceText_)
        replaceText_->setText(text);
}

TFindDialog::Options TFindDialog::GetOptions() const {
    Options options = hidden_ | lastButton_;
    if (down_->isChecked())
        options |= frDown;
    if (matchCase_->isChecked())
        options |= frMatchCase;
    if (wholeWord_->isChecked())
        options |= frWholeWord;
    return options;
}

void TFindDialog::SetOptions(Options options) {
    // No widget state can give these flags back, so they are kept for GetOptions. Button flags
    // passed in are dropped: lastButton_ changes only on a press.
    hidden_ = options & (frHideMatchCase | frHideWholeWord | frHideUpDown | frDisableMatchCase |
                         frDisableUpDown | frDisableWholeWord);
    // A checked exclusive radio button ignores being unchecked, so a change to Up happens in the
    // second call, which unchecks down_ in turn.
    down_->setChecked(options & frDown);
    up_->setChecked(!(options & frDown));
    matchCase_->setChecked(options & frMatchCase);
    wholeWord_->setChecked(options & frWholeWord);
    matchCase_->setVisible(!(options & frHideMatchCase));
    wholeWord_->setVisible(!(options & frHideWholeWord));
    matchCase_->setEnabled(!(options & frDisableMatchCase));
    wholeWord_->setEnabled(!(options & frDisableWholeWord));
    up_->parentWidget()->setVisible(!(options & frHideUpDown));
}

void TFindDialog::Execute() {
    show();
    raise();
    activateWindow();
}

void TFindDialog::pressed(Option button) {
    // Set before the signal, because directly connected slots run inside the emit and read it
    // through GetOptions.
    lastButton_ = button;
    if (button == frFindNext)
        emit OnFind();
    else
        emit OnReplace();
}
