#include "Editor_U.h"

#include "CommandChannel.h"
#include "CommandLine.h"
#include "ConsoleDock.h"
#include "MessageBoxes.h"
#include "PathText.h"
#include "ProcessLife.h"
#include "ProgramIdentity.h"
#include "TSynEdit.h"
#include "TTeX_U.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <stdexcept>

namespace {

const QString FrontEndCaption = QStringLiteral("PelRavolt for Corvex");
const QString ViewerCaption = QStringLiteral("Text viewer for Ravolt");
const QString ListOutOfStep = QStringLiteral("ERROR ON FILENAMELIST stinglist");

} // namespace

TEditor_F::TEditor_F(ProcessLife& life, const QStringList& parameters, QWidget* parent)
    : QMainWindow(parent), life_(life) {
    setWindowTitle(ViewerCaption);
    setGeometry(272, 169, 696, 480);

    PageControl_Editor = new QTabWidget(this);
    PageControl_Editor->setObjectName(QStringLiteral("PageControl_Editor"));
    SynEditFile = new TSynEdit;
    SynEditFile->setObjectName(QStringLiteral("SynEditFile"));
    PageControl_Editor->addTab(SynEditFile, QStringLiteral("FileName"));
    setCentralWidget(PageControl_Editor);

    auto* StatusBarMain = statusBar();
    const int widths[4] = {400, 100, 50, 50};
    for (int i = 0; i < 4; ++i) {
        statusPanels_[i] = new QLabel(StatusBarMain);
        statusPanels_[i]->setFixedWidth(widths[i]);
        StatusBarMain->addWidget(statusPanels_[i]);
    }

    Console = new ConsoleDock(this);
    addDockWidget(Qt::BottomDockWidgetArea, Console);

    TimerMain = new QTimer(this);
    TimerMain->setInterval(100);
    connect(TimerMain, &QTimer::timeout, this, &TEditor_F::TimerMainTimer);

    MessageBoxes::SetParentWindow(this);
    FormCreate(parameters);
}

TEditor_F::~TEditor_F() {
    // The driver outlives the window.
    driver_->Console = nullptr;
    driver_->BringToFront = nullptr;
}

void TEditor_F::FormCreate(const QStringList& parameters) {
    FileNameList.clear();
    driver_ = GuardObject(new TTeX, life_.DriverGuard);
    life_.Driver = driver_;
    driver_->Console = Console;
    driver_->BringToFront = [this] {
        raise();
        activateWindow();
    };

    if (life_.FrontEndMode()) {
        setWindowTitle(FrontEndCaption);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        setGeometry(0, 0, screen.width(), screen.height() - 50);
        if (!life_.FirstInstance()) {
            HandOff(parameters);
            quitRequested_ = true;
            return;
        }
        ListenForCommands();
        try {
            FirstInstanceStart(parameters);
        } catch (const std::exception& e) {
            MessageBoxes::Error(QString::fromUtf8(e.what()));
            return;
        }
    } else {
        ListenForCommands();
    }

    PageControl_Editor->setCurrentIndex(0);
    TimerMain->start();
}

void TEditor_F::ListenForCommands() {
    commandServer_ = new CommandServer(
        [this](const CommandFrame::Request& request) { ReceiveCommand(request); }, this);
    commandServer_->Listen(windowTitle());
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
    for (const CommandLine::Message& caret : plan.caret) {
        const int value = CommandLine::ReadInteger(caret.text);
        if (caret.code == CommandLine::CaretColumnCode)
            CurrentEditor()->SetCaretX(value);
        else
            CurrentEditor()->SetCaretY(value);
    }
}

QString TEditor_F::FindOtherInstanceWindow(QDeadlineTimer deadline) const {
    return CommandChannel::FindWindow(windowTitle(), deadline);
}

