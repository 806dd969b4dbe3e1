#pragma once

#include <QFont>
#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// The common dialogs of the window (open, save, font, print) and the question about
// unsaved text. Tests answer them through the answerers below instead of a user.
namespace CommonDialogs {

// Empty when the user cancels.
// Qt's file dialogs keep the folders last visited in the toolkit's settings file of the
// user's (QtProject.conf): it is made, or set, readable by the user alone before a file
// dialog is shown, whatever the umask.
void KeepFileDialogHistoryPrivate();

QString GetOpenFileName(QWidget* parent, const QString& title, const QString& filter);
QString GetSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& defaultSuffix, const QString& initial);
// False when the user cancels; otherwise font is the chosen one.
bool GetFont(QWidget* parent, QFont& font);

// The print dialog, offering all pages and the selection only. False when cancelled.
// printer receives the user's choices (printer or PDF file, copies, range).
bool GetPrinter(QWidget* parent, QPrinter& printer, bool hasSelection);

enum class SaveAnswer { Save, Discard, Cancel };
// Asks whether to save text before it is dropped.
SaveAnswer AskSaveChanges(QWidget* parent, const QString& text);

// Asks to go on or stop; used before a save that would change characters.
bool AskProceed(QWidget* parent, const QString& text);

// Asks for a line number from 1 to lineCount, proposing current; 0 when cancelled.
int GetLineNumber(QWidget* parent, int current, int lineCount);

enum class RecoverAnswer { Recover, Discard, Later };
// Offers unsaved text found after a crash: recover it into a tab, discard it, or
// decide at a later start.
RecoverAnswer AskRecover(QWidget* parent, const QString& text);

struct Answerers {
    std::function<QString(const QString& title, const QString& initial)> fileName;
    std::function<bool(QFont&)> font;
    std::function<bool(QPrinter&)> printer;
    std::function<SaveAnswer(const QString&)> saveChanges;
    std::function<bool(const QString&)> proceed;
    std::function<RecoverAnswer(const QString&)> recover;
    std::function<int(int current, int lineCount)> lineNumber;
};
// For tests: replaces the dialogs that have an answerer.
void SetAnswerers(Answerers answerers);

} // namespace CommonDialogs
