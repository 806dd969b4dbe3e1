// The PDF beside the text: the driver shows PDFs there when the settings choose it,
// and a Ctrl+click on a page shows its source line.
#include "Document.h"
#include "Editor_U.h"
#include "IniFile.h"
#include "LivePreview.h"
#include "PdfPane.h"
#include "TSynEdit.h"
#include "TTeX_U.h"
#include "TabDocuments.h"
#include "ToolCommands.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>

#include <memory>

void TEditor_F::StartPdfPane() {
    Pdf_ = new PdfPane(this);
    addDockWidget(Qt::RightDockWidgetArea, Pdf_);
    // The pane runs the window's full height: the console and the build results open
    // below the text, never over or under the page the reader sized.
    setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    Pdf_->hide();
    // Shows or hides the pane from the tool bar.
    auto* toggle = new QAction(QStringLiteral("PDF"), this);
    toggle->setObjectName(QStringLiteral("menuPdfPaneShown"));
    toggle->setCheckable(true);
    connect(toggle, &QAction::triggered, Pdf_, &QWidget::setVisible);
    connect(Pdf_, &QDockWidget::visibilityChanged, toggle,
            [this, toggle] { toggle->setChecked(Pdf_->isVisible()); });
    ToolBarMain->addAction(toggle);
    ToolBarMain->widgetForAction(toggle)->setObjectName(QStringLiteral("ToolButtonPdfPane"));
    driver_->HasPane = true;
    Pdf_->ReadChoices(driver_->IniFileName());
    // Each time the pane opens (a build, live preview, the tool bar), as wide as the
    // reader left it, else half of the window: a page readable beside the text.
    auto width = std::make_shared<int>(PdfPane::KeptWidth(driver_->IniFileName()));
    connect(Pdf_, &QDockWidget::visibilityChanged, this, [this, width](bool visible) {
        if (!visible) {
            *width = Pdf_->width();
            return;
        }
        resizeDocks({Pdf_}, {*width > 0 ? qMin(*width, this->width() * 4 / 5) : this->width() / 2},
                    Qt::Horizontal);
    });
    connect(driver_, &TTeX::ShowInPane, Pdf_, &PdfPane::Show);
    connect(Pdf_, &PdfPane::InverseSearch, this, [this](const QString& file, int line) {
        Guarded([&] {
            if (Document* shown = ShowFile(file, TabChoice::Purpose::Navigation, line))
                shown->Editor()->setFocus();
        });
    });

    // The pane shows the PDF of the current tab's project, once it has one.
    const auto follow = [this] { PaneFollowsTab(); };
    connect(PageControl_Editor, &QTabWidget::currentChanged, this, follow);
    connect(&Documents(), &TabDocuments::FileNameChanged, this, [this, follow](Document* document) {
        if (document == CurrentDocument())
            follow();
    });

    // In the Options menu: the pane or the desktop's viewer, kept where the viewer is
    // always named, the settings file.
    QMenu* options = optionsMenu_;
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
        // Off names no viewer (the desktop's then shows PDFs) and says so in a key of
        // our own, so that the pane is not chosen again by default.
        IniFile ini(driver_->IniFileName());
        ini.WriteString(QStringLiteral("TeXSystem"), QStringLiteral("userDefinedPDFViewer"),
                        on ? PaneViewerName : QString());
        ini.WriteBool(PaneSection, PaneKey, on);
        if (!on)
            Pdf_->hide();
    });
}

void TEditor_F::PaneFollowsTab() {
    const Document* document = CurrentDocument();
    if (!Pdf_->isVisible() || !document || document->FileName().isEmpty())
        return;
    // In live preview, the live PDF at the caret.
    if (Live_ &&
        Live_->ShowPlace(*document, document->Editor()->CaretY(), document->Editor()->CaretX()))
        return;
    const QFileInfo main(document->ProjectMainFile());
    const QString pdf =
        main.absolutePath() + u'/' + main.completeBaseName() + QStringLiteral(".pdf");
    if (pdf != Pdf_->File() && QFileInfo::exists(pdf))
        Pdf_->Show(pdf, QString(), 0, 0);
}
