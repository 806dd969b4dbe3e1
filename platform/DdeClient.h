#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// A DDE client conversation (the VCL's TDdeClientConv). On Windows it is the system's
// DDE (DDEML: DdeConnect, XTYP_EXECUTE transactions). On Linux it goes over a per-user
// local socket: a DDE server is any program that listens on
//
//     <runtime folder>/dde-<service>-<topic>      (service and topic lower-cased)
//
// and speaks these frames, every integer an unsigned 32-bit little-endian number:
//
//   execute   := 1, length, length bytes: the command text and one zero byte
//   ack       := 1 when the server accepted the command, 0 when it refused it
//
// The server answers each execute with one ack. A conversation is one connection;
// closing it ends the conversation.
class DdeClientConv {
public:
    DdeClientConv();
    ~DdeClientConv();

    DdeClientConv(const DdeClientConv&) = delete;
    DdeClientConv& operator=(const DdeClientConv&) = delete;

    // The command line of the server program, started when no server answers.
    QString ServiceApplication;

    // Linux: the socket of a service's topic.
    static QString SocketPath(const QString& service, const QString& topic);

    // Closes any earlier link and connects. When no server answers, starts
    // ServiceApplication and tries again for up to 5 seconds. True when connected.
    bool SetLink(const QString& service, const QString& topic);
    // Nothing left to do after a successful SetLink; true while connected.
    bool OpenLink();
    // Sends the command; with wait, waits for the server's acknowledgement.
    bool ExecuteMacro(const QByteArray& command, bool wait);
    void CloseLink();

    static constexpr qsizetype MaxCommandSize = 65536;

private:
    // Lets the window work for a moment when called on its thread; else just sleeps.
    static void WaitServicingWindow(int ms);
    // The system's side of a conversation.
    struct Link;
    bool connectOnce(const QString& service, const QString& topic);
    std::unique_ptr<Link> link_;
};
