// The PDF beside the text: the driver shows PDFs there when the settings choose it,
// and a Ctrl+click on a page shows its source line.
#include "Document.h"
#include "Editor_U.h"
#include "IniFile.h"
#include "PdfPane.h"
#include "TSynEdit.h"
#include "TTeX_U.h"
#include "ToolCommands.h"

#include <QAction>
#include <QMenu>

void TEditor_F::StartPdfPane() {
    Pdf_ = new PdfPane(this);
    addDockWidget(Qt::RightDockWidgetArea, Pdf_);
    Pdf_->hide();
    driver_->ShowInPane = [this](const QString& pdf, const QString& source, int line,
                                 int column) { Pdf_->Show(pdf, source, line, column); };
    connect(Pdf_, &PdfPane::InverseSearch, this, [this](const QString& file, int line) {
        Guarded([&] {
            if (Document* shown = ShowFile(file, TabChoice::Purpose::Navigation, line))
                shown->Editor()->setFocus();
        });
    });

    // In the Options menu: the pane or the desktop's viewer, kept where the viewer is
    // always named, the settings file.
    auto* options = findChild<QMenu*>(QStringLiteral("Options1"));
    auto* item = new QAction(QStringLiteral("PDF beside the text"), options);
    item->setObjectName(QStringLiteral("menuPdfPane"));
    item->setCheckable(true);
    options->addAction(item);
    connect(options, &QMenu::aboutToShow, this, [this, item] {
        TTeXSystem system;
        Guarded([&] { driver_->ReadTeXSystem(system); });
        item->setChecked(driver_->PaneIsViewer(system));
    });
    connect(item, &QAction::triggered, this, [this](bool on) {
        IniFile(driver_->IniFileName())
            .WriteString(QStringLiteral("TeXSystem"), QStringLiteral("userDefinedPDFViewer"),
                         on ? PaneViewerName : QString());
        if (!on)
            Pdf_->hide();
    });
}
