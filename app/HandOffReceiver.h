#pragma once

#include "CommandFrame.h"

#include <QObject>
#include <QPointer>

#include <cstdint>

class CommandServer;
class Document;
class TEditor_F;

// The receiving end of the hand-off: what later starts, the viewers' inverse searches
// and other programs of the user send a main window (CommandFrame.h) is carried out
// on it. Listens under the window's caption for as long as it lives; in front-end
// mode it also takes inverse searches that viewers report on the session bus.
//
// Nothing here waits for the user: a file whose tab holds unsaved text is not
// replaced (TabChoice), and boxes a message causes are shown after it was answered.
class HandOffReceiver : public QObject {
    Q_OBJECT
public:
    explicit HandOffReceiver(TEditor_F& window);
    ~HandOffReceiver() override;

    void Receive(const CommandFrame::Request& request);
    // The command message: code 1 opens a file, 4 shows one for an inverse search,
    // 2 and 3 set the caret's column and line in the tab the last 1 or 4 showed
    // (they are dropped when that file could not be shown).
    void WMCopyData(std::uint32_t code, const QByteArray& text);

private:
    TEditor_F& window_;
    CommandServer* server_ = nullptr;
    // The tab the last code 1 or 4 showed, and whether that failed.
    QPointer<Document> shown_;
    bool showFailed_ = false;
};
