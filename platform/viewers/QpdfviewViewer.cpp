// qpdfview: --unique hands the file to the running instance (which reloads and jumps
// in the tab that shows it); "FILE#src:SOURCE:LINE:COLUMN" asks for a forward
// search. Its inverse-search command (see the README) is read
// only from its own settings, documentView/sourceEditor with %1 file and %2 line;
// it is set here only when the user has not set one.
#include "ViewerAdapters.h"

#include "CommandLine.h"

#include <QSettings>

namespace {

class QpdfviewViewer final : public PdfViewer {
public:
    QString Name() const override { return QStringLiteral("qpdfview"); }

    bool Show(const PdfViewRequest& request) override {
        if (!request.editorProgram.isEmpty())
            offerInverseSearch(request.editorProgram);
        QString target = request.pdf;
        if (request.line > 0 && !request.source.isEmpty())
            target += QStringLiteral("#src:") + request.source + u':' +
                      QString::number(request.line) + u':' +
                      QString::number(qMax(0, request.column));
        return PdfViewers::StartDetached(QStringLiteral("qpdfview"),
                                         {QStringLiteral("--unique"), target}, request);
    }

private:
    static void offerInverseSearch(const QString& program) {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("qpdfview"),
                           QStringLiteral("qpdfview"));
        const QString key = QStringLiteral("documentView/sourceEditor");
        if (!settings.value(key).toString().isEmpty())
            return;
        // qpdfview splits the command at blanks outside double quotes.
        QString quoted = program;
        quoted.replace(QStringLiteral("\""), QStringLiteral("\"\"\""));
        settings.setValue(key, u'"' + quoted + QStringLiteral("\" ") +
                                   CommandLine::InverseSearchOption +
                                   QStringLiteral(" \"%1\" -L%2"));
    }
};

} // namespace

std::unique_ptr<PdfViewer> MakeQpdfviewViewer() {
    return std::make_unique<QpdfviewViewer>();
}
