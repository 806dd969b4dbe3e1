// Windows: a DDE conversation through the system's DDE management library: a client
// instance, a conversation with a service's topic, and execute transactions whose
// data is the command as UTF-16 text ending in a zero.
#include "DdeClient.h"

#include <QDeadlineTimer>

#include <windows.h>

#include <ddeml.h>

struct DdeClientConv::Link {
    DWORD instance = 0;
    HCONV conversation = nullptr;
};

namespace {

HDDEDATA CALLBACK ignoreEverything(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
    return nullptr;
}

} // namespace

DdeClientConv::DdeClientConv() = default;

DdeClientConv::~DdeClientConv() {
    CloseLink();
}

QString DdeClientConv::SocketPath(const QString&, const QString&) {
    return {};
}

bool DdeClientConv::connectOnce(const QString& service, const QString& topic) {
    auto link = std::make_unique<Link>();
    if (DdeInitializeW(&link->instance, ignoreEverything, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR)
        return false;
    const std::wstring serviceName = service.toStdWString();
    const std::wstring topicName = topic.toStdWString();
    HSZ serviceHandle = DdeCreateStringHandleW(link->instance, serviceName.c_str(), CP_WINUNICODE);
    HSZ topicHandle = DdeCreateStringHandleW(link->instance, topicName.c_str(), CP_WINUNICODE);
    link->conversation = DdeConnect(link->instance, serviceHandle, topicHandle, nullptr);
    DdeFreeStringHandle(link->instance, serviceHandle);
    DdeFreeStringHandle(link->instance, topicHandle);
    if (!link->conversation) {
        DdeUninitialize(link->instance);
        return false;
    }
    link_ = std::move(link);
    return true;
}

bool DdeClientConv::OpenLink() {
    return link_ && link_->conversation;
}

bool DdeClientConv::ExecuteMacro(const QByteArray& command, bool wait) {
    if (!OpenLink() || command.size() + 1 > MaxCommandSize)
        return false;
    std::wstring text = QString::fromUtf8(command).toStdWString();
    text.push_back(L'\0');
    const DWORD bytes = DWORD(text.size() * sizeof(wchar_t));
    // Waiting: the system's own wait for the server's acknowledgement, up to ten
    // seconds; otherwise an asynchronous transaction.
    DWORD result = 0;
    HDDEDATA done = DdeClientTransaction(reinterpret_cast<LPBYTE>(text.data()), bytes,
                                         link_->conversation, nullptr, CF_UNICODETEXT, XTYP_EXECUTE,
                                         wait ? 10000 : TIMEOUT_ASYNC, &result);
    return done != nullptr;
}

void DdeClientConv::CloseLink() {
    if (!link_)
        return;
    DdeDisconnect(link_->conversation);
    DdeUninitialize(link_->instance);
    link_.reset();
}
