#pragma once

#include <QObject>
#include <QString>

class QTimer;
class TabsFrame;

// Keeps the window's session (WindowSession) in the settings file as the tabs change:
// a file opened, renamed or closed, another tab shown. A window that is killed comes
// back at the next start with the tabs it had a moment before, not those of its last
// clean end. Writes are gathered (one a second at most).
class SessionKeeper : public QObject {
    Q_OBJECT
public:
    SessionKeeper(TabsFrame& window, QString iniFile, QObject* parent);

    // Writes the session now (the window closes).
    void WriteNow();

private:
    TabsFrame& window_;
    QString iniFile_;
    QTimer* timer_;
};
