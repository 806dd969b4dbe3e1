#include "Editor_U.h"

#include "BuildSessions.h"
#include "CommandChannel.h"
#include "CommandLine.h"
#include "CommonDialogs.h"
#include "ConsoleDock.h"
#include "Document.h"
#include "DocumentFiles.h"
#include "EditorFont.h"
#include "EditorIcons.h"
#include "Folding.h"
#include "IniFile.h"
#include "MessageBoxes.h"
#include "PathText.h"
#include "PdfPane.h"
#include "ProcessLife.h"
#include "ProgramIdentity.h"
#include "ProjectOutline.h"
#include "RecoveryKeeper.h"
#include "RecoveryOffer.h"
#include "SearchEngines.h"
#include "SessionKeeper.h"
#include "StartTrace.h"
#include "TSynEdit.h"
#include "TSynSpellCheck.h"
#include "TTeX_U.h"
#include "TabDocuments.h"
#include "TabKeys.h"
#include "TeXCompletion.h"
#include "WindowSession.h"
#include "WordCountReport.h"

#include <Qsci/qsciprinter.h>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <stdexcept>

namespace {

const QString FrontEndCaption = CommandChannel::FrontEndCaption();
const QString ViewerCaption = CommandChannel::ViewerCaption();
// The settings of this program's own, beside the shared ones.
const QString ListOutOfStep = QStringLiteral("ERROR ON FILENAMELIST stinglist");

const char* const TemplateLines[] = {
    "\\documentclass{xvelmont}",
    "%\\setmainfont[Mapping=tex-text]{Times New Roman}",
    "%\\setsansfont[Mapping=tex-text]{Arial}",
    "%\\setkormainfont{바탕}",
    "%\\setkorsansfont{돋움}",
    "\\title{PelRavolt template}",
    "\\author{Anonymous}",
    "\\date{\\today}",
    "",
    "\\begin{document}",
    "%\\mainmatter",
    "\\maketitle",
    "\\begin{abstract}",
    " 이 글은 PelRavolt에서 작성중입니다.",
    "\\end{abstract}",
    "",
    "\\section{장}",
    "장내용",
    "  \\subsection{절}",
    "  절내용",
    "    \\subsubsection{장}",
    "    절내용",
    "",
    "%\\backmatter",
    "\\appendix",
    "\\appendixpage",
    "\\section{부록 장}",
    "\\end{document}",
};

QString withoutFirstAmpersand(QString caption) {
    const qsizetype amp = caption.indexOf(u'&');
    if (amp >= 0)
        caption.remove(amp, 1);
    return caption;
}

} // namespace

TEditor_F::TEditor_F(ProcessLife& life, const QStringList& parameters, QWidget* parent)
    : QMainWindow(parent), life_(life), fontDialogFont_(QStringLiteral("Tahoma"), 8) {
    CreateComponents();
    StartTrace::Mark("components");
    MessageBoxes::SetParentWindow(this);
    FormCreate(parameters);
}

TEditor_F::~TEditor_F() {
    // The spellers go before the editors they paint on.
    delete SpellerkoKR;
    delete SpellerenUS;
    // The driver outlives the window.
    driver_->Console = nullptr;
    driver_->HasPane = false;
    driver_->disconnect(this);
}

// --- Components --------------------------------------------------------------------

