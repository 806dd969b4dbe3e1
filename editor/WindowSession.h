#pragma once

#include <QList>
#include <QString>

class TabsFrame;

// The tabs of the front end's window as a later start without a file brings them
// back: their files in order, each file's encoding, caret and first line shown, and
// the active tab. Kept in the settings file, section [PelRavoltSession].
namespace WindowSession {

struct Tab {
    QString file;
    QString encoding; // as TextCodec::Decoded::encoding
    int caretLine = 1;
    int caretColumn = 1;
    int firstLine = 0; // the first line shown, from 0
    QList<int> folds;  // folded heading lines, from 0
};
struct State {
    QList<Tab> tabs;
    int active = 0; // index into tabs
};

State Read(const QString& iniFile);
bool Write(const QString& iniFile, const State& state);

// The window's tabs that hold a file.
State Capture(TabsFrame& window);
// Opens the tabs of state in the window, the first in its first tab; files that are
// gone are skipped and listed in gone. Returns the index of the tab to make active.
int Restore(TabsFrame& window, const State& state, QStringList& gone);

} // namespace WindowSession
