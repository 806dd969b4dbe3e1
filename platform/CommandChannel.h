#pragma once

#include "CommandFrame.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAbstractNativeEventFilter;
class QLocalSocket;
class QSocketNotifier;
class QTimer;

// Finding a top-level window by its caption and sending it messages. On Windows these
// are the system's own: FindWindowA, WM_COPYDATA, ShowWindow, SetForegroundWindow.
// On Linux every main window listens on a per-user local socket whose name is derived
// from its caption (see CommandFrame.h for what travels on it). A window's address is
// its socket's path (Linux) or its caption (Windows).
namespace CommandChannel {

// The captions of the two kinds of main window: the front end's, which later starts
// hand their command lines to, and the viewer's.
inline QString FrontEndCaption() {
    return QStringLiteral("PelRavolt for Corvex");
}
inline QString ViewerCaption() {
    return QStringLiteral("Text viewer for Ravolt");
}

// The address of the window with this caption (Linux: its socket in the per-user
// runtime folder).
QString SocketPath(const QString& caption);

// FindWindow: the address of a live window bearing caption, or empty. Keeps trying
// until deadline (a window may hold its lock but not listen yet).
QString FindWindow(const QString& caption, QDeadlineTimer deadline = QDeadlineTimer(0));

enum class Sent {
    Delivered,   // the window handled it and replied
    Unreachable, // nobody took the connection, or it was closed before a reply
    Silent,      // connected, but no reply came within the time given
};
// Sends one request frame and waits for the reply: while the peer lives when replyMs is
// negative, else for at most replyMs.
Sent Send(const QString& window, const QByteArray& frame, int replyMs = -1);

} // namespace CommandChannel

// The receiving end, owned by a main window. On Windows it takes the WM_COPYDATA
// messages sent to the top-level window bearing its caption. On Linux requests are
// handled on the thread of the event loop, one at a time per connection; a slow or silent client
// never blocks it, and connections of another user are refused. At most MaxServed() connections are
// served at once; further ones wait in the kernel's backlog, as they do while the process has no
// descriptor left (the listening socket is never given up for that). A client that does not read
// its replies is no longer read from once they pass ReplyPauseBytes, and is closed when they stay
// there.
class CommandServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const CommandFrame::Request&)>;

    explicit CommandServer(Handler handler, QObject* parent = nullptr);
    ~CommandServer() override;

    // Listens for caption. A socket left by a dead process is removed first; one
    // held by a live peer is left alone and false is returned.
    bool Listen(const QString& caption);

    // A connection that sends nothing (or reads nothing) for this long is closed.
    static constexpr int IdleTimeoutMs = 5000;
    // A quarter of the descriptors the process may open, between 16 and 1,024: the
    // rest stay for files, builds and viewers.
    static int MaxServed();
    static constexpr qsizetype ReplyPauseBytes = 4096;

private:
    bool listenOn(const QString& path);
    void stopListening();
    void acceptConnections();
    void serve(QLocalSocket* socket);
    // Listens anew when the socket file was removed or replaced under us.
    void checkSocketFile();

    Handler handler_;
    QString caption_;
    QString path_;
    int listenFd_ = -1;
    quint64 socketInode_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* retry_;
    QTimer* check_;
    int served_ = 0;
    const int maxServed_ = MaxServed();
    // Windows: the filter that takes the window's WM_COPYDATA messages.
    std::unique_ptr<QAbstractNativeEventFilter> messages_;
};