void TEditor_F::CreateComponents() {
    setObjectName(QStringLiteral("Editor_F"));
    setWindowTitle(ViewerCaption);
    setGeometry(272, 169, 696, 480);
    QFont windowFont(QStringLiteral("굴림"));
    windowFont.setPixelSize(11);
    setFont(windowFont);

    PageControl_Editor = new QTabWidget(this);
    PageControl_Editor->setObjectName(QStringLiteral("PageControl_Editor"));
    SynEditFile = new TSynEdit;
    SynEditFile->setObjectName(QStringLiteral("SynEditFile"));
    SynEditFile->MakeFirstEditor();
    documents_ = new TabDocuments(PageControl_Editor);
    documents_->Adopt(SynEditFile);
    PageControl_Editor->addTab(SynEditFile, QStringLiteral("FileName"));
    PageControl_Editor->widget(0)->setProperty("sheet", QStringLiteral("tbshFile1"));
    setCentralWidget(PageControl_Editor);
    StartTrace::Mark("tabs, first editor");
    connect(PageControl_Editor, &QTabWidget::currentChanged, this, [this] {
        if (!tabChangeFromCode_)
            PageControl_EditorChange();
    });

    CreateSearch();
    CreateMenus();
    CreateToolBar();
    StartTrace::Mark("search, menus, tool bar");
    PopupMenuOnEdit = new QMenu(this);
    PopupMenuOnEdit->setObjectName(QStringLiteral("PopupMenuOnEdit"));
    SynEditFile->SetPopupMenu(PopupMenuOnEdit, [this] { PopupMenuOnEditPopup(); });

    auto* StatusBarMain = statusBar();
    StatusBarMain->setObjectName(QStringLiteral("StatusBarMain"));
    StatusBarMain->setFixedHeight(19);
    const int widths[4] = {400, 100, 50, 50};
    for (int i = 0; i < 4; ++i) {
        statusPanels_[i] = new QLabel(StatusBarMain);
        statusPanels_[i]->setFixedWidth(widths[i]);
        StatusBarMain->addWidget(statusPanels_[i]);
    }

    Console = new ConsoleDock(this);
    addDockWidget(Qt::BottomDockWidgetArea, Console);
    sessions_ = new BuildSessions(Console, *documents_, this);
    CreateBuildResults();
    new TabKeys(this, PageControl_Editor);
    CreateOutline();

    TimerMain = new QTimer(this);
    TimerMain->setObjectName(QStringLiteral("TimerMain"));
    TimerMain->setInterval(100);
    connect(TimerMain, &QTimer::timeout, this, &TEditor_F::TimerMainTimer);
}

