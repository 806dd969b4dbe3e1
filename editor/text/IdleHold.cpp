#include "IdleHold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

IdleHold::IdleHold() : QObject(QCoreApplication::instance()) {
    QCoreApplication::instance()->installEventFilter(this);
}

IdleHold& IdleHold::instance() {
    static IdleHold* hold = new IdleHold; // owned by the application
    return *hold;
}

void IdleHold::Hold() {
    instance().sinceKey_.start();
}

bool IdleHold::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Timer || !sinceKey_.isValid())
        return false;
    const qint64 waited = sinceKey_.elapsed();
    if (waited >= HoldMs)
        return false;
    auto* timer = qobject_cast<QTimer*>(watched);
    const QObject* owner = timer ? timer->parent() : nullptr;
    if (!owner || qstrcmp(owner->metaObject()->className(), "QsciScintillaQt") != 0)
        return false;
    // Scintilla still counts its idle work as running, so nothing else stops or
    // starts the timer meanwhile; it is started again once typing may have paused (a
    // key since then holds it once more).
    timer->stop();
    if (!held_.contains(timer)) {
        held_.insert(timer);
        connect(timer, &QObject::destroyed, this, [this, timer] { held_.remove(timer); });
    }
    if (!resumePending_) {
        resumePending_ = true;
        QTimer::singleShot(int(HoldMs - waited), this, &IdleHold::resume);
    }
    return true;
}

void IdleHold::resume() {
    resumePending_ = false;
    const QSet<QTimer*> held = std::exchange(held_, {});
    for (QTimer* timer : held) {
        disconnect(timer, &QObject::destroyed, this, nullptr);
        timer->start(0);
    }
}
