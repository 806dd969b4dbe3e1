#pragma once

#include "TabChoice.h"
#include "TabsFrame.h"
#include "TeXLog.h"

#include <QDeadlineTimer>
#include <QFont>
#include <QMainWindow>
#include <QStringList>

#include <memory>

class BuildResultsDock;
class DocumentFiles;
class OptionItems;
class RecentFiles;
class OutlineDock;
class ProjectOutline;
class TeXCompletion;
class DiskWatch;
class Document;
class RecoveryKeeper;
class BuildSessions;
class SessionKeeper;
class TabDocuments;
class ConsoleDock;
class LivePreview;
class PdfPane;
class ProcessLife;
class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QTimer;
class QToolBar;
class TSynEdit;
class TSynSpellCheck;
class TFindDialog;
class SynEditSearch;
class SynEditRegexSearch;
class TTeX;

// The main window: tabs of documents, each with its recorded file name, under a menu
// and a tool bar and over a status bar. In front-end mode it is the single first
// instance that later starts hand their command lines to (the receiving is
// HandOffReceiver's; the window shows the files it is asked to show).
class TEditor_F final : public QMainWindow, public TabsFrame {
    Q_OBJECT
public:
    // Runs the creation steps. parameters is the command line without the program.
    TEditor_F(ProcessLife& life, const QStringList& parameters, QWidget* parent = nullptr);
    ~TEditor_F() override;

    // --- Tabs and their documents.
    TabDocuments& Documents() const override { return *documents_; }
    Document* CurrentDocument() const override;
    TSynEdit* CurrentEditor() const override;
    // The recorded file of the active tab, or "ERROR ON FILENAMELIST stinglist" while
    // some tab has none recorded yet (the viewer's first tab before a file is opened).
    QString CurrentFileName() const override;
    // Records the active tab's file; a tab without a record yet gets an empty one.
    void SetTabFileName(const QString& Name) override;
    // The recorded files of the tabs, in tab order.
    QStringList FileNameList() const;
    void NewTab() override;
    void CloseCurrentTab();
    QTabWidget* PageControl() const override { return PageControl_Editor; }
    // Shows a tab, as a command of the program (not a user's click).
    void ActivateTab(int index) override;

    // --- Opening (EditorFiles.cpp).
    void OpenFile(const QString& FileName, bool EucKrMode, bool AskUser) override;
    // PlaceFile, then the caret on line (and column) when above 0.
    Document* ShowFile(const QString& file, TabChoice::Purpose purpose, int line = 0,
                       int column = 0);
    // Says once when the current tab's file was changed or removed by another program
    // (a tab without unsaved text reloads on its own); run on activation and tab change.
    void CheckFileOnDisk() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The tests look at the window's parts through it (tests/EditorTestAccess.h).
    friend struct EditorTestAccess;

    // --- Saving (EditorFiles.cpp).
    // The Save dialog, then the text written in UTF-8 (with its mark) or in EUC-KR.
    // False when nothing was saved (cancelled or failed).
    bool SaveCurrentFile(bool Utf8);
    // Ctrl+S: the Save dialog, or with "Save without asking for a name" a named file
    // written in its own encoding.
    bool SaveCommand();

    // --- Commands.
    void menuXvelmontClick();
    void PrintCurrentFile();
    void menuFontClick();
    void menuAboutClick();
    // The build commands F5 to F8 (EditorBuild.cpp); sender is their menu item.
    void MenuRavoltDoClick(QAction* Sender);
    // "Save before building": saves the current tab and the changed tabs of its
    // project in their own encodings (an untitled text through the Save dialog). False
    // when something is left unsaved.
    bool SaveProjectForBuild();
    QString AboutText() const;

    // --- Search (EditorFind.cpp).
    void menFindClick(QAction* Sender);
    void FindDialogFind();
    void menSearchandRepalceClick();
    void ReplaceDialogReplace();
    void menRegexClick();
    // Asks for a line and puts the caret at its start, the line in view.
    void menuGoToLineClick();
    void RegExDialogFind();
    TFindDialog* FindDialog = nullptr;
    TFindDialog* ReplaceDialog = nullptr;
    TFindDialog* RegExDialog = nullptr;
    std::unique_ptr<SynEditSearch> SynEditSearch_;
    std::unique_ptr<SynEditRegexSearch> SynEditRegexSearch_;

    // --- Spellers (EditorSpell.cpp).
    void MenuSpeller(QAction* Sender);
    bool LoadSpeller(TSynSpellCheck*& slot, const QString& name);
    void ApplySpellerCheck(TSynSpellCheck* speller, QAction* item);
    void PopupMenuOnEditPopup();
    void SuggestionItemClick(QAction* item);
    TSynSpellCheck* SpellerkoKR = nullptr;
    TSynSpellCheck* SpellerenUS = nullptr;
    QMenu* PopupMenuOnEdit = nullptr;

    // Shows file in a tab chosen for purpose (see TabChoice), reading it when no tab
    // holds it yet (a file that does not exist yet: the chosen tab takes its name),
    // read as EUC-KR when eucKr. Returns the document that shows it; throws
    // std::runtime_error when it cannot be read (a tab made for it goes again).
    // Every way of opening a file goes through here but the first start's.
    Document* PlaceFile(const QString& file, TabChoice::Purpose purpose, bool eucKr);
    // The Options menu's "Open files in new tabs".
    bool OpenFilesInNewTabs() const;
    // Its "Save before building" and "Save without asking for a name".
    bool SaveBeforeBuild() const;
    bool SaveWithoutAsking() const;
    // Options → Preferences…: the dialog; its OK writes the settings that changed and
    // applies them to the window.
    void menuPreferencesClick();
    // Settings written to the INI file take effect: switches, font, spellers.
    void ApplySettings();