void TEditor_F::CreateMenus() {
    struct Item {
        const char* name;
        const char* caption;
        QKeySequence keys;
        int image;
        std::function<void()> command;
        // Where the window keeps the item it acts on itself.
        QAction** slot = nullptr;
    };
    const auto append = [this](QMenu* menu, std::initializer_list<Item> items) {
        for (const Item& item : items) {
            if (QByteArray(item.caption) == "-") {
                QAction* separator = menu->addSeparator();
                separator->setObjectName(QString::fromUtf8(item.name));
                if (item.slot)
                    *item.slot = separator;
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(item.caption));
            action->setObjectName(QString::fromUtf8(item.name));
            action->setShortcut(item.keys);
            if (item.image >= 0) {
                action->setIcon(EditorIcon(item.image));
                action->setProperty("imageIndex", item.image);
                withImage_[item.image] = action;
            }
            if (item.slot)
                *item.slot = action;
            if (item.command)
                connect(action, &QAction::triggered, this,
                        [this, command = item.command] { Guarded(command); });
            else
                action->setEnabled(false);
        }
    };
    const auto addMenu = [this, &append](const char* name, const char* caption,
                                         std::initializer_list<Item> items) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(caption));
        menu->setObjectName(QString::fromUtf8(name));
        append(menu, items);
        return menu;
    };
    const std::function<void()> none;
    QAction* beforeEucKr = nullptr; // Recent files goes above the EUC-KR commands
    // A switch kept in the settings file does its work through its toggled signal.
    const std::function<void()> setting = [] {};
    const auto build = [this](QAction* const* item) {
        return [this, item] { MenuRavoltDoClick(*item); };
    };

    QMenu* fileMenu = addMenu("pdmenuFileNew", "&File",
                              {
                                  {"menuNewFile", "New File", QKeySequence(Qt::CTRL | Qt::Key_N), 0,
                                   [this] { NewTab(); }},
                              });
    QMenu* newAs = fileMenu->addMenu(QStringLiteral("New as"));
    newAs->setObjectName(QStringLiteral("New"));
    QAction* xvelmont = newAs->addAction(QStringLiteral("xvelmont"));
    xvelmont->setObjectName(QStringLiteral("menuXvelmont"));
    connect(xvelmont, &QAction::triggered, this,
            [this] { Guarded([this] { menuXvelmontClick(); }); });
    QAction* beamer = newAs->addAction(QStringLiteral("Beamer"));
    beamer->setObjectName(QStringLiteral("menuBeamer"));
    beamer->setEnabled(false);
    newAs->addAction(QStringLiteral("New File at New Tab"))
        ->setObjectName(QStringLiteral("NewFileatNewTab1"));
    append(fileMenu,
           {
               {"N3", "-", {}, -1, none},
               {"menuOpen", "&Open", QKeySequence(Qt::CTRL | Qt::Key_O), 1,
                [this] { OpenFile(QString(), false, true); }},
               {"menuSaveUTF8", "&Save (UTF-8)", QKeySequence(Qt::CTRL | Qt::Key_S), 2,
                [this] { SaveCommand(); }},
               {"menuSaveAs", "Save &as…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), -1,
                [this] { SaveCurrentFile(true); }},
               {"MenuCloseFile", "Close File", {}, -1, [this] { CloseCurrentTab(); }},
               {"N2", "-", {}, -1, none, &beforeEucKr},
               {"menuOpenEUCKR",
                " Open (EUC-KR)",
                {},
                -1,
                [this] { OpenFile(QString(), true, true); }},
               {"menuSaveEucKR", " Save (EUC-KR)", {}, -1, [this] { SaveCurrentFile(false); }},
               {"N4", "-", {}, -1, none},
               {"MenuPrint", "&Print", QKeySequence(Qt::CTRL | Qt::Key_P), 3,
                [this] { PrintCurrentFile(); }},
               {"N1", "-", {}, -1, none},
               {"MenuExit", "e&Xit", {}, -1, [this] { close(); }},
           });
    recentMenu_ = new QMenu(QStringLiteral("Recent files"), fileMenu);
    recentMenu_->setObjectName(QStringLiteral("menuRecentFiles"));
    fileMenu->insertMenu(beforeEucKr, recentMenu_);
    addMenu(
        "Edit1", "&Edit",
        {
            {"menuCut", "Cu&t", QKeySequence(QKeySequence::Cut), -1,
             [this] { CurrentEditor()->cut(); }},
            {"menuCopy", "&Copy", {}, 4, [this] { CurrentEditor()->copy(); }},
            {"menuPaste", "&Paste", {}, 5, [this] { CurrentEditor()->paste(); }},
            {"menuSelectAll", "Select &all", QKeySequence(QKeySequence::SelectAll), -1,
             [this] { CurrentEditor()->selectAll(); }},
            {"menuToggleComment", "Comment / uncomment lines",
             QKeySequence(Qt::CTRL | Qt::Key_Slash), -1,
             [this] { CurrentEditor()->ToggleComment(); }},
            {"menuUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), 6,
             [this] { CurrentEditor()->undo(); }},
            {"menuRedo", "Redo", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z), 7,
             [this] { CurrentEditor()->redo(); }},
            {"N6", "-", {}, -1, none},
            {"menFind", "&Find", QKeySequence(Qt::CTRL | Qt::Key_F), 8,
             [this] { menFindClick(items_.find); }, &items_.find},
            {"menSearchAgain", "&Search again", QKeySequence(Qt::Key_F3), -1,
             [this] { menFindClick(items_.searchAgain); }, &items_.searchAgain},
            {"menSearchandRepalce", "&Replace", QKeySequence(Qt::CTRL | Qt::Key_R), 9,
             [this] { menSearchandRepalceClick(); }},
            {"menuGoToLine", "&Go to line...", QKeySequence(Qt::CTRL | Qt::Key_G), -1,
             [this] { menuGoToLineClick(); }, &items_.goToLine},
            {"N7", "-", {}, -1, none},
            {"menRegex", "Regular expression", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F), -1,
             [this] { menRegexClick(); }},
            {"N10", "-", {}, -1, none},
            {"menuFoldHere", "Fold here", QKeySequence(QStringLiteral("Ctrl+Shift+[")), -1,
             [this] { Folding::AtCaret(*CurrentEditor(), true); }},
            {"menuUnfoldHere", "Unfold here", QKeySequence(QStringLiteral("Ctrl+Shift+]")), -1,
             [this] { Folding::AtCaret(*CurrentEditor(), false); }},
            {"menuFoldLevel1", "Fold to chapters", QKeySequence(QStringLiteral("Ctrl+Alt+1")), -1,
             [this] { Folding::ToLevel(*CurrentEditor(), 2); }},
            {"menuFoldSections", "Fold all sections", QKeySequence(QStringLiteral("Ctrl+Alt+2")),
             -1, [this] { Folding::AllSections(*CurrentEditor()); }},
            {"menuFoldLevel3", "Fold to subsections", QKeySequence(QStringLiteral("Ctrl+Alt+3")),
             -1, [this] { Folding::ToLevel(*CurrentEditor(), 4); }},
            {"menuFoldLevel4", "Fold to subsubsections", QKeySequence(QStringLiteral("Ctrl+Alt+4")),
             -1, [this] { Folding::ToLevel(*CurrentEditor(), 5); }},
            {"menuUnfoldAll", "Unfold all", QKeySequence(QStringLiteral("Ctrl+Shift+0")), -1,
             [this] { Folding::UnfoldAll(*CurrentEditor()); }},
            {"N11", "-", {}, -1, none},
            {"menuWordCount", "&Word count", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W), -1,
             [this] { WordCountReport::Show(*CurrentEditor(), *Project_, Documents()); }},
        });
    optionsMenu_ = addMenu(
        "Options1", "&Options",
        {
            {"MenuSpellerkoKR",
             "Speller ko_KR",
             {},
             -1,
             [this] { MenuSpeller(items_.spellerKo); },
             &items_.spellerKo},
            {"MenuSpellerenUS",
             "Speller en_US",
             {},
             -1,
             [this] { MenuSpeller(items_.spellerEn); },
             &items_.spellerEn},
            {"N8", "-", {}, -1, none},
            {"menuFont", "&Font", {}, -1, [this] { menuFontClick(); }},
            {"N9", "-", {}, -1, none},
            {"menuOpenInNewTabs", "Open files in new tabs", {}, -1, setting, &items_.openInNewTabs},
            {"menuSaveBeforeBuild",
             "Save before building",
             {},
             -1,
             setting,
             &items_.saveBeforeBuild},
            {"menuSaveWithoutAsking",
             "Save without asking for a name",
             {},
             -1,
             setting,
             &items_.saveWithoutAsking},
            {"N12", "-", {}, -1, none},
            {"menuPreferences", "&Preferences…", QKeySequence(Qt::CTRL | Qt::Key_Comma), -1,
             [this] { menuPreferencesClick(); }},
        });
    for (QAction* checkable : {items_.spellerKo, items_.spellerEn, items_.openInNewTabs,
                               items_.saveBeforeBuild, items_.saveWithoutAsking})
        checkable->setCheckable(true);
    addMenu("View1", "Ravolt",
            {
                {"MenuRavoltQuickView", "&Quick view", QKeySequence(Qt::Key_F5), 10,
                 build(&items_.quickView), &items_.quickView},
                {"MenuRavoltCompileOnce", "Compile Once", QKeySequence(Qt::Key_F6), 11,
                 build(&items_.compileOnce), &items_.compileOnce},
                {"MenuRavoltViewPDF", "view PDF", QKeySequence(Qt::Key_F7), 12,
                 build(&items_.viewPdf), &items_.viewPdf},
                {"menuRavoltFin", "Finalize", QKeySequence(Qt::Key_F8), 13, build(&items_.finalize),
                 &items_.finalize},
                {"N5", "-", {}, -1, none},
                {"MenuRavoltFontcache", "font caching", {}, -1, none},
            });
    addMenu("Help1", "&Help",
            {
                {"menuAbout", "About", {}, -1, [this] { menuAboutClick(); }},
            });
}

