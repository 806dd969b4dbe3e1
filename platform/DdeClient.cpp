/*
 * Links a conversation to its server, dropping any earlier link first. If the first try fails and
 * a server program is named, that program is started and the connection retried.
 */
#include "DdeClient.h"

#include "CommandLineText.h"
#include "Programs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

void DdeClientConv::WaitServicingWindow(int ms) {
    QCoreApplication* app = QCoreApplication::instance();
    // Only the application's own thread may process its events here, which keeps the window
    // responsive between tries.
    if (app && QThread::currentThread() == app->thread()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (ms > 0)
            QThread::msleep(ms);
    } else if (ms > 0) {
        QThread::msleep(ms);
    }
}

bool DdeClientConv::SetLink(const QString& service, const QString& topic) {
    CloseLink();
    if (connectOnce(service, topic))
        return true;
    if (ServiceApplication.trimmed().isEmpty())
        return false;
    ProgramStart start;
    start.commandLine = ServiceApplication;
    start.shown = false;
    StartProgram(start);
    // The time is checked between tries, roughly every 100 ms.
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        if (connectOnce(service, topic))
            return true;
        WaitServicingWindow(100);
    }
    return false;
}
