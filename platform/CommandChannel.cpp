#include "CommandChannel.h"

#include "RuntimeFolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace CommandChannel {

QString SocketPath(const QString& caption) {
    const QString folder = RuntimeFolder();
    if (folder.isEmpty())
        return {};
    const QByteArray digest =
        QCryptographicHash::hash(caption.toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
    return folder + QStringLiteral("/pelravolt-window-") + QString::fromLatin1(digest);
}

namespace {

bool connectTo(QLocalSocket& socket, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A blocking connect waits in the kernel, for up to a second, while the window's
    // queue of connections is full (many starts at once), where a non-blocking one
    // fails at once and leaves the sender to guess when to try again.
    const timeval timeout{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    int result;
    do
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        return false;
    }
    return socket.setSocketDescriptor(fd, QLocalSocket::ConnectedState);
}

bool send(const QString& window, const QByteArray& frame) {
    QLocalSocket socket;
    if (!connectTo(socket, window))
        return false;
    socket.write(frame);
    if (!socket.waitForBytesWritten(-1) && socket.bytesToWrite() > 0)
        return false;
    // No time limit while the receiver lives: its handler may show a box that
    // waits for the user. A receiver that goes away ends the wait.
    while (socket.bytesAvailable() < 4) {
        if (socket.state() != QLocalSocket::ConnectedState)
            return false;
        socket.waitForReadyRead(-1);
    }
    return true;
}

} // namespace

QString FindWindow(const QString& caption, QDeadlineTimer deadline) {
    const QString path = SocketPath(caption);
    if (path.isEmpty())
        return {};
    for (;;) {
        QLocalSocket probe;
        if (connectTo(probe, path)) {
            probe.disconnectFromServer();
            return path;
        }
        if (deadline.hasExpired())
            return {};
        QThread::msleep(50);
    }
}

bool SendCopyData(const QString& window, std::uint32_t code, const QByteArray& text) {
    return send(window, CommandFrame::EncodeCopyData(code, text));
}

bool SendShow(const QString& window) {
    return send(window, CommandFrame::EncodeSimple(CommandFrame::Kind::Show));
}

bool SendForeground(const QString& window) {
    return send(window, CommandFrame::EncodeSimple(CommandFrame::Kind::Foreground));
}

} // namespace CommandChannel

namespace {

bool peerIsThisUser(const QLocalSocket* socket) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    const auto fd = static_cast<int>(socket->socketDescriptor());
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
}

} // namespace

CommandServer::CommandServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &CommandServer::acceptConnections);
}

CommandServer::~CommandServer() {
    server_->close();
}

QString CommandServer::Path() const {
    return server_->fullServerName();
}

bool CommandServer::Listen(const QString& caption) {
    const QString path = CommandChannel::SocketPath(caption);
    if (path.isEmpty())
        return false;
    // The probe, the removal of a dead socket and the listening happen under a lock
    // named after the socket: a window of the same caption that starts meanwhile
    // cannot begin listening between our probe and the removal and lose its socket.
    const int guard = ::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(),
                             O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (guard < 0)
        return false;
    const struct Unlock {
        int fd;
        ~Unlock() { ::close(fd); }
    } unlock{guard};
    while (::flock(guard, LOCK_EX) != 0)
        if (errno != EINTR)
            return false;
    if (QFile::exists(path)) {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(500)) {
            probe.disconnectFromServer();
            return false;
        }
        QLocalServer::removeServer(path);
    }
    return server_->listen(path);
}

void CommandServer::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!peerIsThisUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void CommandServer::serve(QLocalSocket* socket) {
    // While a request is being handled (its handler may sit in a message box) no more
    // than one frame's worth is read from the peer; the rest waits in the kernel and
    // a peer that keeps sending is held up there, not in our memory.
    socket->setReadBufferSize(CommandFrame::MaxFrameSize);
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(IdleTimeoutMs);
    connect(idle, &QTimer::timeout, socket, &QLocalSocket::abort);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    idle->start();

    auto busy = std::make_shared<bool>(false);
    auto buffer = std::make_shared<QByteArray>();
    auto pump = [this, socket = QPointer<QLocalSocket>(socket), idle, busy, buffer]() {
        if (!socket || *busy)
            return;
        buffer->append(socket->readAll());
        idle->start();
        for (;;) {
            CommandFrame::Request request;
            qsizetype consumed = 0;
            const auto parse = CommandFrame::DecodeRequest(*buffer, request, consumed);
            if (parse == CommandFrame::Parse::NeedMore) {
                if (buffer->size() > CommandFrame::MaxFrameSize)
                    socket->abort();
                return;
            }
            if (parse == CommandFrame::Parse::Malformed) {
                socket->abort();
                return;
            }
            buffer->remove(0, consumed);
            // The handler may run a nested event loop (a message box); requests
            // of this connection wait until it returned.
            *busy = true;
            idle->stop();
            handler_(request);
            *busy = false;
            if (!socket)
                return;
            socket->write(CommandFrame::EncodeReply(0));
            socket->flush();
            idle->start();
            buffer->append(socket->readAll());
        }
    };
    connect(socket, &QLocalSocket::readyRead, this, pump);
}