void TEditor_F::CreateToolBar() {
    ToolBarMain = addToolBar(QStringLiteral("ToolBarMain"));
    ToolBarMain->setObjectName(QStringLiteral("ToolBarMain"));
    ToolBarMain->setMovable(false);
    ToolBarMain->setFixedHeight(34);
    ToolBarMain->setIconSize(QSize(22, 22));
    ToolBarMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Each button is the menu item with its image (New File 0 ... Finalize 13).
    struct Button {
        const char* name;
        int image; // -1: a separator this wide
        int separatorWidth;
    };
    const Button buttons[] = {
        {"ToolButton1", 0, 0},    {"ToolButton2", 1, 0},   {"ToolButton3", 2, 0},
        {"ToolButton4", 3, 0},    {"ToolButton5", -1, 13}, {"ToolButton6", 4, 0},
        {"ToolButton7", 5, 0},    {"ToolButton8", 6, 0},   {"ToolButton9", 7, 0},
        {"ToolButton11", -1, 12}, {"ToolButton10", 8, 0},  {"ToolButton12", 9, 0},
        {"ToolButton17", -1, 14}, {"ToolButton13", 10, 0}, {"ToolButton14", 11, 0},
        {"ToolButton15", 12, 0},  {"ToolButton16", 13, 0},
    };
    for (const Button& b : buttons) {
        if (b.image < 0) {
            QAction* separator = ToolBarMain->addSeparator();
            separator->setObjectName(QString::fromUtf8(b.name));
            ToolBarMain->widgetForAction(separator)->setFixedWidth(b.separatorWidth);
            continue;
        }
        QAction* action = withImage_[b.image];
        ToolBarMain->addAction(action);
        QWidget* button = ToolBarMain->widgetForAction(action);
        button->setObjectName(QString::fromUtf8(b.name));
        button->setFixedSize(32, 30);
        static_cast<QToolButton*>(button)->setAutoRaise(true);
    }
}

