/*
 * Builds the editor's main window, fills it at start-up and runs the commands and events that
 * belong to the window itself. The constructor first makes the driver, tabs, menus, status bar and
 * features in CreateComponents, then FormCreate opens or restores files and switches on disk
 * watching, recovery, session keeping and the status timer. That order matters, because the
 * features are handed menus, switches and file objects that must already exist. Afterwards control
 * comes from menu lambdas, tab changes, activation and a 100 ms timer, which look up the current
 * document when they run. Closing asks about unsaved text before anything is stopped or written.
 */
#include "Editor_U.h"

#include "About.h"
#include "BuildFeature.h"
#include "CommandChannel.h"
#include "CommandLine.h"
#include "CommonDialogs.h"
#include "ConsoleDock.h"
#include "DiskWatch.h"
#include "Document.h"
#include "DocumentFiles.h"
#include "EditorFont.h"
#include "EditorIcons.h"
#include "EditorPrinting.h"
#include "FindCommands.h"
#include "FoldingCommands.h"
#include "FrameCommands.h"
#include "IniFile.h"
#include "MessageBoxes.h"
#include "OptionItems.h"
#include "PathText.h"
#include "PdfBeside.h"
#include "Preferences.h"
#include "PreferencesDialog.h"
#include "ProcessLife.h"
#include "ProgramIdentity.h"
#include "ProjectFeature.h"
#include "ProjectOutline.h"
#include "RecentFiles.h"
#include "RecoveryKeeper.h"
#include "RecoveryOffer.h"
#include "SessionKeeper.h"
#include "SpellingFeature.h"
#include "StartTrace.h"
#include "TSynEdit.h"
#include "TTeX_U.h"
#include "TabDocuments.h"
#include "TabKeys.h"
#include "WindowSession.h"
#include "WindowSnapper.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <stdexcept>

namespace {

// Both strings are filled before main runs. The window starts under the viewer's caption, and
// FormCreate replaces it with the front end's in front-end mode.
const QString FrontEndCaption = CommandChannel::FrontEndCaption();
const QString ViewerCaption = CommandChannel::ViewerCaption();

// menuXvelmontClick joins these with line feeds, so there is none after the last line. The strings
// are read back with fromUtf8, so the Korean text must reach the program as UTF-8 bytes.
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

} // namespace

// CreateComponents must finish before FormCreate, which uses the menus, the tabs and the features
// without checking them for null. Tahoma 8 is only the font kept for the Font command, while the
// editors get theirs in ApplyEditorFont.
TEditor_F::TEditor_F(ProcessLife& life, const QStringList& parameters, QWidget* parent)
    : QMainWindow(parent), life_(life), fontDialogFont_(QStringLiteral("Tahoma"), 8) {
    CreateComponents();
    StartTrace::Mark("components");
    MessageBoxes::SetParentWindow(this);
    FormCreate(parameters);
}

