#pragma once

#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

// The session bus as the desktop's PDF viewers are reached on it (Linux).
namespace PdfViewers {

// Waits, processing events, until the D-Bus calls a Show left running have been
// answered (or timeoutMs passed): for a short-lived program that shows a PDF and ends.
void WaitForPendingCalls(int timeoutMs);
// Counts such calls; a viewer adapter calls Begin when it starts one and End when it
// is answered.
void BeginPendingCall();
void EndPendingCall();

// Whether a session bus is there to talk to viewers on.
bool HaveSessionBus();

// A method call on the session bus; done gets its reply (an error message when none
// came within timeoutMs) from the event loop. Counted as a pending call meanwhile.
using ReplyHandler = std::function<void(const QDBusMessage& reply)>;
void CallAsync(const QString& service, const QString& path, const QString& interface,
               const QString& method, const QList<QVariant>& arguments, int timeoutMs,
               ReplyHandler done);
// A property read through org.freedesktop.DBus.Properties, waiting for it (for tools
// that may wait); invalid when unanswered.
QVariant Property(const QString& service, const QString& path, const QString& interface,
                  const QString& name, int timeoutMs = 1000);
// The value of a Properties.Get reply, invalid for an error.
QVariant PropertyValue(const QDBusMessage& reply);

} // namespace PdfViewers