// --- Creation ----------------------------------------------------------------------

void TEditor_F::FormCreate(const QStringList& parameters) {
    driver_ = GuardObject(new TTeX, life_.DriverGuard);
    life_.Driver = driver_;
    driver_->Console = Console;
    connect(driver_, &TTeX::BringToFront, this, [this] {
        raise();
        activateWindow();
    });
    BindOptions();
    StartPdfPane();
    StartTrace::Mark("driver, PDF pane");
    files_ = std::make_unique<DocumentFiles>(this, [this](Document& document, const QString& name) {
        if (&document == CurrentDocument())
            SetTabFileName(name);
        else if (document.FileName() != name)
            document.SetFileName(name);
    });
    // Before any file is opened: the first file too is watched and remembered.
    StartDiskWatch();
    StartRecentFiles();

    if (life_.FrontEndMode()) {
        setWindowTitle(FrontEndCaption);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        setGeometry(0, 0, screen.width(), screen.height() - 50);
        // A second start hands over before it builds a window (main); a window made
        // for one anyway stays idle.
        if (!life_.FirstInstance())
            return;
        // A first file that cannot be read is said, and the window is still made
        // whole: status bar, speller items, font and hints.
        StartTrace::Mark("disk watch, recent files");
        try {
            FirstInstanceStart(parameters);
        } catch (const std::exception& e) {
            MessageBoxes::Error(QString::fromUtf8(e.what()));
        }
    }

    StartTrace::Mark("first file");
    EnableSpellerItems();
    StartKeptSpellers();
    ActivateTab(startTab_);
    if (startTab_ != 0)
        PageControl_EditorChange(); // the spellers and the menu go with the tab shown
    Guarded([this] { ApplyEditorFont(); });
    if (reopenPane_) {
        Pdf_->show();
        PaneFollowsTab();
    }
    SetToolbarHints();
    StartTrace::Mark("speller items, font, hints");
    recovery_ = new RecoveryKeeper(Documents(), this);
    StartLivePreview();
    Project_->Schedule();
    TimerMain->start();
    StartTrace::Mark("recovery, live preview, outline, timer");
    if (life_.FrontEndMode() && life_.FirstInstance())
        session_ = new SessionKeeper(*this, driver_->IniFileName(), this);
    RecoveryOffer::OfferLeftTexts(*this, *recovery_);
    RecoveryOffer::OfferKeptCopies(*this);
    StartTrace::Mark("recovery offers");
}