// Members such as menus_ and files_ are destroyed after this body, and the child widgets later
// still, in the base classes. Whatever must go before them has to be done here by hand.
TEditor_F::~TEditor_F() {
    // The spellers go before the editors they paint on.
    delete spelling_;
    // The driver outlives the window.
    driver_->Console = nullptr;
    // Without this a BringToFront from the driver could still run its lambda while the window is
    // partly destroyed.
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
    // The driver is made first because OptionItems takes its settings on the next line. It gets no
    // parent here, so deleting the window does not delete it.
    driver_ = GuardObject(new TTeX, life_.DriverGuard);
    options_ = new OptionItems(driver_->Settings(), this);

    PageControl_Editor = new QTabWidget(this);
    PageControl_Editor->setObjectName(QStringLiteral("PageControl_Editor"));
    // Made without a parent; addTab below hands it to the tab widget. The pointer is kept for
    // good, as the features are built on this editor and ApplyEditorFont sets its font apart from
    // the loop over the documents.
    SynEditFile = new TSynEdit;
    SynEditFile->setObjectName(QStringLiteral("SynEditFile"));
    SynEditFile->MakeFirstEditor();
    documents_ = new TabDocuments(PageControl_Editor);
    documents_->Adopt(SynEditFile);
    PageControl_Editor->addTab(SynEditFile, QStringLiteral("FileName"));
    PageControl_Editor->widget(0)->setProperty("sheet", QStringLiteral("tbshFile1"));
    setCentralWidget(PageControl_Editor);
    StartTrace::Mark("tabs, first editor");
    // Connected only after the first addTab, which itself emits currentChanged. Connected earlier,
    // the handler would call spelling_ before it exists. While tabChangeFromCode_ is set, a switch
    // of tab does not run the handler.
    connect(PageControl_Editor, &QTabWidget::currentChanged, this, [this] {
        if (!tabChangeFromCode_)
            PageControl_EditorChange();
    });
    // A tab shows its document's file name, and where tabs share a name, the end of
    // the folder that tells them apart.
    const auto titleTabs = [this](const Document* changed) {
        // All names are gathered, not just the changed one, because one new name can make another
        // tab's title ambiguous or clear again.
        const QList<Document*> all = documents_->All();
        QStringList files;
        for (const Document* document : all)
            files << document->FileName();
        const QStringList titles = TabTitles(files);
        // A document without a file name keeps the title it has, such as the first tab's
        // "FileName", unless it is the one that changed. After a close, changed is null and
        // matches no document, so just the named tabs are retitled. The tab is looked up with
        // IndexOf, so i serves only the three parallel lists.
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all[i] == changed || !files[i].isEmpty())
                PageControl_Editor->setTabText(documents_->IndexOf(all[i]), titles[i]);
    };
    connect(documents_, &TabDocuments::FileNameChanged, this, titleTabs);
    // Told once the tab is gone: the other tabs' titles may be shorter now.
    connect(
        documents_, &TabDocuments::Closed, this, [titleTabs] { titleTabs(nullptr); },
        Qt::QueuedConnection);
    // Must exist before BuildFeature is made below, which is given a reference to it.
    files_ = std::make_unique<DocumentFiles>(this, *documents_);

    // Has to come before the search commands and the features: Menus() dereferences menus_, which
    // is null until CreateMenus has run, and the switches in switches_ are filled there too.
    CreateMenus();
    find_ = new FindCommands(*this, *SynEditFile);
    StartTrace::Mark("menus, search");

    auto* StatusBarMain = statusBar();
    StatusBarMain->setObjectName(QStringLiteral("StatusBarMain"));
    StatusBarMain->setFixedHeight(19);
    // In pixels, for the file name, the caret position, the font and a last panel that the timer
    // clears. Together they take 600 of the window's first 696 pixels.
    const int widths[4] = {400, 100, 50, 50};
    for (int i = 0; i < 4; ++i) {
        statusPanels_[i] = new QLabel(StatusBarMain);
        statusPanels_[i]->setFixedWidth(widths[i]);
        StatusBarMain->addWidget(statusPanels_[i]);
    }

    // The features add their items to the menus and their docks to the window.
    spelling_ = new SpellingFeature(*this, *SynEditFile);
    AddFoldingCommands(*this);
    project_ = new ProjectFeature(*this, *SynEditFile);
    // Dereferences switches_.saveBeforeBuild, project_ and files_, so the menus, the project
    // feature and DocumentFiles must all be there by now.
    builds_ = new BuildFeature(*this, *switches_.saveBeforeBuild, project_->Project(), *files_);
    // The buttons are the menus' items with images, the features' among them.
    menus_->MakeToolBar();
    new TabKeys(this, PageControl_Editor);
    new WindowSnapper(this);

    TimerMain = new QTimer(this);
    TimerMain->setObjectName(QStringLiteral("TimerMain"));
    // Ten ticks a second. The timer is only set up here; FormCreate starts it near its end, so no
    // tick meets a half-made window, and a front-end window that is not the first instance never
    // starts it.
    TimerMain->setInterval(100);
    connect(TimerMain, &QTimer::timeout, this, &TEditor_F::TimerMainTimer);
}