void TEditor_F::HandOff(const QStringList& parameters) {
    // The first instance may hold its lock without listening yet: every search
    // keeps trying until one shared, short deadline.
    const QDeadlineTimer deadline(3000);
    for (const CommandLine::Message& message :
         CommandLine::HandOffMessages(parameters, QDir::currentPath())) {
        driver_->SendMessage_COPYDATA(FindOtherInstanceWindow(deadline), message.code,
                                      message.text.toUtf8());
    }
    if (!FindOtherInstanceWindow(deadline).isEmpty()) {
        CommandChannel::SendShow(FindOtherInstanceWindow(deadline));
        CommandChannel::SendForeground(FindOtherInstanceWindow(deadline));
    }
}

void TEditor_F::ReceiveCommand(const CommandFrame::Request& request) {
    switch (request.kind) {
    case CommandFrame::Kind::CopyData:
        WMCopyData(request.code, request.text);
        break;
    case CommandFrame::Kind::Show:
        show();
        break;
    case CommandFrame::Kind::Foreground:
        raise();
        activateWindow();
        break;
    }
}

void TEditor_F::WMCopyData(std::uint32_t code, const QByteArray& text) {
    try {
        const QString value = QString::fromUtf8(text);
        switch (code) {
        case CommandLine::OpenFileCode:
            OpenFile(value, false, false);
            break;
        case CommandLine::CaretColumnCode:
            CurrentEditor()->SetCaretX(CommandLine::ReadInteger(value));
            break;
        case CommandLine::CaretLineCode:
            CurrentEditor()->SetCaretY(CommandLine::ReadInteger(value));
            break;
        default:
            MessageBoxes::Warning(QStringLiteral("PelRavolt received undefined windows Message"));
        }
    } catch (const std::exception&) {
        MessageBoxes::Error(QStringLiteral("Error on Message receiving"));
    }
}

TSynEdit* TEditor_F::CurrentEditor() const {
    return qobject_cast<TSynEdit*>(PageControl_Editor->currentWidget());
}

QString TEditor_F::CurrentFileName() const {
    if (FileNameList.size() != PageControl_Editor->count())
        return ListOutOfStep;
    return FileNameList.at(PageControl_Editor->currentIndex());
}

void TEditor_F::SetTabFileName(const QString& Name) {
    if (FileNameList.size() < PageControl_Editor->count())
        FileNameList.append(Name);
    else
        FileNameList[PageControl_Editor->currentIndex()] = Name;
    PageControl_Editor->setTabText(PageControl_Editor->currentIndex(),
                                   Name.isEmpty() ? QString() : QFileInfo(Name).fileName());
}

void TEditor_F::OpenFile(const QString& FileName, bool EucKrMode, bool AskUser) {
    Q_UNUSED(EucKrMode);
    QString Name = FileName;
    if (AskUser) {
        Name = QFileDialog::getOpenFileName(this, QStringLiteral("Open file"));
        if (Name.isEmpty())
            return;
    }
    Name = ExpandFileName(Name);

    if (FileNameList.isEmpty()) {
        PageControl_Editor->setCurrentIndex(0);
    } else {
        const qsizetype at = FileNameList.indexOf(Name);
        if (at >= 0 && at < PageControl_Editor->count())
            PageControl_Editor->setCurrentIndex(int(at));
    }
    SetTabFileName(Name);

    if (!FileExists(Name))
        return;
    QFile file(Name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    CurrentEditor()->LoadText(QString::fromUtf8(bytes));
}

void TEditor_F::TimerMainTimer() {
    TSynEdit* editor = CurrentEditor();
    if (!editor)
        return;
    QString name = CurrentFileName();
    if (editor->Modified())
        name += QStringLiteral(" modified");
    statusPanels_[0]->setText(name);
    statusPanels_[1]->setText(QStringLiteral("C:%1 L:%2 %3 Lines")
                                  .arg(editor->CaretX())
                                  .arg(editor->CaretY())
                                  .arg(editor->LineCount()));
}

void TEditor_F::closeEvent(QCloseEvent* event) {
    TimerMain->stop();
    QMainWindow::closeEvent(event);
}
