#pragma once

#include "CommandFrame.h"

#include <QDeadlineTimer>
#include <QMainWindow>
#include <QStringList>

class ProcessLife;
class CommandServer;
class ConsoleDock;
class QLabel;
class QTabWidget;
class QTimer;
class TSynEdit;
class TTeX;

// The main window: tabs of documents, each with its recorded file name, under a
// menu and over a status bar. In front-end mode it is the single first instance
// that later starts hand their command lines to.
class TEditor_F : public QMainWindow {
    Q_OBJECT
public:
    // Runs the creation steps. parameters is the command line without the program.
    TEditor_F(ProcessLife& life, const QStringList& parameters, QWidget* parent = nullptr);
    ~TEditor_F() override;

    // A second start has handed its command line over: the application must end
    // without showing this window.
    bool QuitRequested() const { return quitRequested_; }

    TSynEdit* CurrentEditor() const;
    QString CurrentFileName() const;
    void SetTabFileName(const QString& Name);
    void OpenFile(const QString& FileName, bool EucKrMode, bool AskUser);

    // The command message: 1 opens a file, 2 sets the caret column, 3 the caret line.
    void WMCopyData(std::uint32_t code, const QByteArray& text);

    TTeX& Driver() const { return *driver_; }
    QTabWidget* PageControl() const { return PageControl_Editor; }
    QLabel* StatusPanel(int index) const { return statusPanels_[index]; }
    ConsoleDock* ConsolePages() const { return Console; }

    QStringList FileNameList;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const QStringList& parameters);
    void FirstInstanceStart(const QStringList& parameters);
    void HandOff(const QStringList& parameters);
    QString FindOtherInstanceWindow(QDeadlineTimer deadline) const;
    void ListenForCommands();
    void ReceiveCommand(const CommandFrame::Request& request);
    void TimerMainTimer();

    ProcessLife& life_;
    TTeX* driver_ = nullptr;
    bool quitRequested_ = false;

    QTabWidget* PageControl_Editor;
    TSynEdit* SynEditFile;
    QLabel* statusPanels_[4];
    QTimer* TimerMain;
    ConsoleDock* Console;
    CommandServer* commandServer_ = nullptr;
};