void TEditor_F::FirstInstanceStart(const QStringList& parameters) {
    if (!ProgramIdentity::PathContains(life_.ExecutablePath(), QStringLiteral("TEXLIVE"))) {
        MessageBoxes::Information(
            QStringLiteral("PelRavolt는 Ravolt의 축소형이므로\r\n"
                           "설치경로상에 TeXLive가 들어가 있어야 정상적으로 동작합니다."));
    }
    const CommandLine::FirstStart plan =
        CommandLine::PlanFirstStart(parameters, QDir::currentPath());
    OpenFile(plan.fileName, false, false);
    // A start without a file brings the last session's tabs back.
    if (plan.fileName.isEmpty()) {
        QStringList gone;
        startTab_ =
            WindowSession::Restore(*this, WindowSession::Read(driver_->IniFileName()), gone);
        // The pane comes back when it was open at the session's end.
        reopenPane_ = !FileNameList().isEmpty() && !FileNameList().first().isEmpty() &&
                      PdfPane::KeptWidth(driver_->IniFileName()) > 0;
        if (!gone.isEmpty())
            statusBar()->showMessage(QStringLiteral("Gone since the last session: %1")
                                         .arg(gone.join(QStringLiteral(", "))),
                                     15000);
    }
    for (const CommandLine::Message& caret : plan.caret) {
        const int value = CommandLine::ReadInteger(caret.text);
        if (caret.code == CommandLine::CaretColumnCode)
            CurrentEditor()->SetCaretX(value);
        else
            CurrentEditor()->SetCaretY(value);
    }
}

void TEditor_F::EnableSpellerItems() {
    const QString folder = driver_->DictionaryFolder();
    for (const auto& [action, dictionary] :
         {std::pair{items_.spellerKo, "/ko.dic"}, std::pair{items_.spellerEn, "/en_US.dic"}}) {
        action->setEnabled(FileExists(folder + QString::fromUtf8(dictionary)));
        // Without its dictionary a speller is shown off; the kept choice stays for a
        // start that has it.
        if (!action->isEnabled()) {
            const QSignalBlocker quiet(action);
            action->setChecked(false);
        }
    }
}

void TEditor_F::ApplyEditorFont() {
    const IniFile ini(driver_->IniFileName());
    const QString name =
        ini.ReadString(QStringLiteral("Ravolt"), QStringLiteral("EditorFontName"), QString());
    const int size = ini.ReadInteger(QStringLiteral("Ravolt"), QStringLiteral("EditorFontSize"), 0);
    const QFont font = EditorFont::Choose(name.isEmpty() ? QStringLiteral("gulimche") : name,
                                          size > 0 ? size : 11);
    // Every tab there is (a session's are restored by now) and the first editor, which
    // new tabs copy.
    SynEditFile->SetEditorFont(font);
    for (const Document* document : Documents().All())
        document->Editor()->SetEditorFont(font);
    EditorFont::ShowBackslashesInTeXText(font.family());
}

void TEditor_F::SetToolbarHints() {
    for (QAction* action : ToolBarMain->actions()) {
        if (action->isSeparator())
            continue;
        ToolBarMain->widgetForAction(action)->setToolTip(withoutFirstAmpersand(action->text()));
    }
}

void TEditor_F::Guarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        MessageBoxes::Error(QString::fromUtf8(e.what()));
    }
}

