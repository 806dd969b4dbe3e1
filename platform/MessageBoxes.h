#pragma once

#include <QString>

#include <functional>

class QWidget;

// Every modal box of the program goes through here, so that tests can answer it.
// A box has one OK button; Plain has no icon.
namespace MessageBoxes {

enum class Kind { Plain, Information, Warning, Error };

void Show(Kind kind, const QString& text);

inline void Information(const QString& text) {
    Show(Kind::Information, text);
}
inline void Warning(const QString& text) {
    Show(Kind::Warning, text);
}
inline void Error(const QString& text) {
    Show(Kind::Error, text);
}

// Runs a command; an error it raises is said in the standard error box.
void Guarded(const std::function<void()>& command);

// While one lives, boxes are held back, and shown from the event loop after the last
// one ended: a command from another program is answered before a box it caused waits
// for the user.
class Deferred {
public:
    Deferred();
    ~Deferred();
    Deferred(const Deferred&) = delete;
    Deferred& operator=(const Deferred&) = delete;
};

// The window boxes are shown over (the main window, once it exists).
void SetParentWindow(QWidget* window);

// Replaces the modal box, for tests in the same process. An empty answerer restores it.
using Answerer = std::function<void(Kind, const QString&)>;
void SetAnswerer(Answerer answerer);

// For tests that run the program as a process: when the environment variable
// PELRAVOLT_MESSAGE_LOG names a file, each box is appended to it as one line,
// "<kind>\t<text>" with line breaks written as \r and \n, and not shown.
QString KindName(Kind kind);

} // namespace MessageBoxes
