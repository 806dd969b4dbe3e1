#pragma once

#include "Programs.h"

#include <QDockWidget>

class QTabWidget;

// The console of shown runs: a dock at the bottom of the main window with one page
// per run, titled with its command line. A page shows the program's standard output
// and error as they come, sends lines typed into its input line to the program's
// standard input (so TeX's error prompt can be answered), and stays after the run
// until the user closes it; closing the page of a running program ends it. A new run
// of the same command in the same folder takes the place of its finished page, so
// pages do not pile up; a page whose program still runs is never reused.
class ConsoleDock : public QDockWidget, public ConsoleHost {
    Q_OBJECT
public:
    explicit ConsoleDock(QWidget* parent = nullptr);

    void Attach(QProcess* process, const QString& title) override;
    // As Attach; the dock comes into view only when reveal is true (a build's run
    // shows it when TeX stops at an error).
    void Attach(QProcess* process, const QString& title, bool reveal);

    QTabWidget* Pages() const { return pages_; }

    // Sends a line to a running program as if typed into its page's input line.
    void SendInput(QProcess* process, const QString& line);

signals:
    // Every shown run, as it starts, as its output comes (decoded from UTF-8) and as
    // it ends.
    void RunStarted(QProcess* process, const QString& title);
    void RunOutput(QProcess* process, const QString& text);
    void RunFinished(QProcess* process);

private:
    QTabWidget* pages_;
};