// --- Tabs --------------------------------------------------------------------------

TSynEdit* TEditor_F::CurrentEditor() const {
    return qobject_cast<TSynEdit*>(PageControl_Editor->currentWidget());
}

Document* TEditor_F::CurrentDocument() const {
    return documents_->Current();
}

QString TEditor_F::CurrentFileName() const {
    return documents_->InStep() ? CurrentDocument()->FileName() : ListOutOfStep;
}

QStringList TEditor_F::FileNameList() const {
    return documents_->FileNames();
}

void TEditor_F::SetTabFileName(const QString& Name) {
    // A tab without a record takes an empty one, as the record of a tab made before
    // the first file was opened.
    for (Document* document : documents_->All())
        if (!document->Named())
            document->SetFileName(QString());
    CurrentDocument()->SetFileName(Name);
    PageControl_Editor->setTabText(PageControl_Editor->currentIndex(),
                                   Name.isEmpty() ? QString() : QFileInfo(Name).fileName());
}

void TEditor_F::ActivateTab(int index) {
    tabChangeFromCode_ = true;
    PageControl_Editor->setCurrentIndex(index);
    tabChangeFromCode_ = false;
}

void TEditor_F::NewTab() {
    auto* editor = new TSynEdit;
    editor->CopySettingsFrom(*SynEditFile);
    documents_->Adopt(editor);
    Completion_->Attach(editor);
    tabChangeFromCode_ = true;
    PageControl_Editor->setCurrentIndex(PageControl_Editor->addTab(editor, QString()));
    tabChangeFromCode_ = false;
    CurrentDocument()->SetFileName(QString());
    PageControl_EditorChange();
}

void TEditor_F::CloseCurrentTab() {
    const int index = PageControl_Editor->currentIndex();
    if (index == 0) {
        MessageBoxes::Information(QStringLiteral("Cannot close 1st tabsheet"));
        return;
    }
    if (!MaybeSaveCurrent())
        return;
    QWidget* editor = PageControl_Editor->widget(index);
    const int next = index + 1 < PageControl_Editor->count() ? index : 0;
    tabChangeFromCode_ = true;
    PageControl_Editor->removeTab(index);
    PageControl_Editor->setCurrentIndex(next);
    tabChangeFromCode_ = false;
    delete editor;
}

void TEditor_F::PageControl_EditorChange() {
    for (TSynSpellCheck* speller : {SpellerenUS, SpellerkoKR})
        if (speller)
            speller->SetEditor(CurrentEditor());
    CurrentEditor()->SetPopupMenu(PopupMenuOnEdit, [this] { PopupMenuOnEditPopup(); });
    CheckFileOnDisk();
}

bool TEditor_F::SaveBeforeBuild() const {
    return items_.saveBeforeBuild->isChecked();
}

bool TEditor_F::SaveWithoutAsking() const {
    return items_.saveWithoutAsking->isChecked();
}

bool TEditor_F::MaybeSaveCurrent() {
    TSynEdit* editor = CurrentEditor();
    if (!editor || !editor->Modified())
        return true;
    const QString name = CurrentFileName();
    const QString shown = name.isEmpty() || name == ListOutOfStep ? QStringLiteral("This text")
                                                                  : QFileInfo(name).fileName();
    switch (CommonDialogs::AskSaveChanges(
        this, shown + QStringLiteral(" has unsaved changes. Save them?"))) {
    case CommonDialogs::SaveAnswer::Save:
        return SaveCurrentFile(true);
    case CommonDialogs::SaveAnswer::Discard:
        return true;
    case CommonDialogs::SaveAnswer::Cancel:
        return false;
    }
    return false;
}

// --- Commands ----------------------------------------------------------------------

void TEditor_F::menuXvelmontClick() {
    if (!MaybeSaveCurrent())
        return;
    TSynEdit* editor = CurrentEditor();
    CurrentDocument()->Clear();
    editor->SetModified(true);
    QStringList lines;
    for (const char* line : TemplateLines)
        lines << QString::fromUtf8(line);
    const QByteArray text = lines.join(u'\n').toUtf8();
    editor->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, text.size(), text.constData());
}

