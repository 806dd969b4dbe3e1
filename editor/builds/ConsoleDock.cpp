#include "ConsoleDock.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStringDecoder>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

class ConsolePage : public QWidget {
public:
    ConsolePage(QProcess* process, ConsoleDock* dock, QWidget* parent)
        : QWidget(parent), process_(process) {
        process->setParent(this);
        output_ = new QPlainTextEdit(this);
        output_->setObjectName(QStringLiteral("output"));
        output_->setReadOnly(true);
        output_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        output_->setMaximumBlockCount(20000);
        input_ = new QLineEdit(this);
        input_->setObjectName(QStringLiteral("input"));
        input_->setPlaceholderText(QStringLiteral("Input to the program"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(output_);
        layout->addWidget(input_);

        process->setProcessChannelMode(QProcess::MergedChannels);
        connect(process, &QProcess::readyReadStandardOutput, this, [this, dock] {
            const QString text = decoder_(process_->readAllStandardOutput());
            show(text);
            emit dock->RunOutput(process_, text);
        });
        connect(process, &QProcess::finished, this,
                [this, dock](int code, QProcess::ExitStatus status) {
                    show(status == QProcess::NormalExit
                             ? QStringLiteral("\n[finished with exit code %1]\n").arg(code)
                             : QStringLiteral("\n[ended]\n"));
                    input_->setEnabled(false);
                    emit dock->RunFinished(process_);
                });
        connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                show(QStringLiteral("[could not start: %1]\n").arg(process_->errorString()));
                input_->setEnabled(false);
            }
        });
        connect(input_, &QLineEdit::returnPressed, this, [this] {
            Type(input_->text());
            input_->clear();
        });
    }

    QProcess* Process() const { return process_; }
    bool Running() const { return process_->state() != QProcess::NotRunning; }
    void Type(const QString& line) {
        process_->write(line.toUtf8() + '\n');
        show(line + u'\n');
    }

    ~ConsolePage() override {
        if (process_->state() != QProcess::NotRunning) {
            process_->kill();
            process_->waitForFinished(1000);
        }
    }

private:
    void show(const QString& text) {
        output_->moveCursor(QTextCursor::End);
        output_->insertPlainText(text);
        output_->moveCursor(QTextCursor::End);
    }

    QProcess* process_;
    QPlainTextEdit* output_;
    QLineEdit* input_;
    QStringDecoder decoder_{QStringDecoder::Utf8};
};

} // namespace

ConsoleDock::ConsoleDock(QWidget* parent) : QDockWidget(QStringLiteral("Console"), parent) {
    setObjectName(QStringLiteral("ConsoleDock"));
    pages_ = new QTabWidget(this);
    pages_->setTabsClosable(true);
    pages_->setDocumentMode(true);
    connect(pages_, &QTabWidget::tabCloseRequested, this, [this](int index) {
        QWidget* page = pages_->widget(index);
        pages_->removeTab(index);
        delete page;
        if (pages_->count() == 0)
            hide();
    });
    setWidget(pages_);
    hide();
}

void ConsoleDock::Attach(QProcess* process, const QString& title) {
    Attach(process, title, true);
}

void ConsoleDock::Attach(QProcess* process, const QString& title, bool reveal) {
    const QString key = process->workingDirectory() + u'\n' + title;
    int index = -1;
    for (int i = 0; i < pages_->count(); ++i) {
        auto* old = static_cast<ConsolePage*>(pages_->widget(i));
        if (old->property("runKey").toString() == key && !old->Running()) {
            index = i;
            pages_->removeTab(i);
            delete old;
            break;
        }
    }
    auto* page = new ConsolePage(process, this, pages_);
    page->setProperty("runKey", key);
    index = index < 0 ? pages_->addTab(page, title) : pages_->insertTab(index, page, title);
    pages_->setTabToolTip(index, title);
    pages_->setCurrentIndex(index);
    if (reveal)
        show();
    emit RunStarted(process, title);
}

void ConsoleDock::SendInput(QProcess* process, const QString& line) {
    for (int i = 0; i < pages_->count(); ++i) {
        auto* page = static_cast<ConsolePage*>(pages_->widget(i));
        if (page->Process() == process && page->Running())
            page->Type(line);
    }
}
