// Evince: its daemon (org.gnome.evince.Daemon, started by the bus on demand) finds
// the window that shows a document and starts one when asked; SyncView moves that
// window to a source line. Evince reloads a changed PDF by itself. Inverse search
// (Ctrl+click) is the window's SyncSource signal, which any program may listen to.
#include "ViewerAdapters.h"
#include "ViewerBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDateTime>
#include <QFileInfo>
#include <QUrl>

namespace {

// Shows a PDF by asking the daemon for the bus name of the window that holds it, then sends that
// window the source position once the answer arrives through the event loop. Without a session bus
// the program is started directly on the file. The other direction is one listener object, made on
// first need, that turns the windows' signals into calls of the current handler.
const QString DaemonService = QStringLiteral("org.gnome.evince.Daemon");
const QString DaemonPath = QStringLiteral("/org/gnome/evince/Daemon");
const QString WindowPath = QStringLiteral("/org/gnome/evince/Window/0");
const QString WindowInterface = QStringLiteral("org.gnome.evince.Window");

QString fileUri(const QString& path) {
    return QString::fromUtf8(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded());
}

void syncView(const QString& owner, const QString& source, int line, int column) {
    // Line and column travel as one D-Bus structure of two integers, not as two arguments.
    QDBusArgument point;
    point.beginStructure();
    point << line << column;
    point.endStructure();
    QDBusMessage call = QDBusMessage::createMethodCall(owner, WindowPath, WindowInterface,
                                                       QStringLiteral("SyncView"));
    call.setArguments({source, QVariant::fromValue(point),
                       uint(QDateTime::currentSecsSinceEpoch() & 0xffffffffu)});
    // Sent without waiting for a reply, as this runs inside an event handler.
    QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
}

class EvinceViewer final : public PdfViewer {
public:
    QString Name() const override { return QStringLiteral("evince"); }

    // With a bus, true means only that the question was sent; the daemon's answer comes after the
    // return.
    bool Show(const PdfViewRequest& request) override {
        if (!PdfViewers::HaveSessionBus())
            return PdfViewers::StartDetached(QStringLiteral("evince"),
                                             {QStringLiteral("--"), request.pdf}, request);
        // The daemon starts the viewer when no window shows the document; that takes a
        // moment, so the answer is awaited without holding up the caller.
        QDBusMessage find = QDBusMessage::createMethodCall(DaemonService, DaemonPath, DaemonService,
                                                           QStringLiteral("FindDocument"));
        find.setArguments({fileUri(request.pdf), true});
        auto* watcher =
            new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(find, 20000));
        // Copied out because the lambda runs after Show has returned, when request may be gone.
        const QString source = request.source;
        const int line = request.line;
        const int column = qMax(0, request.column);
        // Counted before control returns to the event loop, and taken back below even for an error
        // reply, or WaitForPendingCalls would wait out its whole timeout.
        PdfViewers::BeginPendingCall();
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [=](QDBusPendingCallWatcher* self) {
                             const QDBusPendingReply<QString> owner = *self;
                             if (owner.isValid() && !owner.value().isEmpty() && line > 0 &&
                                 !source.isEmpty())
                                 syncView(owner.value(), source, line, column);
                             PdfViewers::EndPendingCall();
                             self->deleteLater();
                         });
        return true;
    }
};

} // namespace

// Receives Evince's SyncSource signals for the handler.
class EvinceInverseSearch : public QObject {
    Q_OBJECT
public:
    // May be empty, in which case signals are ignored.
    InverseSearchHandler handler;

public slots:
    void syncSource(const QDBusMessage& message) {
        const QList<QVariant> arguments = message.arguments();
        if (!handler || arguments.size() < 2)
            return;
        const QString uri = arguments[0].toString();
        const QUrl url(uri);
        const QString file = url.isLocalFile() ? url.toLocalFile() : uri;
        int line = 0, column = 0;
        const QDBusArgument point = arguments[1].value<QDBusArgument>();
        point.beginStructure();
        point >> line >> column;
        point.endStructure();
        if (!file.isEmpty() && line > 0)
            handler(file, line);
    }
};

void ListenForEvinceInverseSearch(const InverseSearchHandler& handler) {
    static EvinceInverseSearch* listener = nullptr;
    // Connected once, so that later calls replace the handler instead of adding a second listener;
    // without a bus nothing is kept and the next call tries again.
    if (!listener) {
        if (!handler || !PdfViewers::HaveSessionBus())
            return;
        listener = new EvinceInverseSearch;
        // Empty service and path match every sender, since the windows' bus names are not known
        // beforehand.
        QDBusConnection::sessionBus().connect(QString(), QString(), WindowInterface,
                                              QStringLiteral("SyncSource"), listener,
                                              SLOT(syncSource(QDBusMessage)));
    }
    listener->handler = handler;
}

std::unique_ptr<PdfViewer> MakeEvinceViewer() {
    return std::make_unique<EvinceViewer>();
}

#include "EvinceViewer.moc"