namespace {

// The menus' shortcuts, unbound in editor's own key table.
void yieldMenuKeys(const QMenuBar& menus, TSynEdit& editor) {
    // The editing keys (undo, redo, cut, copy, paste, select all) the editor does
    // itself, as its menu items would, also where the window is not the active one.
    QList<QKeySequence> own;
    for (const auto key : {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut,
                           QKeySequence::Copy, QKeySequence::Paste, QKeySequence::SelectAll})
        own += QKeySequence::keyBindings(key);
    // Walks the menus level by level: each action is taken from the front, and a submenu's actions
    // join the end of the list, so nested items such as those of "New as" are reached too. Ctrl+S,
    // for instance, is collected, while a key in own stays with the editor.
    QList<QKeySequence> keys;
    QList<QAction*> actions = menus.actions();
    while (!actions.isEmpty()) {
        QAction* action = actions.takeFirst();
        if (QMenu* menu = action->menu())
            actions += menu->actions();
        for (const QKeySequence& key : action->shortcuts())
            if (!own.contains(key))
                keys += key;
    }
    editor.YieldKeys(keys);
}

} // namespace

// Builds the window's own items from tables of rows; the features add theirs later through
// Menus(). The commands fetch the current editor or document when chosen, so they act on the tab
// shown at that moment and not on the one shown when the menu was made.
void TEditor_F::CreateMenus() {
    menus_ = std::make_unique<FrameMenus>(*this, &EditorIcon);
    // One row of a menu table. A caption of "-" makes a separator, and a row with an empty command
    // becomes a disabled item.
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
                // Separators can fill a slot as well: N2 does, so that the Recent files menu can
                // be put above it.
                if (item.slot)
                    *item.slot = separator;
                continue;
            }
            QAction* action = menus_->AddCommand(menu, item.name, QString::fromUtf8(item.caption),
                                                 item.keys, item.image, item.command);
            // An item the window does not do yet.
            if (!item.command)
                action->setEnabled(false);
            if (item.slot)
                *item.slot = action;
        }
    };
    const auto addMenu = [this, &append](MenuName which, const char* name, const char* caption,
                                         std::initializer_list<Item> items) {
        QMenu* menu = menus_->AddMenu(which, name, QString::fromUtf8(caption));
        append(menu, items);
        return menu;
    };
    // An empty function tests false, which makes append disable an item. The do-nothing lambda
    // called setting below counts as a command, so the switches stay enabled.
    const std::function<void()> none;
    QAction* beforeEucKr = nullptr; // Recent files goes above the EUC-KR commands
    // A switch kept in the settings file does its work through its toggled signal.
    const std::function<void()> setting = [] {};

    // The File menu is filled in two steps, because the "New as" submenu has to land between New
    // File and the remaining items.
    QMenu* fileMenu = addMenu(MenuName::File, "pdmenuFileNew", "&File",
                              {
                                  {"menuNewFile", "New File", QKeySequence(Qt::CTRL | Qt::Key_N), 0,
                                   [this] { NewTab(); }},
                              });
    QMenu* newAs = fileMenu->addMenu(QStringLiteral("New as"));
    newAs->setObjectName(QStringLiteral("New"));
    AddCommand(newAs, "menuXvelmont", QStringLiteral("xvelmont"), {},
               [this] { menuXvelmontClick(); });
    // This item does not go through append, so it is disabled by hand.
    AddCommand(newAs, "menuBeamer", QStringLiteral("Beamer"), {}, none)->setEnabled(false);
    newAs->addAction(QStringLiteral("New File at New Tab"))
        ->setObjectName(QStringLiteral("NewFileatNewTab1"));
    append(fileMenu,
           {
               {"N3", "-", {}, -1, none},
               {"menuOpen", "&Open", QKeySequence(Qt::CTRL | Qt::Key_O), 1,
                [this] { OpenFile(QString(), false, true); }},
               {"menuSaveUTF8", "&Save (UTF-8)", QKeySequence(Qt::CTRL | Qt::Key_S), 2,
                [this] {
                    // With "Save without asking for a name", a named file in its own form.
                    Document* document = CurrentDocument();
                    if (switches_.saveWithoutAsking->isChecked() && document->HasFileName())
                        files_->SaveInItsEncoding(*document);
                    else
                        SaveCurrentFile(true);
                }},
               {"menuSaveAs", "Save &as…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), -1,
                [this] { SaveCurrentFile(true); }},
               {"MenuCloseFile", "Close File", QKeySequence(Qt::CTRL | Qt::Key_W), -1,
                [this] { CloseCurrentTab(); }},
               {"N2", "-", {}, -1, none, &beforeEucKr},
               {"menuOpenEUCKR",
                " Open (EUC-KR)",
                {},
                -1,
                [this] { OpenFile(QString(), true, true); }},
               {"menuSaveEucKR", " Save (EUC-KR)", {}, -1, [this] { SaveCurrentFile(false); }},
               {"N4", "-", {}, -1, none},
               {"MenuPrint", "&Print", QKeySequence(Qt::CTRL | Qt::Key_P), 3,
                [this] { PrintEditorText(this, *CurrentEditor()); }},
               {"N1", "-", {}, -1, none},
               {"MenuExit", "e&Xit", {}, -1, [this] { close(); }},
           });
    recentMenu_ = new QMenu(QStringLiteral("Recent files"), fileMenu);
    recentMenu_->setObjectName(QStringLiteral("menuRecentFiles"));
    // beforeEucKr is filled while append adds the N2 row, so this must stay after that call. With
    // a null action Qt would put the menu at the end instead.
    fileMenu->insertMenu(beforeEucKr, recentMenu_);
    // Copy and Paste name no shortcut here; the editor handles those keys itself, as yieldMenuKeys
    // leaves them to it.
    addMenu(MenuName::Edit, "Edit1", "&Edit",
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
            });
    addMenu(MenuName::Options, "Options1", "&Options",
            {
                {"menuFont", "&Font", {}, -1, [this] { menuFontClick(); }},
                {"N9", "-", {}, -1, none},
                {"menuOpenInNewTabs",
                 "Open files in new tabs",
                 {},
                 -1,
                 setting,
                 &switches_.openInNewTabs},
                {"menuSaveBeforeBuild",
                 "Save before building",
                 {},
                 -1,
                 setting,
                 &switches_.saveBeforeBuild},
                {"menuSaveWithoutAsking",
                 "Save without asking for a name",
                 {},
                 -1,
                 setting,
                 &switches_.saveWithoutAsking},
                {"N12", "-", {}, -1, none},
                {"menuPreferences", "&Preferences…", QKeySequence(Qt::CTRL | Qt::Key_Comma), -1,
                 [this] { menuPreferencesClick(); }},
            });
    // The three actions are set through the slots of the table above, so binding has to follow it.
    options_->Bind(switches_.openInNewTabs, SettingKeys::OpenFilesInNewTabs);
    options_->Bind(switches_.saveBeforeBuild, SettingKeys::SaveBeforeBuild);
    options_->Bind(switches_.saveWithoutAsking, SettingKeys::SaveWithoutAsking);
    // Its commands are the builds' own.
    addMenu(MenuName::Build, "View1", "Ravolt", {});
    addMenu(MenuName::Help, "Help1", "&Help",
            {
                {"menuAbout", "About", {}, -1, [this] { menuAboutClick(); }},
            });
}

