#include "HandOffReceiver.h"

#include "CommandChannel.h"
#include "CommandLine.h"
#include "Document.h"
#include "Editor_U.h"
#include "MessageBoxes.h"
#include "PdfViewer.h"
#include "TSynEdit.h"

#include <QTimer>

#include <exception>

HandOffReceiver::HandOffReceiver(TEditor_F& window)
    : QObject(&window), window_(window),
      server_(new CommandServer([this](const CommandFrame::Request& r) { Receive(r); }, this)) {
    // Where other programs find the window by its caption among the system's windows
    // (Windows), it needs its native window from now on, shown or not.
    window.winId();
    server_->Listen(window.windowTitle());
    if (window.windowTitle() != CommandChannel::FrontEndCaption())
        return;
    // A viewer that reports inverse search on D-Bus lands where the pane's inverse
    // search does: the file shown at the line, in a new tab when no tab holds it.
    // Connecting to the session bus waits until the window has shown itself.
    QTimer::singleShot(0, this, [this] {
        SetInverseSearchHandler([this](const QString& file, int line) {
            MessageBoxes::Guarded(
                [&] { window_.ShowFile(file, TabChoice::Purpose::Navigation, line); });
            window_.show();
            window_.raise();
            window_.activateWindow();
        });
    });
}

HandOffReceiver::~HandOffReceiver() {
    if (window_.windowTitle() == CommandChannel::FrontEndCaption())
        SetInverseSearchHandler({});
}

void HandOffReceiver::Receive(const CommandFrame::Request& request) {
    // The sender waits for our reply, not for the user.
    const MessageBoxes::Deferred later;
    switch (request.kind) {
    case CommandFrame::Kind::CopyData:
        WMCopyData(request.code, request.text);
        break;
    case CommandFrame::Kind::Show:
        // A start's messages end with it: caret codes of the next start without a
        // file act on the active tab.
        shown_ = nullptr;
        showFailed_ = false;
        window_.show();
        break;
    case CommandFrame::Kind::Foreground:
        window_.raise();
        window_.activateWindow();
        break;
    }
}

void HandOffReceiver::WMCopyData(std::uint32_t code, const QByteArray& text) {
    try {
        const QString value = QString::fromUtf8(text);
        switch (code) {
        case CommandLine::OpenFileCode:
        case CommandLine::ShowFileCode:
            shown_ = nullptr;
            showFailed_ = true;
            shown_ = window_.ShowFile(value, code == CommandLine::OpenFileCode
                                                 ? TabChoice::Purpose::HandOff
                                                 : TabChoice::Purpose::Navigation);
            showFailed_ = !shown_;
            break;
        case CommandLine::CaretColumnCode:
        case CommandLine::CaretLineCode: {
            if (showFailed_)
                break;
            const Document* target = shown_ ? shown_.data() : window_.CurrentDocument();
            const int number = CommandLine::ReadInteger(value);
            if (code == CommandLine::CaretColumnCode)
                target->Editor()->SetCaretX(number);
            else
                target->Editor()->SetCaretY(number);
            break;
        }
        default:
            MessageBoxes::Warning(QStringLiteral("PelRavolt received undefined windows Message"));
        }
    } catch (const std::exception&) {
        MessageBoxes::Error(QStringLiteral("Error on Message receiving"));
    }
}
