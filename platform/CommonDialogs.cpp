/*
 * Asks the user for files, a font, a printer, a line number or a decision, and turns each dialog's
 * outcome into a plain result. The functions that ask first look in one shared set of answerers,
 * and a matching one replies before a dialog is built. Both file questions share the fileName
 * answerer and otherwise end in runFileDialog, which holds the rules for typed names and
 * overwriting. Cancelling gives a value of its own: an empty name, false, 0, Cancel or Later.
 */
#include "CommonDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>

namespace CommonDialogs {
namespace {

// The one shared set, built on first use. It starts with no function in it, so the real dialogs
// show until SetAnswerers is called.
Answerers& answerers() {
    static Answerers instance;
    return instance;
}

} // namespace

// Replaces the whole set, so a member left empty in the new one brings its real dialog back.
void SetAnswerers(Answerers a) {
    answerers() = std::move(a);
}

void KeepFileDialogHistoryPrivate() {
    constexpr QFileDevice::Permissions Private = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString file = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile settings(file);
    // NewOnly with the permissions given to open creates the file private from its first moment
    // and fails if another process made it meanwhile. Creating it first and narrowing it
    // afterwards would leave a short time in which others could open it.
    if (!settings.exists() && settings.open(QIODevice::WriteOnly | QIODevice::NewOnly, Private))
        settings.close();
    // Covers the file that was there already, whose permissions the step above leaves alone.
    settings.setPermissions(Private);
}

namespace {

// Runs a file dialog that takes any name as typed. Qt's dialog reads double quotes
// in the typed name as a list of names ("a" "b"), which would turn q"uote.tex into
// another name: a typed name holding a quote is taken as it stands. The dialog is
// Qt's own, so that these rules hold whatever the desktop's dialog would do.
QString runFileDialog(QFileDialog& dialog, const QString& defaultSuffix) {
    // Must come before the dialog runs, since the dialog writes its history to that file.
    KeepFileDialogHistoryPrivate();
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // A save dialog takes names that do not exist yet; no question before a file is
    // replaced, as the program has always done.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    // Holds only text that changes after the connection below. A name preselected by the caller
    // and accepted untouched leaves it empty, and the result then comes from selectedFiles.
    QString typed;
    if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        QObject::connect(edit, &QLineEdit::textChanged, &dialog,
                         [&typed](const QString& text) { typed = text; });
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (typed.contains(u'"')) {
        QString name = QDir(dialog.directory()).absoluteFilePath(typed);
        // This path bypasses the dialog's own result, so the default suffix is added by hand: a"b
        // with the suffix tex becomes a"b.tex, while a"b.txt stays as typed.
        if (!defaultSuffix.isEmpty() && QFileInfo(name).suffix().isEmpty())
            name += u'.' + defaultSuffix;
        return name;
    }
    return dialog.selectedFiles().isEmpty() ? QString() : dialog.selectedFiles().first();
}

} // namespace

QString GetOpenFileName(QWidget* parent, const QString& title, const QString& filter) {
    if (answerers().fileName)
        return answerers().fileName(title, QString());
    // A name that does not exist is taken too: the tab then bears it over its text.
    QFileDialog dialog(parent, title, QString(), filter);
    // The dialog runs in save mode even for opening, so its accept button needs this label to say
    // what will happen.
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("&Open"));
    return runFileDialog(dialog, QString());
}

QString GetSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& defaultSuffix, const QString& initial) {
    if (answerers().fileName)
        return answerers().fileName(title, initial);
    QFileDialog dialog(parent, title, initial, filter);
    if (!initial.isEmpty())
        dialog.selectFile(initial);
    return runFileDialog(dialog, defaultSuffix);
}

bool GetFont(QWidget* parent, QFont& font) {
    if (answerers().font)
        return answerers().font(font);
    // The choice goes into a separate font first, so that cancelling the dialog leaves the
    // caller's font unchanged.
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent);
    if (ok)
        font = chosen;
    return ok;
}

bool GetPrinter(QWidget* parent, QPrinter& printer, bool hasSelection) {
    printer.setFromTo(1, 0);
    // Set before either path, so a printer object used for an earlier job starts again with one
    // copy.
    printer.setCopyCount(1);
    if (answerers().printer)
        return answerers().printer(printer);
    QPrintDialog dialog(&printer, parent);
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile;
    if (hasSelection)
        options |= QAbstractPrintDialog::PrintSelection;
    // This replaces the dialog's whole set of options, so the selection can be chosen only when
    // the caller has one.
    dialog.setOptions(options);
    return dialog.exec() == QDialog::Accepted;
}

SaveAnswer AskSaveChanges(QWidget* parent, const QString& text) {
    if (answerers().saveChanges)
        return answerers().saveChanges(text);
    const auto button = QMessageBox::question(
        parent, QCoreApplication::applicationName(), text,
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    // Closing the box with Escape counts as its Cancel button, so dismissing the question never
    // drops the text.
    return button == QMessageBox::Save      ? SaveAnswer::Save
           : button == QMessageBox::Discard ? SaveAnswer::Discard
                                            : SaveAnswer::Cancel;
}

bool AskProceed(QWidget* parent, const QString& text) {
    if (answerers().proceed)
        return answerers().proceed(text);
    // Cancel is the default button, so pressing Enter without reading does not go on.
    return QMessageBox::warning(parent, QCoreApplication::applicationName(), text,
                                QMessageBox::Ok | QMessageBox::Cancel,
                                QMessageBox::Cancel) == QMessageBox::Ok;
}

int GetLineNumber(QWidget* parent, int current, int lineCount) {
    if (answerers().lineNumber)
        return answerers().lineNumber(current, lineCount);
    bool ok = false;
    // The upper bound is at least 1, which keeps the range valid for a lineCount of 0. Accepted
    // lines start at 1, leaving 0 free to mean cancelled.
    const int line = QInputDialog::getInt(parent, QStringLiteral("Go to line"),
                                          QStringLiteral("Line (1 to %1):").arg(lineCount), current,
                                          1, qMax(1, lineCount), 1, &ok);
    return ok ? line : 0;
}

RecoverAnswer AskRecover(QWidget* parent, const QString& text) {
    if (answerers().recover)
        return answerers().recover(text);
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), text,
                    QMessageBox::NoButton, parent);
    QPushButton* recover = box.addButton(QStringLiteral("&Recover"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("&Discard"), QMessageBox::DestructiveRole);
    box.addButton(QStringLiteral("&Later"), QMessageBox::RejectRole);
    box.setDefaultButton(recover);
    box.exec();
    // Later is the fallback for whatever is neither of the two named buttons, so closing the box
    // discards nothing. The pointers belong to box and are compared while it still lives.
    return box.clickedButton() == recover   ? RecoverAnswer::Recover
           : box.clickedButton() == discard ? RecoverAnswer::Discard
                                            : RecoverAnswer::Later;
}

} // namespace CommonDialogs
