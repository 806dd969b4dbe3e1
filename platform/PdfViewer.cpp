#include "PdfViewer.h"

#include "CommandLine.h"
#include "DesktopAssociation.h"
#include "Programs.h"
#include "viewers/ViewerAdapters.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

std::unique_ptr<PdfViewer> SyncTeXViewerFor(const QString& nameOrProgram) {
    const QString upper = nameOrProgram.toUpper();
    if (upper.contains(u"ZATHURA"))
        return MakeZathuraViewer();
    if (upper.contains(u"OKULAR"))
        return MakeOkularViewer();
    if (upper.contains(u"QPDFVIEW"))
        return MakeQpdfviewViewer();
    if (upper.contains(u"EVINCE"))
        return MakeEvinceViewer();
    return nullptr;
}

std::unique_ptr<PdfViewer> DesktopSyncTeXViewer() {
    return SyncTeXViewerFor(DesktopAssociation::DefaultDesktopEntry(
        DesktopAssociation::MimeTypeForName(QStringLiteral(".pdf"))));
}

void SetInverseSearchHandler(InverseSearchHandler handler) {
    ListenForEvinceInverseSearch(handler);
}

namespace PdfViewers {

QString EditorCommand(const QString& program, const QString& filePlaceholder,
                      const QString& linePlaceholder) {
    QString quoted = program;
    quoted.replace(QStringLiteral("'"), QStringLiteral("'\\''"));
    return u'\'' + quoted + QStringLiteral("' ") + CommandLine::InverseSearchOption + u' ' +
           filePlaceholder + QStringLiteral(" -L") + linePlaceholder;
}

bool StartDetached(const QString& program, const QStringList& arguments,
                   const PdfViewRequest& request) {
    const QString resolved = ResolveProgram(program, request.environment);
    if (resolved.isEmpty())
        return false;
    QProcess process;
    process.setProgram(resolved);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(request.pdf).absolutePath());
    process.setProcessEnvironment(request.environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // A session of its own: the viewer outlives the editor and its console pages.
    process.setChildProcessModifier([] { ::setsid(); });
    return process.startDetached();
}

namespace {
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
                         done(self->reply());
                         EndPendingCall();
                         self->deleteLater();
                     });
}

QVariant PropertyValue(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

QVariant Property(const QString& service, const QString& path, const QString& interface,
                  const QString& name, int timeoutMs) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message.setArguments({interface, name});
    return PropertyValue(QDBusConnection::sessionBus().call(message, QDBus::Block, timeoutMs));
}

QString CannotStart(const QString& viewerName) {
    return viewerName + QStringLiteral(": the PDF viewer cannot be started.");
}

} // namespace PdfViewers