// The panel's number is used directly as an index into the four labels, so Panel values must stay
// within 0 to 3 and in the labels' order.
QString TEditor_F::StatusText(Panel panel) const {
    return statusPanels_[int(panel)]->text();
}

// Text put into a panel that TimerMainTimer fills lasts only until the next tick, at most about a
// tenth of a second once the timer runs.
void TEditor_F::SetStatusText(Panel panel, const QString& text) {
    statusPanels_[int(panel)]->setText(text);
}

// The connection ends when context is destroyed, so a feature passing itself is not called after
// its end. Unlike PageControl_EditorChange, the callback also runs while tabChangeFromCode_ is
// set.
void TEditor_F::WhenTabShown(QObject* context, std::function<void()> changed) {
    connect(PageControl_Editor, &QTabWidget::currentChanged, context,
            [changed = std::move(changed)](int) { changed(); });
}

void TEditor_F::AddDock(QDockWidget* dock, Qt::DockWidgetArea area) {
    addDockWidget(area, dock);
}

// --- Creation ----------------------------------------------------------------------

void TEditor_F::FormCreate(const QStringList& parameters) {
    // From here on the driver can be reached through life_ as well.
    life_.Driver = driver_;
    connect(driver_, &TTeX::BringToFront, this, [this] {
        raise();
        activateWindow();
    });
    pdf_ = std::make_unique<PdfBeside>(*this);
    StartTrace::Mark("driver, PDF pane");
    // Before any file is opened: the first file too is watched and remembered.
    diskWatch_ = new DiskWatch(Documents(), this);
    // A change seen while the window is in front and the tab shown is said at once;
    // others when the window is activated or the tab shown.
    connect(diskWatch_, &DiskWatch::ChangedOnDisk, this, [this](Document* document) {
        if (isActiveWindow() && document == CurrentDocument())
            CheckOnDisk(*document);
    });
    recentFiles_ = new RecentFiles(driver_->IniFileName(), recentMenu_, this);
    files_->SetRecentFiles(recentFiles_);
    connect(recentFiles_, &RecentFiles::Chosen, this, [this](const QString& file) {
        // PlaceFile throws when the file cannot be read, and an exception must not leave a Qt
        // slot, hence Guarded. A file that is gone is reported and dropped from the list, where
        // PlaceFile would have given a tab its name.
        Guarded([&] {
            if (!FileExists(file)) {
                MessageBoxes::Warning(file + QStringLiteral(" no longer exists."));
                recentFiles_->Remove(file);
                return;
            }
            PlaceFile(file, TabChoice::Purpose::HandOff, false);
        });
    });

    // Viewer mode skips this block: it keeps its caption and its 696 by 480 size, opens no file
    // here and leaves startTab_ at 0.
    if (life_.FrontEndMode()) {
        setWindowTitle(FrontEndCaption);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Uses the full width of the primary screen and leaves 50 pixels free at the bottom: 1920
        // by 1080 gives 1920 by 1030.
        setGeometry(0, 0, screen.width(), screen.height() - 50);
        // A second start hands over before it builds a window (main); a window made
        // for one anyway stays idle.
        if (!life_.FirstInstance())
            return;
        // A first file that cannot be read is said, and the window is still made
        // whole: status bar, speller items, font and hints.
        StartTrace::Mark("disk watch, recent files");
        Guarded([&] { FirstInstanceStart(parameters); });
    }

    StartTrace::Mark("first file");
    spelling_->EnableSpellerItems();
    spelling_->StartKeptSpellers();
    ShowDocument(*documents_->At(startTab_));
    if (startTab_ != 0)
        PageControl_EditorChange(); // the spellers and the menu go with the tab shown
    Guarded([this] { ApplyEditorFont(); });
    // FirstInstanceStart only notes the wish in reopenPane_; the pane opens here, after the start
    // tab is shown and the font is set.
    if (reopenPane_)
        pdf_->Reopen();
    StartTrace::Mark("speller items, font, hints");
    // DefaultFolder puts its reason in here when there is one. It runs as an argument of the
    // constructor below, so the text is ready for the test that follows. The keeper is made either
    // way, and the notice stays for 60 seconds.
    QString noRecovery;
    recovery_ = new RecoveryKeeper(Documents(), this, RecoveryStore::DefaultFolder(&noRecovery));
    if (!noRecovery.isEmpty())
        statusBar()->showMessage(
            QStringLiteral("Unsaved text is not kept for recovery: %1").arg(noRecovery), 60000);
    // Stays ahead of the loop below, because yieldMenuKeys reads the shortcuts once per editor; a
    // key added to the menus later would not be yielded by editors already treated.
    pdf_->AddLive(*this, *builds_);
    // Every menu is complete: the editors leave the menus' keys to them.
    for (Document* document : documents_->All())
        yieldMenuKeys(*menuBar(), *document->Editor());
    // The loop above covers the editors present now, and this covers those adopted later.
    connect(documents_, &TabDocuments::Adopted, this,
            [this](Document* document) { yieldMenuKeys(*menuBar(), *document->Editor()); });
    project_->Project().Schedule();
    TimerMain->start();
    StartTrace::Mark("recovery, live preview, outline, timer");
    // Made after the restore has read the last session from the same file. Otherwise session_
    // stays null, which closeEvent tests for.
    if (life_.FrontEndMode() && life_.FirstInstance())
        session_ = new SessionKeeper(*this, driver_->IniFileName(), this);
    RecoveryOffer::OfferLeftTexts(*this, *recovery_);
    RecoveryOffer::OfferKeptCopies(*this);
    StartTrace::Mark("recovery offers");
}

