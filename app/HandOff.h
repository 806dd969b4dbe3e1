#pragma once

#include <QString>
#include <QStringList>

// What a second start of the front end does, before any window of its own exists:
// it hands its command line to the first instance's window and ends.
namespace HandOff {

struct Result {
    bool delivered = true;
    QString error; // why not, when not delivered
};

// How long a first instance may hold its lock without taking or answering a command
// before a second start gives up.
inline constexpr int AnswerMs = 30000;

// Sends the commands of parameters (expanded against currentFolder) one by one, in
// order, then asks the window to show itself and come to the front. Each command is
// retried (the listener may not be up yet, or its queue of connections full) for as
// long as a live process holds the lock lockName, up to AnswerMs; a start whose first
// instance is gone or does not answer stops with an error.
Result Deliver(const QString& caption, const QString& lockName, const QStringList& parameters,
               const QString& currentFolder);

// Says why a start cannot go on: on standard error and in a box.
void Report(const QString& text);

} // namespace HandOff