    TTeX& Driver() const { return *driver_; }
    QLabel* StatusPanel(int index) const { return statusPanels_[index]; }
    ConsoleDock* ConsolePages() const { return Console; }
    RecoveryKeeper* Recovery() const { return recovery_; }
    RecentFiles* Recent() const { return recentFiles_; }
    OutlineDock* Outline() const { return Outline_; }
    ProjectOutline* Project() const { return Project_; }
    TeXCompletion* Completion() const { return Completion_; }
    BuildResultsDock* BuildResults() const { return BuildResults_; }
    BuildSessions& Sessions() const { return *sessions_; }
    // The PDF beside the text (EditorPdf.cpp).
    PdfPane* Pdf() const { return Pdf_; }
    // Live preview (EditorLive.cpp).
    LivePreview* Live() const { return Live_; }
    // What the status bar says of the last build.
    QString BuildSummary() const;
    QToolBar* ToolBar() const { return ToolBarMain; }

    void CreateComponents();
    void CreateMenus();
    void CreateToolBar();
    void CreateSearch();
    // The Options menu's switches, kept in the settings file (EditorOptions.cpp).
    void BindOptions();
    // The spellers kept on at the last start come on once the window is shown.
    void StartKeptSpellers();
    OptionItems* options_ = nullptr;
    // Saving the tabs' documents (documents/DocumentFiles).
    std::unique_ptr<DocumentFiles> files_;
    // The menu items the window's own code acts on, kept as CreateMenus makes them.
    struct MenuItems {
        QAction* find = nullptr;
        QAction* searchAgain = nullptr;
        QAction* goToLine = nullptr;
        QAction* spellerKo = nullptr;
        QAction* spellerEn = nullptr;
        QAction* openInNewTabs = nullptr;
        QAction* saveBeforeBuild = nullptr;
        QAction* saveWithoutAsking = nullptr;
        QAction* quickView = nullptr;
        QAction* compileOnce = nullptr;
        QAction* viewPdf = nullptr;
        QAction* finalize = nullptr;
    } items_;
    QMenu* optionsMenu_ = nullptr;
    // The menu items that carry the images 0 to 13, which the tool bar shows.
    QAction* withImage_[14] = {};
    void FormCreate(const QStringList& parameters);
    void FirstInstanceStart(const QStringList& parameters);
    void EnableSpellerItems();
    void ApplyEditorFont();
    void SetToolbarHints();
    void TimerMainTimer();
    void PageControl_EditorChange();
    void ShowSpellerStatus(TSynSpellCheck* speller);
    // Asks before the text of the current tab is dropped; false: the user cancelled.
    bool MaybeSaveCurrent();
    // Runs a command; an error it raises reaches the standard error box.
    void Guarded(const std::function<void()>& command);

    ProcessLife& life_;
    TTeX* driver_ = nullptr;
    bool tabChangeFromCode_ = false;
    int startTab_ = 0;        // the tab active after the start (a restored session's)
    bool reopenPane_ = false; // a restored session had the PDF pane open
    QFont fontDialogFont_;

    QTabWidget* PageControl_Editor = nullptr;
    TabDocuments* documents_ = nullptr;
    TSynEdit* SynEditFile = nullptr;
    QToolBar* ToolBarMain = nullptr;
    QLabel* statusPanels_[4] = {};
    QTimer* TimerMain = nullptr;
    ConsoleDock* Console = nullptr;
    // The recent files of the File menu (EditorFiles.cpp).
    void StartRecentFiles();
    QMenu* recentMenu_ = nullptr;
    RecentFiles* recentFiles_ = nullptr;
    // The outline dock and completion, both fed by the project's outline (EditorOutline.cpp).
    void CreateOutline();
    // Edit → Rename label: the label at the caret (or one chosen) and its references.
    void RenameLabel();
    ProjectOutline* Project_ = nullptr;
    OutlineDock* Outline_ = nullptr;
    TeXCompletion* Completion_ = nullptr;
    // Files changed on disk by other programs (EditorDiskChanges.cpp).
    void StartDiskWatch();
    // Reads the file into the current tab, which takes its name (the rules of the
    // open commands); settleMs as ReadFileSettled's.
    void ReadIntoCurrentTab(const QString& Name, bool EucKrMode, int settleMs);
    // The current tab takes the name of a file that does not exist yet.
    void TakeNameOfNewFile(const QString& Name);
    static constexpr int ReloadSettleMs = 150;
    DiskWatch* diskWatch_ = nullptr;
    bool checkingDisk_ = false;
    // Unsaved text kept on disk, and offered after a crash (RecoveryOffer.h).
    RecoveryKeeper* recovery_ = nullptr;
    SessionKeeper* session_ = nullptr;
    // The build-results panel and the marks it leaves (EditorBuildResults.cpp).
    void CreateBuildResults();
    BuildResultsDock* BuildResults_ = nullptr;
    BuildSessions* sessions_ = nullptr;
    QLabel* buildSummary_ = nullptr;
    // The PDF pane as a viewer of the driver, and its Options item (EditorPdf.cpp).
    void StartPdfPane();
    // The pane, when shown, shows the PDF of the current tab's project.
    void PaneFollowsTab();
    PdfPane* Pdf_ = nullptr;
    void StartLivePreview();
    LivePreview* Live_ = nullptr;
    // Snapping after the window manager moved the window (EditorPlacement.cpp).
    void MoveEnded();
    QTimer* moveEnd_ = nullptr;
    bool movingBySnap_ = false;
    QPoint grabCursor_;
    QPoint grabTopLeft_;
};
