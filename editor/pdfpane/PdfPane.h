#pragma once

#include "FileStamp.h"

#include <QDockWidget>

#include <memory>
#include <optional>

class Settings;
class PdfPages;
struct PdfLink;
class PdfView;
class QLabel;
class QLineEdit;
class QTimer;
class QFileSystemWatcher;
class QThreadPool;
class SyncTeXData;

// The PDF beside the text: a dock of the main window that shows the PDF of a build
// and follows the text both ways through the SyncTeX data. A PDF that changes on disk
// is read again once it has been still for a moment (the old pages stay on screen
// meanwhile) and is shown at the same place and zoom. Ctrl+click on a page asks for
// its source line (InverseSearch). Reading and parsing never happen on the window's
// thread: Show returns at once, and its forward search is made when the PDF and its
// SyncTeX data are read.
class QToolButton;

class PdfPane : public QDockWidget {
    Q_OBJECT
public:
    explicit PdfPane(QWidget* parent = nullptr);
    ~PdfPane() override;

    // Shows pdf (read when it is not the one shown or has changed), then, with line
    // above 0, the box of that line of source, marked for a moment.
    void Show(const QString& pdf, const QString& source, int line, int column);
    // Reads the shown PDF again at the same place.
    void Reload();
    // Sources SyncTeX names below copy stand for the files below real (a live run's
    // shadow folder and the project's own): inverse search leads to the real ones.
    void SetSourceFolders(const QString& copy, const QString& real);

    const QString& File() const { return file_; }
    // Reading the PDF or its SyncTeX data, or a forward search waits for them.
    bool Busy() const;
    PdfView* View() const { return view_; }
    PdfPages& Pages() const { return *pages_; }
    // The pane's status line: page, zoom, and what went wrong.
    QLabel* Status() const { return status_; }
    // Says message in the pane's status line, until the next PDF is shown.
    void Say(const QString& message) { say(message); }

    // What the reader chose (dark pages, the fit or zoom, the pane's width), kept in
    // the settings file's [PelRavolt] section at the window's end and read back at
    // its start.
    void ReadChoices(const Settings& settings);
    void KeepChoices(const Settings& settings) const;
    // The width the reader left the pane at, or 0.
    static int KeptWidth(const Settings& settings);

    // How long a PDF changed by another program must be still before it is read.
    static constexpr int StillMs = 300;

signals:
    // The source line of a Ctrl+click: a full path and a line from 1.
    void InverseSearch(const QString& file, int line);

private:
    QToolButton* dark_ = nullptr;
    // Reads the PDF (off the window's thread); loaded follows.
    void load();
    void loaded(bool ok, const QString& error);
    void say(const QString& message);
    void showPlace();
    void changedOnDisk();
    // The SyncTeX data of the shown PDF is read on a thread of its own after each
    // load, and again when its file changed; a forward search waits for it.
    FileStamp syncTeXStampNow() const;
    bool syncTeXCurrent() const;
    void readSyncTeX();
    void forwardPending();
    // A link out of the PDF: opened by the desktop, after a question unless it is a
    // web page or mail.
    void openLink(const PdfLink& link);

    struct Forward {
        QString source;
        int line = 0;
        int column = 0;
    };

    std::unique_ptr<PdfPages> pages_;
    std::unique_ptr<QThreadPool> parser_;
    PdfView* view_;
    QLineEdit* pageNumber_; // the page shown; a number typed in goes there
    QLabel* page_;          // of how many, and the zoom
    QLabel* status_;
    QString file_;
    QString message_;
    QFileSystemWatcher* watcher_;
    QTimer* still_;
    FileStamp lastSeen_;
    QString shown_; // the file whose pages the view shows
    std::optional<Forward> pending_;
    std::shared_ptr<SyncTeXData> syncTeX_;
    QString syncTeXFor_;     // the PDF syncTeX_ belongs to
    FileStamp syncTeXStamp_; // of the SyncTeX file syncTeX_ was read from
    QString syncTeXError_;
    quint64 syncTeXRequest_ = 0;
    bool readingSyncTeX_ = false;
    QString copyFolder_, realFolder_;
};
