#pragma once

#include "Programs.h"

#include <QDockWidget>

class BuildSession;
class QMainWindow;
class QTabWidget;
class Settings;

// The console of shown runs: a dock at the bottom of the main window with one page
// per run, titled with its command line. A page shows the program's standard output
// and error as they come, sends lines typed into its input line to the program's
// standard input (so TeX's error prompt can be answered), and stays after the run
// until the user closes it; closing the page of a running program ends it. A new run
// of the same command in the same folder takes the place of its finished page, so
// pages do not pile up; a page whose program still runs is never reused.
//
// A build's run belongs to its build session, which reads it; its page only shows
// what the session reads. Other shown programs (a viewer) are given to the console.
class ConsoleDock : public QDockWidget, public ConsoleHost {
    Q_OBJECT
public:
    explicit ConsoleDock(QWidget* parent = nullptr);

    // Takes process, not yet started, and shows it; the dock comes into view.
    void Attach(QProcess* process, const QString& title) override;
    // Shows the run session has just started, on a page of its own; the dock comes
    // into view only when TeX has something to say (the build results show it).
    void ShowRun(BuildSession* session);

    QTabWidget* Pages() const { return pages_; }

    // In window, beside the dock beside: opens as wide as the user left it (kept in
    // settings whenever it is hidden, and when the window ends), else wide enough for
    // 80 columns of its text.
    void KeepWidth(QMainWindow& window, QDockWidget& beside, const Settings& settings);
    // The width kept now (while it is shown).
    void KeepWidthNow() const;

private:
    // Puts page in place of a finished page of the same run key, or at the end.
    void addPage(QWidget* page, const QString& key, const QString& title);

    QTabWidget* pages_;
    QMainWindow* window_ = nullptr;
    QDockWidget* beside_ = nullptr;
    const Settings* settings_ = nullptr;
};
