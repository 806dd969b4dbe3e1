#include "CommandChannel.h"

#include "RuntimeFolder.h"

#include <QAbstractNativeEventFilter>
#include <QCryptographicHash>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The address of the socket at path; false when the path does not fit one.
bool unixAddress(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

bool connectTo(QLocalSocket& socket, const QString& path) {
    sockaddr_un address;
    if (!unixAddress(path, address))
        return false;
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

} // namespace

namespace CommandChannel {

QString SocketPath(const QString& caption) {
    const QString folder = RuntimeFolder();
    if (folder.isEmpty())
        return {};
    const QByteArray digest =
        QCryptographicHash::hash(caption.toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
    return folder + QStringLiteral("/pelravolt-window-") + QString::fromLatin1(digest);
}

Sent Send(const QString& window, const QByteArray& frame, int replyMs) {
    QLocalSocket socket;
    if (!connectTo(socket, window))
        return Sent::Unreachable;
    const QDeadlineTimer deadline(replyMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(replyMs));
    socket.write(frame);
    while (socket.bytesToWrite() > 0) {
        if (socket.state() != QLocalSocket::ConnectedState)
            return Sent::Unreachable;
        if (deadline.hasExpired())
            return Sent::Silent;
        socket.waitForBytesWritten(int(qMin<qint64>(deadline.remainingTime(), 1000)));
    }
    // The receiver may sit in a question to the user; a receiver that goes away ends
    // the wait.
    while (socket.bytesAvailable() < 4) {
        if (socket.state() != QLocalSocket::ConnectedState)
            return Sent::Unreachable;
        if (deadline.hasExpired())
            return Sent::Silent;
        socket.waitForReadyRead(replyMs < 0 ? -1
                                            : int(qMin<qint64>(deadline.remainingTime(), 1000)));
    }
    return Sent::Delivered;
}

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

} // namespace CommandChannel

CommandServer::CommandServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), retry_(new QTimer(this)),
      check_(new QTimer(this)) {
    retry_->setSingleShot(true);
    retry_->setInterval(100);
    connect(retry_, &QTimer::timeout, this, &CommandServer::acceptConnections);
    check_->setInterval(5000);
    connect(check_, &QTimer::timeout, this, &CommandServer::checkSocketFile);
}

CommandServer::~CommandServer() {
    stopListening();
}

void CommandServer::stopListening() {
    delete notifier_;
    notifier_ = nullptr;
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        // Our own socket file only: a window that took the name since keeps it.
        struct stat st {};
        const QByteArray name = QFile::encodeName(path_);
        if (::lstat(name.constData(), &st) == 0 && quint64(st.st_ino) == socketInode_)
            ::unlink(name.constData());
    }
}

bool CommandServer::Listen(const QString& caption) {
    caption_ = caption;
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
        if (connectTo(probe, path)) {
            probe.disconnectFromServer();
            return false;
        }
        ::unlink(QFile::encodeName(path).constData());
    }
    return listenOn(path);
}

bool CommandServer::listenOn(const QString& path) {
    stopListening();
    sockaddr_un address;
    if (!unixAddress(path, address))
        return false;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // Reachable by the user alone (the folder is private too, and peers are checked).
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(name.constData(), 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return false;
    }
    struct stat st {};
    ::lstat(name.constData(), &st);
    socketInode_ = quint64(st.st_ino);
    path_ = path;
    listenFd_ = fd;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &CommandServer::acceptConnections);
    check_->start();
    return true;
}

void CommandServer::checkSocketFile() {
    struct stat st {};
    if (listenFd_ >= 0 &&
        (::lstat(QFile::encodeName(path_).constData(), &st) != 0 ||
         quint64(st.st_ino) != socketInode_ || !S_ISSOCK(st.st_mode)) &&
        !Listen(caption_))
        check_->stop(); // another window bears the name now
}

int CommandServer::MaxServed() {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY)
        return 1024;
    return int(std::clamp<rlim_t>(files.rlim_cur / 4, 16, 1024));
}

void CommandServer::acceptConnections() {
    if (listenFd_ < 0 || !notifier_)
        return;
    while (served_ < maxServed_) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                notifier_->setEnabled(true);
                return;
            }
            // No descriptor or memory left for now: the connections wait in the
            // backlog until some are freed.
            notifier_->setEnabled(false);
            retry_->start();
            return;
        }
        struct ucred cred {};
        socklen_t len = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        auto* socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(fd, QLocalSocket::ConnectedState)) {
            ::close(fd);
            delete socket;
            continue;
        }
        ++served_;
        connect(socket, &QObject::destroyed, this, [this] {
            --served_;
            if (notifier_ && !retry_->isActive())
                notifier_->setEnabled(true);
        });
        serve(socket);
    }
    notifier_->setEnabled(false); // until a connection ends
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
        // Replies the client does not read: nothing more is read from it until they
        // leave; if they do not, the idle timer closes the connection.
        if (socket->bytesToWrite() > ReplyPauseBytes)
            return;
        idle->start();
        buffer->append(socket->readAll());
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
            if (socket->bytesToWrite() > ReplyPauseBytes)
                return;
            buffer->append(socket->readAll());
        }
    };
    connect(socket, &QLocalSocket::readyRead, this, pump);
    connect(socket, &QLocalSocket::bytesWritten, this, pump);
    // Frames that came with the connection.
    if (socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, pump);
}
