/*
 * Sends D-Bus calls on the session bus, either blocking or with the reply handed to a callback,
 * and counts the unanswered asynchronous ones. The count falls in a call's finished handler, which
 * runs from the event loop; waiting therefore means processing events until it reaches zero or the
 * time is up.
 */
#include "ViewerBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDeadlineTimer>

namespace PdfViewers {

namespace {
// A plain int without a lock: calls must begin and end on one thread.
int pendingCalls = 0;
} // namespace

void BeginPendingCall() {
    ++pendingCalls;
}

void EndPendingCall() {
    --pendingCalls;
}

void WaitForPendingCalls(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (pendingCalls > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

bool HaveSessionBus() {
    return QDBusConnection::sessionBus().isConnected();
}

void CallAsync(const QString& service, const QString& path, const QString& interface,
               const QString& method, const QList<QVariant>& arguments, int timeoutMs,
               ReplyHandler done) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message, timeoutMs));
    BeginPendingCall();
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* self) {
                         // The callback runs before the count falls, so a call it starts is
                         // already counted: 1, 2, 1, with no 0 in between.
                         done(self->reply());
                         EndPendingCall();
                         self->deleteLater();
                     });
}

QVariant PropertyValue(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get wraps the value in a D-Bus variant, which is unwrapped here.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

QVariant Property(const QString& service, const QString& path, const QString& interface,
                  const QString& name, int timeoutMs) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message.setArguments({interface, name});
    // A timeout comes back as an error message and so gives an invalid value.
    return PropertyValue(QDBusConnection::sessionBus().call(message, QDBus::Block, timeoutMs));
}

} // namespace PdfViewers
