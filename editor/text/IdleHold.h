#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSet>

class QTimer;

// Keeps the editors' idle work from running while the user types, and while a text
// just loaded is shown for the first time. After a load, Scintilla wraps the lines not
// shown in idle time, in slices of 10 to 16 ms; a key arriving during one waits for
// its end, and every key sends the wrapping back to the line typed on. Held, the
// slices pause until HoldMs have passed without a key or a load; the lines on screen
// are still wrapped as they are painted.
//
// Scintilla's idle work runs from a QTimer that QScintilla makes as a child of its
// private QsciScintillaQt object, which is no child of the editor widget; the hold
// watches the application's timer events for such timers and acts on nothing else.
class IdleHold : public QObject {
    Q_OBJECT
public:
    static constexpr int HoldMs = 400;

    // A key reached an editor (typed text, input-method text or a command), or a text
    // was loaded: idle work waits HoldMs from now.
    static void Hold();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IdleHold();
    static IdleHold& instance();

    QElapsedTimer sinceKey_;
    QSet<QTimer*> held_;
    bool resumePending_ = false;
    void resume();
};
