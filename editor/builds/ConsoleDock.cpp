/*
 * Shows program runs on tab pages, each with the output and a line for input. Attach makes a page
 * the owner of a process, which is killed when the page goes; ShowRun only watches a run of a
 * BuildSession and ends it through that session. Both fill in the page's send, running and end
 * functions and hand it to addPage, which puts it in the place of a finished page with the same
 * key. The dock's width is carried between showings through the settings.
 */
#include "ConsoleDock.h"

#include "BuildSession.h"
#include "Settings.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// One run's page: what it printed, and a line that feeds its standard input.
class ConsolePage : public QWidget {
public:
    explicit ConsolePage(QWidget* parent) : QWidget(parent) {
        output_ = new QPlainTextEdit(this);
        output_->setObjectName(QStringLiteral("output"));
        output_->setReadOnly(true);
        output_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        // Past 20000 lines the oldest are dropped, which bounds what a long run keeps here.
        output_->setMaximumBlockCount(20000);
        input_ = new QLineEdit(this);
        input_->setObjectName(QStringLiteral("input"));
        input_->setPlaceholderText(QStringLiteral("Input to the program"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(output_);
        layout->addWidget(input_);
        connect(input_, &QLineEdit::returnPressed, this, [this] {
            if (send)
                send(input_->text());
            input_->clear();
        });
    }

    // Runs before QWidget's destructor deletes the page's children, so an attached process still
    // exists when end kills it.
    ~ConsolePage() override {
        if (running && running() && end)
            end();
    }

    void Show(const QString& text) {
        // Text goes in at the cursor, which a click or a selection may have moved, so the cursor
        // is put at the end first; the second move keeps the newest text in view.
        output_->moveCursor(QTextCursor::End);
        output_->insertPlainText(text);
        output_->moveCursor(QTextCursor::End);
    }
    // The disabled input line doubles as the mark that the run is over. A session whose program
    // cannot start emits RunFailedToStart and then RunFinished; without this test, [ended] would
    // follow the reason.
    void Finish(int exitCode) {
        if (!input_->isEnabled())
            return; // said already: it could not be started
        Show(exitCode >= 0 ? QStringLiteral("\n[finished with exit code %1]\n").arg(exitCode)
                           : QStringLiteral("\n[ended]\n"));
        input_->setEnabled(false);
    }
    void FailedToStart(const QString& why) {
        Show(QStringLiteral("[could not start: %1]\n").arg(why));
        input_->setEnabled(false);
    }

    std::function<void(const QString&)> send;
    std::function<bool()> running;
    std::function<void()> end;

private:
    QPlainTextEdit* output_;
    QLineEdit* input_;
};

} // namespace

ConsoleDock::ConsoleDock(QWidget* parent) : QDockWidget(QStringLiteral("Console"), parent) {
    setObjectName(QStringLiteral("ConsoleDock"));
    pages_ = new QTabWidget(this);
    pages_->setTabsClosable(true);
    pages_->setDocumentMode(true);
    connect(pages_, &QTabWidget::tabCloseRequested, this, [this](int index) {
        QWidget* page = pages_->widget(index);
        // removeTab only takes the page out of the tabs; deleting it is what ends a run that still
        // goes.
        pages_->removeTab(index);
        delete page;
        if (pages_->count() == 0)
            hide();
    });
    setWidget(pages_);
    hide();
}

// The window, the other dock and the settings are kept by address, so they must outlive their use
// here.
void ConsoleDock::KeepWidth(QMainWindow& window, QDockWidget& beside, const Settings& settings) {
    window_ = &window;
    beside_ = &beside;
    settings_ = &settings;
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (!visible)
            return KeepWidthNow();
        const int kept = settings_->Number(SettingKeys::ConsoleWidth);
        const QFontMetrics text(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        // With no stored width, room for 80 characters and 40 pixels more: at 8 pixels a
        // character, 680.
        const int wanted = kept > 0 ? kept : text.horizontalAdvance(QString(80, u'M')) + 40;
        // Once the dock is laid out in its row: split with the dock beside, which keeps
        // what it needs.
        QTimer::singleShot(0, this, [this, wanted] {
            if (!beside_->isVisible() || isFloating())
                return;
            const int row = width() + beside_->width();
            // In a row of 900 pixels with 680 wanted and a minimum of 300 beside, the console gets
            // 600 and the other dock 300.
            const int width = std::min(wanted, row - beside_->minimumSizeHint().width());
            if (width > 0)
                window_->resizeDocks({this, beside_}, {width, row - width}, Qt::Horizontal);
        });
    });
}