// Opens the file from the command line, or else the last session, then places the caret. It may
// throw; FormCreate calls it through Guarded and carries on with the rest of the start.
void TEditor_F::FirstInstanceStart(const QStringList& parameters) {
    // Only a notice: the start goes on whatever the path is.
    if (!ProgramIdentity::PathContains(life_.ExecutablePath(), QStringLiteral("TEXLIVE"))) {
        MessageBoxes::Information(
            QStringLiteral("PelRavolt는 Ravolt의 축소형이므로\r\n"
                           "설치경로상에 TeXLive가 들어가 있어야 정상적으로 동작합니다."));
    }
    const CommandLine::FirstStart plan =
        CommandLine::PlanFirstStart(parameters, QDir::currentPath());
    // The file named goes where a file handed over by a later start goes.
    if (!plan.fileName.isEmpty())
        ShowFile(plan.fileName, TabChoice::Purpose::HandOff);
    // A start without a file brings the last session's tabs back.
    if (plan.fileName.isEmpty()) {
        // Restore lists here the files it could not find again, and they are shown in the status
        // bar for 15 seconds.
        QStringList gone;
        startTab_ =
            WindowSession::Restore(*this, WindowSession::Read(driver_->IniFileName()), gone);
        // The pane comes back when it was open at the session's end.
        reopenPane_ = !FileNameList().isEmpty() && !FileNameList().first().isEmpty() &&
                      PdfBeside::WasOpen(driver_->Settings());
        if (!gone.isEmpty())
            statusBar()->showMessage(QStringLiteral("Gone since the last session: %1")
                                         .arg(gone.join(QStringLiteral(", "))),
                                     15000);
    }
    // Runs after the file or session is open, because the caret belongs to the editor then shown.
    // A message whose code is not CaretColumnCode is taken as a line number. If opening throws,
    // the loop is not reached.
    for (const CommandLine::Message& caret : plan.caret) {
        const int value = CommandLine::ReadInteger(caret.text);
        if (caret.code == CommandLine::CaretColumnCode)
            CurrentEditor()->SetCaretX(value);
        else
            CurrentEditor()->SetCaretY(value);
    }
}

