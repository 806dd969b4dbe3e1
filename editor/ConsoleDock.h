#pragma once

#include "Programs.h"

#include <QDockWidget>

class QTabWidget;

// The console of shown runs: a dock at the bottom of the main window with one page
// per run, titled with its command line. A page shows the program's standard output
// and error as they come, sends lines typed into its input line to the program's
// standard input (so TeX's error prompt can be answered), and stays after the run
// until the user closes it; closing the page of a running program ends it.
class ConsoleDock : public QDockWidget, public ConsoleHost {
    Q_OBJECT
public:
    explicit ConsoleDock(QWidget* parent = nullptr);

    void Attach(QProcess* process, const QString& title) override;

    QTabWidget* Pages() const { return pages_; }

private:
    QTabWidget* pages_;
};
