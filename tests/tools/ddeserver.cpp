// A DDE server for the tests: serves the conversation of DdeClient.h for the service
// and topic in $DDE_SERVICE and $DDE_TOPIC, and appends to $DDE_LOG a line
// "started <pid> <arguments>" when it starts and "execute <command>" for every command
// it is sent. With $DDE_REFUSE set it refuses every command. Ends after 60 s.
#include "DdeClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include <unistd.h>

namespace {

void log(const QByteArray& line) {
    QFile file(QFile::decodeName(qgetenv("DDE_LOG")));
    if (file.open(QIODevice::Append))
        file.write(line + '\n');
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString path = DdeClientConv::SocketPath(QString::fromLocal8Bit(qgetenv("DDE_SERVICE")),
                                                   QString::fromLocal8Bit(qgetenv("DDE_TOPIC")));
    QLocalServer::removeServer(path);
    QLocalServer server;
    if (!server.listen(path))
        return 1;
    log("started " + QByteArray::number(getpid()) + ' ' +
        QCoreApplication::arguments().mid(1).join(u'|').toUtf8());
    const bool refuse = !qgetenv("DDE_REFUSE").isEmpty();
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        QLocalSocket* socket = server.nextPendingConnection();
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer, refuse] {
            buffer->append(socket->readAll());
            while (buffer->size() >= 8) {
                const auto length = qFromLittleEndian<std::uint32_t>(buffer->constData() + 4);
                if (buffer->size() < 8 + qsizetype(length))
                    return;
                log("execute " + buffer->mid(8, length).left(length - 1));
                buffer->remove(0, 8 + length);
                char ack[4];
                qToLittleEndian<std::uint32_t>(refuse ? 0 : 1, ack);
                socket->write(ack, 4);
            }
        });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    });
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return QCoreApplication::exec();
}
