#include "PdfBeside.h"

#include "BuildFeature.h"
#include "BuildSession.h"
#include "BuildSessions.h"
#include "LiveFeature.h"
#include "LivePreview.h"
#include "PdfPane.h"
#include "PdfPaneFeature.h"

#include <QFileInfo>

PdfBeside::PdfBeside(WindowFrame& frame) : pane_(new PdfPaneFeature(frame)) {}

void PdfBeside::AddLive(WindowFrame& frame, BuildFeature& builds) {
    live_ = new LiveFeature(frame, *pane_->Pane(), *builds.Results());
    LivePreview* live = live_->Live();
    builds.SetLivePlace([live](const Document& document, int line, int column) {
        return live->ShowPlace(document, line, column);
    });
    pane_->SetLive(live);
    // A real build of the project replaces the live PDF at once.
    QObject::connect(&builds.Sessions(), &BuildSessions::RunFinished, live,
                     &LivePreview::RealBuildEnded);
    // A run that was ended, or failed, leaves the last complete PDF in the pane (an
    // incomplete one is never shown); the pane says which it shows.
    PdfPane* pane = pane_->Pane();
    QObject::connect(&builds.Sessions(), &BuildSessions::RunFinished, pane,
                     [pane](BuildSession* session) {
                         const QFileInfo pdf(session->PdfFile());
                         if (session->LastExitCode() == 0 || pane->File() != pdf.filePath() ||
                             (pdf.exists() && pdf.lastModified() >= session->Started()))
                             return;
                         pane->Say(QStringLiteral("The run was ended before it made a PDF: this "
                                                  "is the PDF of an earlier run."));
                     });
}

void PdfBeside::Reopen() {
    pane_->Reopen();
}

void PdfBeside::KeepChoices() const {
    pane_->KeepChoices();
}

bool PdfBeside::Built() {
    return true;
}

bool PdfBeside::WasOpen(const Settings& settings) {
    return PdfPane::KeptWidth(settings) > 0;
}

PdfPane* PdfBeside::Pane() const {
    return pane_->Pane();
}

LivePreview* PdfBeside::Live() const {
    return live_ ? live_->Live() : nullptr;
}