// A floating dock's width says nothing about its share of the row, so it is not stored.
void ConsoleDock::KeepWidthNow() const {
    if (settings_ && width() > 0 && !isFloating() &&
        settings_->Number(SettingKeys::ConsoleWidth) != width())
        settings_->SetText(SettingKeys::ConsoleWidth, QString::number(width()));
}

void ConsoleDock::addPage(QWidget* page, const QString& key, const QString& title) {
    int index = -1;
    for (int i = 0; i < pages_->count(); ++i) {
        // The cast is unchecked: whatever is added as a page must be a ConsolePage.
        auto* old = static_cast<ConsolePage*>(pages_->widget(i));
        // A page whose run still goes keeps its place, so one key can have several pages at once.
        if (old->property("runKey").toString() == key && !(old->running && old->running())) {
            index = i;
            pages_->removeTab(i);
            delete old;
            break;
        }
    }
    page->setProperty("runKey", key);
    index = index < 0 ? pages_->addTab(page, title) : pages_->insertTab(index, page, title);
    pages_->setTabToolTip(index, title);
    pages_->setCurrentIndex(index);
}

// The process has to be attached before it is started: the channel mode counts from the next
// start, and a failed start is heard only once connected.
void ConsoleDock::Attach(QProcess* process, const QString& title) {
    auto* page = new ConsolePage(pages_);
    process->setParent(page);
    process->setProcessChannelMode(QProcess::MergedChannels);
    // One decoder serves the whole run, so a character split between two reads is still joined: é
    // may come as C3 in one and A9 in the next.
    auto decoder = std::make_shared<QStringDecoder>(QStringDecoder::Utf8);
    connect(process, &QProcess::readyReadStandardOutput, page,
            [page, process, decoder] { page->Show((*decoder)(process->readAllStandardOutput())); });
    connect(process, &QProcess::finished, page, [page](int code, QProcess::ExitStatus status) {
        page->Finish(status == QProcess::NormalExit ? code : -1);
    });
    connect(process, &QProcess::errorOccurred, page, [page, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            page->FailedToStart(process->errorString());
    });
    page->send = [page, process](const QString& line) {
        process->write(line.toUtf8() + '\n');
        page->Show(line + u'\n');
    };
    page->running = [process] { return process->state() != QProcess::NotRunning; };
    // The process is the page's child and goes with it.
    page->end = [process] { process->kill(); };
    addPage(page, process->workingDirectory() + u'\n' + title, title);
    show();
}

void ConsoleDock::ShowRun(BuildSession* session) {
    if (!session->RunShown())
        return;
    auto* page = new ConsolePage(pages_);
    const int number = session->RunNumber();
    const QPointer<BuildSession> alive(session);
    // Once run 4 of a session starts, the page of run 3 no longer matches and takes none of its
    // output.
    const auto current = [alive, number] {
        return alive && alive->RunNumber() == number && alive->Run();
    };
    connect(session, &BuildSession::RunOutput, page,
            [page, current](BuildSession*, const QString& text) {
                if (current())
                    page->Show(text);
            });
    // Input is shown from the session's signal, not by send, so the "x" that EndRun sends appears
    // too.
    connect(session, &BuildSession::InputSent, page,
            [page, current](BuildSession*, const QString& line) {
                if (current())
                    page->Show(line + u'\n');
            });
    connect(session, &BuildSession::RunFailedToStart, page,
            [page, alive, number](BuildSession*, const QString& why) {
                if (alive->RunNumber() == number)
                    page->FailedToStart(why);
            });
    // Only the number is tested, because the session has already cleared Run() when it emits
    // RunFinished, and current would be false.
    connect(session, &BuildSession::RunFinished, page, [page, alive, number](BuildSession*) {
        if (alive->RunNumber() == number)
            page->Finish(alive->LastExitCode());
    });
    page->send = [alive](const QString& line) {
        if (alive)
            alive->SendInput(line);
    };
    page->running = current;
    // Reached only while running holds, so closing an older page leaves a newer run alone; EndRun
    // also drops a run waiting to start.
    page->end = [alive] {
        if (alive)
            alive->EndRun();
    };
    addPage(page, session->WorkDir() + u'\n' + session->CommandLine(), session->CommandLine());
}
