#pragma once

#include "CommandFrame.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

// Stand-in for finding a top-level window by its caption and sending it messages:
// every main window listens on a per-user local socket whose name is derived from
// its caption (see CommandFrame.h for what travels on it).
namespace CommandChannel {

// The socket of the window with this caption, in the per-user runtime folder.
QString SocketPath(const QString& caption);

// FindWindow: the socket of a live window bearing caption, or empty. Keeps trying
// until deadline (a window may hold its lock but not listen yet).
QString FindWindow(const QString& caption, QDeadlineTimer deadline = QDeadlineTimer(0));

// Sends one request and waits for the reply while the peer lives. False when the
// window could not be reached or went away before replying.
bool SendCopyData(const QString& window, std::uint32_t code, const QByteArray& text);
bool SendShow(const QString& window);
bool SendForeground(const QString& window);

} // namespace CommandChannel

// The receiving end, owned by a main window. Requests are handled on the thread of
// the event loop, one at a time per connection; a slow or silent client never
// blocks it, and connections of another user are refused.
class CommandServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const CommandFrame::Request&)>;

    explicit CommandServer(Handler handler, QObject* parent = nullptr);
    ~CommandServer() override;

    // Listens for caption. A socket left by a dead process is removed first; one
    // held by a live peer is left alone and false is returned.
    bool Listen(const QString& caption);
    QString Path() const;

    // A connection that sends nothing for this long is closed.
    static constexpr int IdleTimeoutMs = 5000;

private:
    void acceptConnections();
    void serve(QLocalSocket* socket);

    Handler handler_;
    QLocalServer* server_;
};
