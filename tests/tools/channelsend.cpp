// Plays a second start: finds the window bearing a caption and hands it one command
// message. channelsend <caption> <code> <text>. Exits 0 when the window handled it,
// 1 when no window bears the caption, 2 when the message was not handled.
#include "CommandChannel.h"
#include "CommandFrame.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 3;
    const QString window = CommandChannel::FindWindow(args[1], QDeadlineTimer(10000));
    if (window.isEmpty())
        return 1;
    const QByteArray frame = CommandFrame::EncodeCopyData(args[2].toUInt(), args[3].toUtf8());
    return CommandChannel::Send(window, frame, 30000) == CommandChannel::Sent::Delivered ? 0 : 2;
}
