#pragma once

#include "TabChoice.h"
#include "WindowFrame.h"

#include <QFont>
#include <QMainWindow>
#include <QStringList>

#include <memory>

class BuildFeature;
class DiskWatch;
class Document;
class DocumentFiles;
class FindCommands;
class OptionItems;
class PdfBeside;
class ProcessLife;
class ProjectFeature;
class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QTimer;
class RecentFiles;
class RecoveryKeeper;
class SessionKeeper;
class SpellingFeature;
class TSynEdit;
class TTeX;
class TabDocuments;

// The main window: tabs of documents, each with its recorded file name, under the menus
// and the tool bar and over a status bar. It is a frame: the documents read and write
// their files (DocumentFiles), and the features (spelling, find, folding, the project,
// builds, the PDF pane, live preview) add their menu items and docks through
// WindowFrame. In front-end mode it is the single first instance that later starts
// hand their command lines to (the receiving is HandOffReceiver's; the window shows
// the files it is asked to show).
class TEditor_F final : public QMainWindow, public WindowFrame {
    Q_OBJECT
public:
    // Runs the creation steps. parameters is the command line without the program.
    TEditor_F(ProcessLife& life, const QStringList& parameters, QWidget* parent = nullptr);
    ~TEditor_F() override;

    // --- Tabs and their documents (TabsFrame).
    TabDocuments& Documents() const override { return *documents_; }
    Document* CurrentDocument() const override;
    TSynEdit* CurrentEditor() const override;
    // The recorded file of the active tab, or "ERROR ON FILENAMELIST stinglist" while
    // some tab has none recorded yet (the viewer's first tab before a file is opened).
    QString CurrentFileName() const override;
    QTabWidget* PageControl() const override { return PageControl_Editor; }
    Document& NewDocument() override;
    void ShowDocument(const Document& document) override;
    void ReadFile(Document& document, const QString& file, bool eucKr) override;
    void CheckOnDisk(Document& document) override;

    // --- What features plug into (WindowFrame).
    FrameMenus& Menus() override { return *menus_; }
    QString StatusText(Panel panel) const override;
    void SetStatusText(Panel panel, const QString& text) override;
    void WhenTabShown(QObject* context, std::function<void()> changed) override;
    QMainWindow& Window() override { return *this; }
    void AddDock(QDockWidget* dock, Qt::DockWidgetArea area) override;
    OptionItems& Options() const override { return *options_; }
    TTeX& Driver() const override { return *driver_; }
    const ::Settings& Settings() const override;
    // PlaceFile, then the caret on line (and column) when above 0.
    void ShowAndFocus(const QString& file, int line, int column = 0) override;
    Document* ShowFile(const QString& file, TabChoice::Purpose purpose, int line = 0,
                       int column = 0) override;

    // --- The commands of the File menu and of the hand-off.
    // The recorded files of the tabs, in tab order.
    QStringList FileNameList() const;
    // A new tab, shown.
    void NewTab();
    void CloseCurrentTab();
    // Reads FileName into its tab, else into the shown one (its unsaved text asked
    // about first); a file that does not exist yet names the tab. AskUser: the Open
    // dialog chooses the file, which goes where a handed-over one goes.
    void OpenFile(const QString& FileName, bool EucKrMode, bool AskUser);
    // CheckOnDisk for the shown tab; run on activation and tab change.
    void CheckFileOnDisk();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The tests look at the window's parts through it (tests/EditorTestAccess.h).
    friend struct EditorTestAccess;

    // Shows file in a tab chosen for purpose (see TabChoice), reading it when no tab
    // holds it yet (a file that does not exist yet: the chosen tab takes its name),
    // read as EUC-KR when eucKr. Returns the document that shows it; throws
    // std::runtime_error when it cannot be read (a tab made for it goes again).
    // Every way of opening a file goes through here but the first start's.
    Document* PlaceFile(const QString& file, TabChoice::Purpose purpose, bool eucKr);
    // The Save dialog, then the text written in UTF-8 (with its mark) or in EUC-KR.
    // False when nothing was saved (cancelled or failed).
    bool SaveCurrentFile(bool Utf8);

    void menuXvelmontClick();
    void menuFontClick();
    void menuAboutClick();
    // Options → Preferences…: the dialog; its OK writes the settings that changed and
    // applies them to the window (switches, font, spellers).
    void menuPreferencesClick();

    void CreateComponents();
    // The menus and their items; the features add theirs after.
    void CreateMenus();
    void FormCreate(const QStringList& parameters);
    void FirstInstanceStart(const QStringList& parameters);
    void ApplyEditorFont();
    void TimerMainTimer();
    void PageControl_EditorChange();

    ProcessLife& life_;
    TTeX* driver_ = nullptr;
    OptionItems* options_ = nullptr;
    bool tabChangeFromCode_ = false;
    int startTab_ = 0;        // the tab active after the start (a restored session's)
    bool reopenPane_ = false; // a restored session had the PDF pane open
    QFont fontDialogFont_;

    QTabWidget* PageControl_Editor = nullptr;
    TabDocuments* documents_ = nullptr;
    TSynEdit* SynEditFile = nullptr;
    QLabel* statusPanels_[4] = {};
    QTimer* TimerMain = nullptr;
    std::unique_ptr<FrameMenus> menus_;
    // The Options menu's switches the window's own commands read.
    struct Switches {
        QAction* openInNewTabs = nullptr;
        QAction* saveBeforeBuild = nullptr;
        QAction* saveWithoutAsking = nullptr;
    } switches_;
    QMenu* recentMenu_ = nullptr;

    // Reading and writing the documents' files.
    std::unique_ptr<DocumentFiles> files_;
    RecentFiles* recentFiles_ = nullptr;
    DiskWatch* diskWatch_ = nullptr;
    // Unsaved text kept on disk, and offered after a crash (RecoveryOffer.h).
    RecoveryKeeper* recovery_ = nullptr;
    SessionKeeper* session_ = nullptr;

    // The features, each a child of the window.
    SpellingFeature* spelling_ = nullptr;
    FindCommands* find_ = nullptr;
    ProjectFeature* project_ = nullptr;
    BuildFeature* builds_ = nullptr;
    // The PDF beside the text and live preview, where the build has them.
    std::unique_ptr<PdfBeside> pdf_;
};
