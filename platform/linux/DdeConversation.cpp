// Linux: a DDE conversation over a per-user local socket (see DdeClient.h).
#include "DdeClient.h"

#include "RuntimeFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>
#include <QtEndian>

struct DdeClientConv::Link {
    QLocalSocket socket;
};

namespace {

// The frame's numbers go out lowest byte first whatever the machine's own order: 5 becomes 05 00
// 00 00.
QByteArray u32(std::uint32_t value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

} // namespace

DdeClientConv::DdeClientConv() = default;

DdeClientConv::~DdeClientConv() {
    CloseLink();
}

QString DdeClientConv::SocketPath(const QString& service, const QString& topic) {
    const QString folder = RuntimeFolder();
    // A slash in either name would lead the path into another folder, so such a name gets no
    // socket.
    if (folder.isEmpty() || service.contains(u'/') || topic.contains(u'/'))
        return {};
    return folder + QStringLiteral("/dde-") + service.toLower() + u'-' + topic.toLower();
}

bool DdeClientConv::connectOnce(const QString& service, const QString& topic) {
    const QString path = SocketPath(service, topic);
    if (path.isEmpty())
        return false;
    // Held in a local until it is connected, so a failed attempt leaves the present link_ as it
    // was.
    auto link = std::make_unique<Link>();
    link->socket.connectToServer(path);
    if (!link->socket.waitForConnected(1000))
        return false;
    link_ = std::move(link);
    return true;
}

bool DdeClientConv::OpenLink() {
    return link_ && link_->socket.state() == QLocalSocket::ConnectedState;
}

bool DdeClientConv::ExecuteMacro(const QByteArray& command, bool wait) {
    // The closing zero byte counts too, so a command of exactly MaxCommandSize bytes is refused.
    if (!OpenLink() || command.size() + 1 > MaxCommandSize)
        return false;
    // For the command "abc" the second number is 4 and the whole frame 12 bytes long.
    link_->socket.write(u32(1) + u32(std::uint32_t(command.size() + 1)) + command + '\0');
    // The wait also returns false when nothing was left to write, so only bytes still pending
    // count as a failure.
    if (!link_->socket.waitForBytesWritten(5000) && link_->socket.bytesToWrite() > 0)
        return false;
    if (!wait)
        return true;
    const QDeadlineTimer deadline(10000);
    while (link_->socket.bytesAvailable() < 4) {
        if (link_->socket.state() != QLocalSocket::ConnectedState || deadline.hasExpired())
            return false;
        // Short waits, so that the window keeps painting while the server thinks.
        if (!link_->socket.waitForReadyRead(10))
            WaitServicingWindow(0);
    }
    // A complete reply with any number other than 1 is reported as a failure too.
    return qFromLittleEndian<std::uint32_t>(link_->socket.read(4).constData()) == 1;
}

void DdeClientConv::CloseLink() {
    if (link_) {
        link_->socket.disconnectFromServer();
        link_.reset();
    }
}
