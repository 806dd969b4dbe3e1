// zathura: every instance owns the D-Bus name org.pwmt.zathura.PID-<pid> and tells
// which file it shows; SynctexView moves it to a source line. Every call is answered
// on the event loop; an instance that does not answer counts as showing another file. It reloads a
// PDF that changes on disk by itself. Inverse search (Ctrl+click) runs the command given with -x,
// with %{input} and %{line} replaced after the command is split into words.
#include "ViewerAdapters.h"
#include "ViewerBus.h"

#include "MessageBoxes.h"

#include <QDBusMessage>
#include <QFileInfo>

#include <memory>

namespace {

const QString ServicePrefix = QStringLiteral("org.pwmt.zathura.PID-");
const QString ObjectPath = QStringLiteral("/org/pwmt/zathura");
const QString Interface = QStringLiteral("org.pwmt.zathura");
// How long an instance (or the bus) may take to answer before it counts as absent.
constexpr int CallMs = 3000;

QString canonical(const QString& path) {
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? QFileInfo(path).absoluteFilePath() : real;
}

// Asked of the bus in turn, answers awaited on the event loop: the names, then which
// instance shows the PDF, then the forward search or a new instance.
// A newer request replaces one whose answers are still awaited: the last key the
// user pressed decides where the viewer goes.
struct Search {
    PdfViewRequest request;
    QString wanted;
    int unanswered = 0;
    bool settled = false;
    quint64 number = 0;
};
quint64 newestSearch = 0;

bool outdated(const Search& search) {
    return search.number != newestSearch;
}

QStringList startArguments(const PdfViewRequest& request) {
    QStringList arguments;
    if (!request.editorProgram.isEmpty())
        arguments << QStringLiteral("-x")
                  << PdfViewers::EditorCommand(request.editorProgram, QStringLiteral("%{input}"),
                                               QStringLiteral("%{line}"));
    if (request.line > 0 && !request.source.isEmpty())
        arguments << QStringLiteral("--synctex-forward")
                  << QString::number(request.line) + u':' +
                         QString::number(qMax(0, request.column)) + u':' + request.source;
    arguments << QStringLiteral("--") << request.pdf;
    return arguments;
}

void startNew(const Search& search) {
    if (outdated(search))
        return;
    const PdfViewRequest& request = search.request;
    if (!PdfViewers::StartDetached(QStringLiteral("zathura"), startArguments(request), request))
        MessageBoxes::Warning(PdfViewers::CannotStart(QStringLiteral("zathura")));
}

void found(const std::shared_ptr<Search>& search, const QString& instance) {
    search->settled = true;
    const PdfViewRequest& request = search->request;
    if (request.line <= 0 || outdated(*search))
        return;
    PdfViewers::CallAsync(instance, ObjectPath, Interface, QStringLiteral("SynctexView"),
                          {request.source, uint(request.line), uint(qMax(0, request.column))},
                          CallMs, [](const QDBusMessage&) {});
}

void askInstances(const std::shared_ptr<Search>& search, const QStringList& names) {
    for (const QString& name : names) {
        if (!name.startsWith(ServicePrefix))
            continue;
        ++search->unanswered;
        PdfViewers::CallAsync(name, ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                              QStringLiteral("Get"), {Interface, QStringLiteral("filename")},
                              CallMs, [search, name](const QDBusMessage& reply) {
                                  --search->unanswered;
                                  if (search->settled)
                                      return;
                                  const QString shown = PdfViewers::PropertyValue(reply).toString();
                                  if (!shown.isEmpty() && canonical(shown) == search->wanted)
                                      found(search, name);
                                  else if (search->unanswered == 0) {
                                      search->settled = true;
                                      startNew(*search);
                                  }
                              });
    }
    if (search->unanswered == 0) {
        search->settled = true;
        startNew(*search);
    }
}

class ZathuraViewer final : public PdfViewer {
public:
    QString Name() const override { return QStringLiteral("zathura"); }

    bool Show(const PdfViewRequest& request) override {
        if (!PdfViewers::HaveSessionBus())
            return PdfViewers::StartDetached(QStringLiteral("zathura"), startArguments(request),
                                             request);
        auto search = std::make_shared<Search>();
        search->request = request;
        search->wanted = canonical(request.pdf);
        search->number = ++newestSearch;
        PdfViewers::CallAsync(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"), {}, CallMs,
            [search](const QDBusMessage& reply) {
                QStringList names;
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                    names = reply.arguments().first().toStringList();
                askInstances(search, names);
            });
        return true;
    }
};

} // namespace

std::unique_ptr<PdfViewer> MakeZathuraViewer() {
    return std::make_unique<ZathuraViewer>();
}
