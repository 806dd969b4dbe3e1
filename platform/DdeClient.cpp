#include "DdeClient.h"

#include "CommandLineText.h"
#include "Programs.h"
#include "RuntimeFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>
#include <QtEndian>

namespace {

QByteArray u32(std::uint32_t value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// Lets the window work for a moment when called on its thread; else just sleeps.
void waitServicingWindow(int ms) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (ms > 0)
            QThread::msleep(ms);
    } else if (ms > 0) {
        QThread::msleep(ms);
    }
}

} // namespace

DdeClientConv::DdeClientConv() = default;

DdeClientConv::~DdeClientConv() {
    CloseLink();
}

QString DdeClientConv::SocketPath(const QString& service, const QString& topic) {
    const QString folder = RuntimeFolder();
    if (folder.isEmpty() || service.contains(u'/') || topic.contains(u'/'))
        return {};
    return folder + QStringLiteral("/dde-") + service.toLower() + u'-' + topic.toLower();
}

bool DdeClientConv::connectOnce(const QString& path) {
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(path);
    if (!socket->waitForConnected(1000))
        return false;
    socket_ = std::move(socket);
    return true;
}

bool DdeClientConv::SetLink(const QString& service, const QString& topic) {
    CloseLink();
    const QString path = SocketPath(service, topic);
    if (path.isEmpty())
        return false;
    if (connectOnce(path))
        return true;
    if (ServiceApplication.trimmed().isEmpty())
        return false;
    ProgramStart start;
    start.commandLine = ServiceApplication;
    start.shown = false;
    StartProgram(start);
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        if (connectOnce(path))
            return true;
        waitServicingWindow(100);
    }
    return false;
}

bool DdeClientConv::OpenLink() {
    return socket_ && socket_->state() == QLocalSocket::ConnectedState;
}

bool DdeClientConv::ExecuteMacro(const QByteArray& command, bool wait) {
    if (!OpenLink() || command.size() + 1 > MaxCommandSize)
        return false;
    socket_->write(u32(1) + u32(std::uint32_t(command.size() + 1)) + command + '\0');
    if (!socket_->waitForBytesWritten(5000) && socket_->bytesToWrite() > 0)
        return false;
    if (!wait)
        return true;
    const QDeadlineTimer deadline(10000);
    while (socket_->bytesAvailable() < 4) {
        if (socket_->state() != QLocalSocket::ConnectedState || deadline.hasExpired())
            return false;
        // Short waits, so that the window keeps painting while the server thinks.
        if (!socket_->waitForReadyRead(10))
            waitServicingWindow(0);
    }
    return qFromLittleEndian<std::uint32_t>(socket_->read(4).constData()) == 1;
}

void DdeClientConv::CloseLink() {
    if (socket_) {
        socket_->disconnectFromServer();
        socket_.reset();
    }
}