// The leading colons are needed: inside the class the plain name Settings means this method and
// hides the type.
const ::Settings& TEditor_F::Settings() const {
    return driver_->Settings();
}

// Run at the start and again when Preferences is accepted. An empty name falls back to gulimche
// and a size of 0 or less to 11, so settings without a font give gulimche 11.
void TEditor_F::ApplyEditorFont() {
    const ::Settings& settings = driver_->Settings();
    const QString name = settings.Text(SettingKeys::EditorFontName);
    const int size = settings.Number(SettingKeys::EditorFontSize);
    const QFont font = EditorFont::Choose(name.isEmpty() ? QStringLiteral("gulimche") : name,
                                          size > 0 ? size : 11);
    // Every tab there is (a session's are restored by now) and the first editor, which
    // new tabs copy.
    SynEditFile->SetEditorFont(font);
    for (const Document* document : Documents().All())
        document->Editor()->SetEditorFont(font);
    // Takes the family of the font Choose returned, which need not be the name in the settings.
    EditorFont::ShowBackslashesInTeXText(font.family());
}

// --- Commands ----------------------------------------------------------------------

void TEditor_F::menuXvelmontClick() {
    // The template replaces the text of the tab shown, so its unsaved text is asked about first; a
    // refusal leaves the document untouched.
    Document* document = CurrentDocument();
    if (!files_->MaySaveFirst(*document))
        return;
    TSynEdit* editor = document->Editor();
    document->Clear();
    editor->SetModified(true);
    QStringList lines;
    for (const char* line : TemplateLines)
        lines << QString::fromUtf8(line);
    const QByteArray text = lines.join(u'\n').toUtf8();
    // Scintilla wants the length in bytes, not characters, so it is taken from the UTF-8 array:
    // the one character 장 counts as 3. A length from the QString would cut the text short.
    editor->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, text.size(), text.constData());
}

