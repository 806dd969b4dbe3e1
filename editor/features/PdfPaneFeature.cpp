#include "PdfPaneFeature.h"
#include "Settings.h"

#include "Document.h"
#include "FrameCommands.h"
#include "IniFile.h"
#include "LivePreview.h"
#include "PdfPane.h"
#include "TSynEdit.h"
#include "TTeX_U.h"
#include "TabDocuments.h"
#include "ToolCommands.h"
#include "WindowFrame.h"

#include <QAction>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>

#include <memory>

PdfPaneFeature::PdfPaneFeature(WindowFrame& frame) : QObject(&frame.Window()), frame_(frame) {
    QMainWindow& window = frame.Window();
    TTeX& driver = frame.Driver();
    pane_ = new PdfPane(&window);
    frame.AddDock(pane_, Qt::RightDockWidgetArea);
    // The pane runs the window's full height: the console and the build results open
    // below the text, never over or under the page the reader sized.
    window.setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    window.setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    pane_->hide();
    // Shows or hides the pane from the tool bar.
    auto* toggle = new QAction(QStringLiteral("PDF"), this);
    toggle->setObjectName(QStringLiteral("menuPdfPaneShown"));
    toggle->setCheckable(true);
    connect(toggle, &QAction::triggered, pane_, &QWidget::setVisible);
    connect(pane_, &QDockWidget::visibilityChanged, toggle,
            [this, toggle] { toggle->setChecked(pane_->isVisible()); });
    frame.Menus().AddToolButton(toggle, "ToolButtonPdfPane");
    driver.HasPane = true;
    pane_->ReadChoices(frame.Settings());
    // Each time the pane opens (a build, live preview, the tool bar), as wide as the
    // reader left it, else half of the window: a page readable beside the text.
    auto width = std::make_shared<int>(PdfPane::KeptWidth(frame.Settings()));
    connect(pane_, &QDockWidget::visibilityChanged, this, [this, width, &window](bool visible) {
        if (!visible) {
            *width = pane_->width();
            return;
        }
        window.resizeDocks({pane_},
                           {*width > 0 ? qMin(*width, window.width() * 4 / 5) : window.width() / 2},
                           Qt::Horizontal);
    });
    connect(&driver, &TTeX::ShowInPane, pane_, &PdfPane::Show);
    connect(pane_, &PdfPane::InverseSearch, this,
            [this](const QString& file, int line) { frame_.ShowAndFocus(file, line); });

    // The pane shows the PDF of the current tab's project, once it has one.
    frame.WhenTabShown(this, [this] { FollowTab(); });
    connect(&frame.Documents(), &TabDocuments::FileNameChanged, this, [this](Document* document) {
        if (document == frame_.CurrentDocument())
            FollowTab();
    });

    // In the Options menu: the pane or the desktop's viewer, kept where the viewer is
    // always named, the settings file.
    using Menu = WindowFrame::MenuName;
    frame.Menus().AddSeparator(Menu::Options, "N14");
    QAction* item = frame.Menus().AddCommand(Menu::Options, "menuPdfPane",
                                             QStringLiteral("PDF beside the text"), {}, -1, {});
    item->setCheckable(true);
    const auto refresh = [this, item] {
        TTeXSystem system;
        Guarded([&] { frame_.Driver().ReadTeXSystem(system); });
        item->setChecked(frame_.Driver().PaneIsViewer(system));
    };
    frame.Menus().WhenShows(Menu::Options, this, refresh);
    // Whether the pane stands in for the desktop's viewer is known when the desktop has
    // answered (asked off the window's thread at the first look).
    connect(&driver.Answers(), &DesktopAnswers::Answered, this, refresh);
    connect(item, &QAction::triggered, this, [this](bool on) {
        // Off names no viewer (the desktop's then shows PDFs) and says so in a key of
        // our own, so that the pane is not chosen again by default.
        const ::Settings& settings = frame_.Settings();
        settings.SetText(SettingKeys::UserPdfViewer, on ? PaneViewerName : QString());
        settings.SetSwitch(SettingKeys::PdfPane, on);
        if (!on)
            pane_->hide();
    });
}

PdfPaneFeature::~PdfPaneFeature() {
    // The driver outlives the window.
    frame_.Driver().HasPane = false;
}

void PdfPaneFeature::FollowTab() {
    const Document* document = frame_.CurrentDocument();
    if (!pane_->isVisible() || !document || document->FileName().isEmpty())
        return;
    // In live preview, the live PDF at the caret.
    if (live_ &&
        live_->ShowPlace(*document, document->Editor()->CaretY(), document->Editor()->CaretX()))
        return;
    const QFileInfo main(document->ProjectMainFile());
    const QString pdf =
        main.absolutePath() + u'/' + main.completeBaseName() + QStringLiteral(".pdf");
    if (pdf != pane_->File() && QFileInfo::exists(pdf))
        pane_->Show(pdf, QString(), 0, 0);
}

void PdfPaneFeature::Reopen() {
    pane_->show();
    FollowTab();
}

void PdfPaneFeature::KeepChoices() const {
    pane_->KeepChoices(frame_.Settings());
}
