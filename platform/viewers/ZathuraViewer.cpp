// zathura: every instance owns the D-Bus name org.pwmt.zathura.PID-<pid> and tells
// which file it shows; SynctexView moves it to a source line. It reloads a PDF that
// changes on disk by itself. Inverse search (Ctrl+click) runs the command given with
// -x, with %{input} and %{line} replaced after the command is split into words.
#include "ViewerAdapters.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>

namespace {

const QString ServicePrefix = QStringLiteral("org.pwmt.zathura.PID-");
const QString ObjectPath = QStringLiteral("/org/pwmt/zathura");
const QString Interface = QStringLiteral("org.pwmt.zathura");

QString canonical(const QString& path) {
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? QFileInfo(path).absoluteFilePath() : real;
}

class ZathuraViewer final : public PdfViewer {
public:
    QString Name() const override { return QStringLiteral("zathura"); }

    bool Show(const PdfViewRequest& request) override {
        const QString instance = instanceShowing(request.pdf);
        if (!instance.isEmpty()) {
            if (request.line <= 0)
                return true;
            const QDBusMessage reply = PdfViewers::Call(
                instance, ObjectPath, Interface, QStringLiteral("SynctexView"),
                {request.source, uint(request.line), uint(qMax(0, request.column))});
            return reply.type() == QDBusMessage::ReplyMessage;
        }
        QStringList arguments;
        if (!request.editorProgram.isEmpty())
            arguments << QStringLiteral("-x")
                      << PdfViewers::EditorCommand(request.editorProgram,
                                                   QStringLiteral("%{input}"),
                                                   QStringLiteral("%{line}"));
        if (request.line > 0 && !request.source.isEmpty())
            arguments << QStringLiteral("--synctex-forward")
                      << QString::number(request.line) + u':' +
                             QString::number(qMax(0, request.column)) + u':' + request.source;
        arguments << QStringLiteral("--") << request.pdf;
        return PdfViewers::StartDetached(QStringLiteral("zathura"), arguments, request);
    }

private:
    // The bus name of the instance that shows pdf, or empty.
    static QString instanceShowing(const QString& pdf) {
        if (!PdfViewers::HaveSessionBus())
            return {};
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        const QDBusReply<QStringList> names = bus->registeredServiceNames();
        if (!names.isValid())
            return {};
        const QString wanted = canonical(pdf);
        for (const QString& name : names.value()) {
            if (!name.startsWith(ServicePrefix))
                continue;
            const QString shown =
                PdfViewers::Property(name, ObjectPath, Interface, QStringLiteral("filename"))
                    .toString();
            if (!shown.isEmpty() && canonical(shown) == wanted)
                return name;
        }
        return {};
    }
};

} // namespace

std::unique_ptr<PdfViewer> MakeZathuraViewer() {
    return std::make_unique<ZathuraViewer>();
}
