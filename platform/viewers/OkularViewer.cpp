// Okular: --unique hands the file to the running instance (over the session bus; without
// one Okular would only complain that it cannot be unique, so it is left out), which
// reloads a changed PDF by itself; "FILE#src:LINE SOURCE" asks for a forward search. Inverse search
// (Shift+click in Browse mode) runs --editor-cmd with %f and %l, each inserted as one
// shell-quoted word.
#include "ViewerAdapters.h"
#include "ViewerBus.h"

namespace {

class OkularViewer final : public PdfViewer {
public:
    QString Name() const override { return QStringLiteral("okular"); }

    bool Show(const PdfViewRequest& request) override {
        QStringList arguments;
        if (PdfViewers::HaveSessionBus())
            arguments << QStringLiteral("--unique");
        if (!request.editorProgram.isEmpty())
            arguments << QStringLiteral("--editor-cmd")
                      << PdfViewers::EditorCommand(request.editorProgram, QStringLiteral("%f"),
                                                   QStringLiteral("%l"));
        QString target = request.pdf;
        if (request.line > 0 && !request.source.isEmpty())
            target +=
                QStringLiteral("#src:") + QString::number(request.line) + u' ' + request.source;
        arguments << QStringLiteral("--") << target;
        return PdfViewers::StartDetached(QStringLiteral("okular"), arguments, request);
    }
};

} // namespace

std::unique_ptr<PdfViewer> MakeOkularViewer() {
    return std::make_unique<OkularViewer>();
}