// Changes the shown tab only and writes nothing to the settings here, so the next ApplyEditorFont,
// for example after Preferences, replaces the choice.
void TEditor_F::menuFontClick() {
    if (!CommonDialogs::GetFont(this, fontDialogFont_))
        return;
    CurrentEditor()->SetEditorFont(fontDialogFont_);
}

void TEditor_F::menuAboutClick() {
    MessageBoxes::Information(AboutText());
}

// open() returns at once, so the work is done in the accepted handler. The dialog deletes itself
// on closing, which is why it is made with new and not kept in a member.
void TEditor_F::menuPreferencesClick() {
    auto* dialog =
        new PreferencesDialog(Preferences::Read(driver_->IniFileName()), PdfBeside::Built(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // A failed write is reported but does not end the handler: the steps below still run.
        if (!Preferences::WriteChanged(driver_->IniFileName(), dialog->Values()))
            MessageBoxes::Error(
                QStringLiteral("Unable to write to %1").arg(driver_->IniFileName()));
        // The settings written take effect: switches, font, spellers, and what the
        // builds ask of the desktop for the viewer named.
        driver_->AskAgain();
        spelling_->EnableSpellerItems();
        options_->Reread();
        Guarded([this] { ApplyEditorFont(); });
    });
    dialog->open();
}

// --- Window events -----------------------------------------------------------------

void TEditor_F::TimerMainTimer() {
    // Nothing may be thrown out of a slot into Qt's event loop, so a failing tick is dropped
    // whole.
    try {
        if (PageControl_Editor->count() > 0) {
            TSynEdit* editor = CurrentEditor();
            // The file's name as the system writes names ("\\" on Windows).
            QString name = QDir::toNativeSeparators(CurrentFileName());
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
        // Cleared before ShowStatus on each tick, so no text from an earlier tick is left standing
        // in it.
        statusPanels_[3]->setText(QString());
        spelling_->ShowStatus();
    } catch (...) {
        // The next tick starts afresh.
    }
}

// Runs on a change of tab, unless tabChangeFromCode_ is set, and once from FormCreate when a
// restored session starts on another tab than the first. The disk check catches changes that were
// noticed while the tab was hidden.
void TEditor_F::PageControl_EditorChange() {
    spelling_->FollowTab();
    CheckFileOnDisk();
}

void TEditor_F::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The event type is tested first on purpose: setting the title and font in CreateComponents
    // sends change events too, before there are any tabs to ask for an editor.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && CurrentEditor()) {
        CurrentEditor()->setFocus();
        CheckFileOnDisk();
        // The user may have chosen another PDF program meanwhile.
        driver_->Refresh();
    }
}

// Documents without changes are passed over. A Cancel stops at that tab with the timer and the
// session as they were, but whatever was saved for earlier tabs stays saved.
void TEditor_F::closeEvent(QCloseEvent* event) {
    // Every tab with unsaved text is shown and asked about first; Cancel keeps the
    // window.
    for (Document* document : documents_->All()) {
        if (!document->Modified())
            continue;
        ShowDocument(*document);
        if (!files_->MaySaveFirst(*document)) {
            event->ignore();
            return;
        }
    }
    // Reached only when no tab objected. The session is written while the tabs are still there to
    // be recorded.
    TimerMain->stop();
    if (session_)
        session_->WriteNow();
    // The same condition as for session_ in FormCreate: a viewer, or a window that is not the
    // first instance, leaves the kept PDF choices alone.
    if (life_.FrontEndMode() && life_.FirstInstance())
        pdf_->KeepChoices();
    QMainWindow::closeEvent(event);
}