void TEditor_F::PrintCurrentFile() {
    TSynEdit* editor = CurrentEditor();
    QsciPrinter printer(QPrinter::HighResolution);
    if (!CommonDialogs::GetPrinter(this, printer, editor->HasSelection()))
        return;
    printer.setPageMargins(QMarginsF(25, 25, 15, 25), QPageLayout::Millimeter);
    printer.setColorMode(QPrinter::Color);
    printer.setMagnification(-1); // one point smaller than the editor's font
    printer.setWrapMode(QsciScintilla::WrapWord);
    int from = -1;
    int to = -1;
    if (static_cast<QPrinter&>(printer).printRange() == QPrinter::Selection &&
        editor->HasSelection()) {
        int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
        editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        from = lineFrom;
        to = lineTo;
    }
    printer.printRange(editor, from, to);
}

void TEditor_F::menuFontClick() {
    if (!CommonDialogs::GetFont(this, fontDialogFont_))
        return;
    CurrentEditor()->SetEditorFont(fontDialogFont_);
}

QString TEditor_F::AboutText() const {
    return QStringLiteral(
        "PelRavolt for Corvex\n"
        "A LaTeX editor and XeLaTeX front end for the Corvane distribution.\n\n"
        "Written by the PelRavolt developers; free software under the GNU General Public "
        "License, version 3.\n"
        "Released: 0.1 on 15 December 2026.\n\n"
        "With thanks to the makers of the components it is built from:\n"
        "  Qt 6, the application framework and Unicode controls (GNU LGPL 3),\n"
        "  QScintilla, the editor component (GNU GPL 3),\n"
        "  Hunspell, the spell-checking library (MPL 1.1 / GPL 2 / LGPL 2.1),\n"
        "  the Tango icon set of the tool bar (public domain),\n"
        "  and TeX Live with XeLaTeX and latexmk, which do the typesetting.");
}

void TEditor_F::menuAboutClick() {
    MessageBoxes::Information(AboutText());
}

// --- Window events -----------------------------------------------------------------

void TEditor_F::TimerMainTimer() {
    if (recovery_)
        recovery_->Tick();
    try {
        if (PageControl_Editor->count() > 0) {
            TSynEdit* editor = CurrentEditor();
            QString name = CurrentFileName();
            if (editor->Modified())
                name += QStringLiteral(" modified");
            statusPanels_[0]->setText(name);
            statusPanels_[1]->setText(QStringLiteral("C:%1 L:%2 %3 Lines")
                                          .arg(editor->CaretX())
                                          .arg(editor->CaretY())
                                          .arg(editor->LineCount()));
            const QFont font = editor->EditorFont();
            statusPanels_[2]->setText(font.family() + QStringLiteral(" %1").arg(font.pointSize()));
        }
        statusPanels_[3]->setText(QString());
        ShowSpellerStatus(SpellerkoKR);
        ShowSpellerStatus(SpellerenUS);
    } catch (...) {
        // The next tick starts afresh.
    }
}

void TEditor_F::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && CurrentEditor()) {
        CurrentEditor()->setFocus();
        CheckFileOnDisk();
    }
}

void TEditor_F::closeEvent(QCloseEvent* event) {
    // Every tab with unsaved text is asked about first; Cancel keeps the window.
    for (int i = 0; i < PageControl_Editor->count(); ++i) {
        auto* editor = qobject_cast<TSynEdit*>(PageControl_Editor->widget(i));
        if (!editor || !editor->Modified())
            continue;
        ActivateTab(i);
        if (!MaybeSaveCurrent()) {
            event->ignore();
            return;
        }
    }
    TimerMain->stop();
    if (session_)
        session_->WriteNow();
    if (life_.FrontEndMode() && life_.FirstInstance())
        Pdf_->KeepChoices(driver_->IniFileName());
    QMainWindow::closeEvent(event);
}
