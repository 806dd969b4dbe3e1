/*
 * Asks UPower over the system bus whether the machine runs on battery and hands the result to a
 * callback, with false standing for a failed query too.
 */
#include "PowerState.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QTimer>

namespace PowerState {

void AskOnBattery(std::function<void(bool onBattery)> answer) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        // Even without a bus the answer comes from the event loop, so the callback does not run
        // inside this call.
        QTimer::singleShot(0, [answer = std::move(answer)] { answer(false); });
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({QStringLiteral("org.freedesktop.UPower"), QStringLiteral("OnBattery")});
    // The watcher has no parent and frees itself in the handler; after 1000 ms without a reply,
    // finished comes with an error.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get, 1000));
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher,
        [answer = std::move(answer)](QDBusPendingCallWatcher* self) {
            const QDBusMessage reply = self->reply();
            bool onBattery = false;
            // Get wraps the property in a variant, hence the double unwrapping.
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                onBattery = reply.arguments().first().value<QDBusVariant>().variant().toBool();
            self->deleteLater();
            answer(onBattery);
        });
}

} // namespace PowerState
