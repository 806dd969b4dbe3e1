#include "CommonDialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace CommonDialogs {
namespace {

Answerers& answerers() {
    static Answerers instance;
    return instance;
}

} // namespace

void SetAnswerers(Answerers a) {
    answerers() = std::move(a);
}

QString GetOpenFileName(QWidget* parent, const QString& title, const QString& filter) {
    if (answerers().fileName)
        return answerers().fileName(title, QString());
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QString GetSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& defaultSuffix, const QString& initial) {
    if (answerers().fileName)
        return answerers().fileName(title, initial);
    QFileDialog dialog(parent, title, initial, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // No question before a file is replaced, as the program has always done.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!initial.isEmpty())
        dialog.selectFile(initial);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool GetFont(QWidget* parent, QFont& font) {
    if (answerers().font)
        return answerers().font(font);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent);
    if (ok)
        font = chosen;
    return ok;
}

bool GetPrinter(QWidget* parent, QPrinter& printer, bool hasSelection) {
    printer.setFromTo(1, 0);
    printer.setCopyCount(1);
    if (answerers().printer)
        return answerers().printer(printer);
    QPrintDialog dialog(&printer, parent);
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile;
    if (hasSelection)
        options |= QAbstractPrintDialog::PrintSelection;
    dialog.setOptions(options);
    return dialog.exec() == QDialog::Accepted;
}

SaveAnswer AskSaveChanges(QWidget* parent, const QString& text) {
    if (answerers().saveChanges)
        return answerers().saveChanges(text);
    const auto button = QMessageBox::question(
        parent, QCoreApplication::applicationName(), text,
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    return button == QMessageBox::Save      ? SaveAnswer::Save
           : button == QMessageBox::Discard ? SaveAnswer::Discard
                                            : SaveAnswer::Cancel;
}

bool AskProceed(QWidget* parent, const QString& text) {
    if (answerers().proceed)
        return answerers().proceed(text);
    return QMessageBox::warning(parent, QCoreApplication::applicationName(), text,
                                QMessageBox::Ok | QMessageBox::Cancel,
                                QMessageBox::Cancel) == QMessageBox::Ok;
}

} // namespace CommonDialogs
