/*
 * Sends a later start's commands in order to the first instance's window, stopping at the first
 * one that is not taken. Each frame goes through a retry loop, which decides from the send's
 * answer, the instance lock and a deadline whether to try again. The two closing window requests
 * use the same loop, but their outcomes are dropped. Reporting is separate: the caller passes on
 * the error text.
 */
#include "HandOff.h"

#include "CommandChannel.h"
#include "CommandLine.h"
#include "InstanceLock.h"
#include "MessageBoxes.h"

#include <QThread>

#include <algorithm>
#include <cstdio>

namespace HandOff {

namespace {

enum class Outcome { Delivered, FirstInstanceGone, NoAnswer };

// Sends frame until the window takes it, for as long as the first instance lives and
// answers within AnswerMs.
Outcome keepTrying(const QString& lockName, const QString& window, const QByteArray& frame) {
    // The deadline covers one frame, not the whole start, so each command gets its own AnswerMs.
    QDeadlineTimer deadline(AnswerMs);
    int pause = 5;
    for (;;) {
        const auto remaining = [&] { return int(qMax<qint64>(1, deadline.remainingTime())); };
        switch (CommandChannel::Send(window, frame, remaining())) {
        case CommandChannel::Sent::Delivered:
            return Outcome::Delivered;
        // Silence is not retried; only an unreachable window leads to another round.
        case CommandChannel::Sent::Silent:
            return Outcome::NoAnswer;
        case CommandChannel::Sent::Unreachable:
            break;
        }
        // A free lock still leaves one last send. Anything but Delivered, Silent included, then
        // counts as the instance being gone.
        if (!InstanceLock::IsHeld(lockName))
            return CommandChannel::Send(window, frame, remaining()) ==
                           CommandChannel::Sent::Delivered
                       ? Outcome::Delivered
                       : Outcome::FirstInstanceGone;
        if (deadline.hasExpired())
            return Outcome::NoAnswer;
        QThread::msleep(pause);
        // The pauses run 5, 10, 20, 40, 80 and then 100 ms, since 160 is capped.
        pause = std::min(pause * 2, 100);
    }
}

} // namespace

Result Deliver(const QString& caption, const QString& lockName, const QStringList& parameters,
               const QString& currentFolder) {
    const QString window = CommandChannel::SocketPath(caption);
    const auto messages = CommandLine::HandOffMessages(parameters, currentFolder);
    // With no messages the loop is skipped and only the two window requests go out. Commands
    // already taken stay taken when a later one fails.
    for (const CommandLine::Message& message : messages) {
        const Outcome sent = keepTrying(
            lockName, window, CommandFrame::EncodeCopyData(message.code, message.text.toUtf8()));
        if (sent == Outcome::FirstInstanceGone)
            return {false, QStringLiteral("PelRavolt could not hand \"%1\" to its running window: "
                                          "the window ended before it took it.")
                               .arg(message.text)};
        if (sent == Outcome::NoAnswer)
            return {false, QStringLiteral("PelRavolt could not hand \"%1\" to its running window: "
                                          "the window has not answered for %2 seconds.")
                               .arg(message.text)
                               .arg(AnswerMs / 1000)};
    }
    // Showing the window is a courtesy: a window that ended meanwhile loses nothing.
    keepTrying(lockName, window, CommandFrame::EncodeSimple(CommandFrame::Kind::Show));
    keepTrying(lockName, window, CommandFrame::EncodeSimple(CommandFrame::Kind::Foreground));
    // The default Result means delivered with an empty error, which is what the caller tests.
    return {};
}

void Report(const QString& text) {
    std::fputs((text + u'\n').toLocal8Bit().constData(), stderr);
    MessageBoxes::Error(text);
}

} // namespace HandOff
