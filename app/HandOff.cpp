#include "HandOff.h"

#include "CommandChannel.h"
#include "CommandLine.h"
#include "InstanceLock.h"
#include "MessageBoxes.h"

#include <QThread>

#include <algorithm>
#include <cstdio>

namespace HandOff {

QString FrontEndCaption() {
    return QStringLiteral("PelRavolt for Corvex");
}

namespace {

enum class Sent { Delivered, FirstInstanceGone };

// Tries send until it succeeds, for as long as the first instance lives.
template <typename Send> Sent keepTrying(const QString& lockName, Send send) {
    int pause = 5;
    for (;;) {
        if (send())
            return Sent::Delivered;
        if (!InstanceLock::IsHeld(lockName))
            return send() ? Sent::Delivered : Sent::FirstInstanceGone;
        QThread::msleep(pause);
        pause = std::min(pause * 2, 100);
    }
}

} // namespace

Result Deliver(const QString& caption, const QString& lockName, const QStringList& parameters,
               const QString& currentFolder) {
    const QString window = CommandChannel::SocketPath(caption);
    const auto messages = CommandLine::HandOffMessages(parameters, currentFolder);
    for (const CommandLine::Message& message : messages) {
        const QByteArray text = message.text.toUtf8();
        const Sent sent = keepTrying(
            lockName, [&] { return CommandChannel::SendCopyData(window, message.code, text); });
        if (sent == Sent::FirstInstanceGone)
            return {false, QStringLiteral("PelRavolt could not hand \"%1\" to its running window: "
                                          "the window ended before it took it.")
                               .arg(message.text)};
    }
    // Showing the window is a courtesy: a window that ended meanwhile loses nothing.
    keepTrying(lockName, [&] { return CommandChannel::SendShow(window); });
    keepTrying(lockName, [&] { return CommandChannel::SendForeground(window); });
    return {};
}

void Report(const QString& text) {
    std::fputs((text + u'\n').toLocal8Bit().constData(), stderr);
    MessageBoxes::Error(text);
}

} // namespace HandOff
