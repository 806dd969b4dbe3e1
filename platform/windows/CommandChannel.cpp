// Windows: a main window is found by its caption (FindWindowA) and sent WM_COPYDATA,
// ShowWindow and SetForegroundWindow; the receiving window takes WM_COPYDATA through
// a native event filter.
#include "CommandChannel.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QThread>

#include <windows.h>

// The system's macro would rename this program's own function.
#undef FindWindow

namespace {

HWND windowOf(const QString& caption) {
    return FindWindowA(nullptr, caption.toLocal8Bit().constData());
}

// The WM_COPYDATA messages sent to the top-level window bearing caption, as requests.
class CopyDataFilter final : public QAbstractNativeEventFilter {
public:
    CopyDataFilter(QString caption, CommandServer::Handler& handler)
        : caption_(std::move(caption)), handler_(handler) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
        if (type != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message != WM_COPYDATA || !isOurs(msg->hwnd))
            return false;
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(msg->lParam);
        // The text is the bytes before the first zero; without one the message is
        // malformed and refused.
        if (!data || data->cbData == 0 || !data->lpData ||
            data->cbData > DWORD(CommandFrame::MaxFrameSize))
            return refuse(result);
        const QByteArray bytes(static_cast<const char*>(data->lpData), int(data->cbData));
        const qsizetype zero = bytes.indexOf('\0');
        if (zero < 0)
            return refuse(result);
        CommandFrame::Request request;
        request.kind = CommandFrame::Kind::CopyData;
        request.code = std::uint32_t(data->dwData);
        request.text = bytes.left(zero);
        handler_(request);
        *result = 0;
        return true;
    }

private:
    bool isOurs(HWND window) const {
        if (!window || GetAncestor(window, GA_ROOT) != window)
            return false;
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process != GetCurrentProcessId())
            return false;
        wchar_t title[256] = {};
        GetWindowTextW(window, title, 256);
        return QString::fromWCharArray(title) == caption_;
    }
    static bool refuse(qintptr* result) {
        *result = 0;
        return true;
    }

    QString caption_;
    CommandServer::Handler& handler_;
};

} // namespace

namespace CommandChannel {

QString SocketPath(const QString& caption) {
    return caption;
}

Sent Send(const QString& window, const QByteArray& frame, int replyMs) {
    HWND target = windowOf(window);
    if (!target)
        return Sent::Unreachable;
    CommandFrame::Request request;
    qsizetype consumed = 0;
    if (CommandFrame::DecodeRequest(frame, request, consumed) != CommandFrame::Parse::Complete)
        return Sent::Unreachable;
    switch (request.kind) {
    case CommandFrame::Kind::Show:
        ShowWindow(target, IsIconic(target) ? SW_RESTORE : SW_SHOW);
        return Sent::Delivered;
    case CommandFrame::Kind::Foreground:
        SetForegroundWindow(target);
        return Sent::Delivered;
    case CommandFrame::Kind::CopyData:
        break;
    }
    QByteArray text = request.text;
    text.append('\0');
    COPYDATASTRUCT data{};
    data.dwData = ULONG_PTR(request.code);
    data.cbData = DWORD(text.size());
    data.lpData = text.data();
    if (replyMs < 0) {
        // Waits while the window handles it (it may ask the user something); a window
        // that goes away ends the wait with no result.
        SetLastError(0);
        SendMessageA(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
        return GetLastError() == 0 ? Sent::Delivered : Sent::Unreachable;
    }
    DWORD_PTR result = 0;
    if (SendMessageTimeoutA(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                            SMTO_NORMAL | SMTO_ABORTIFHUNG, UINT(replyMs), &result))
        return Sent::Delivered;
    return GetLastError() == ERROR_TIMEOUT ? Sent::Silent : Sent::Unreachable;
}

QString FindWindow(const QString& caption, QDeadlineTimer deadline) {
    for (;;) {
        if (windowOf(caption))
            return caption;
        if (deadline.hasExpired())
            return {};
        QThread::msleep(50);
    }
}

} // namespace CommandChannel

CommandServer::CommandServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), retry_(nullptr), check_(nullptr) {}

CommandServer::~CommandServer() {
    if (messages_)
        QCoreApplication::instance()->removeNativeEventFilter(messages_.get());
}

int CommandServer::MaxServed() {
    return 16;
}

bool CommandServer::Listen(const QString& caption) {
    // A window of another process bearing the caption already takes its messages.
    if (HWND other = windowOf(caption)) {
        DWORD process = 0;
        GetWindowThreadProcessId(other, &process);
        if (process != GetCurrentProcessId())
            return false;
    }
    if (messages_)
        QCoreApplication::instance()->removeNativeEventFilter(messages_.get());
    caption_ = caption;
    messages_ = std::make_unique<CopyDataFilter>(caption, handler_);
    QCoreApplication::instance()->installNativeEventFilter(messages_.get());
    return true;
}
