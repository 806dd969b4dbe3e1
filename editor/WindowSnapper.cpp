/*
 * Snaps the window after a drag on the xcb platform, where the move itself is not under the
 * program's control. The event filter notes cursor and corner at the first move and restarts a
 * timer at each further one; when it runs out, MoveEnded computes the snapped place and moves the
 * window there.
 */
#include "WindowSnapper.h"

#include "WindowSnap.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int MoveEndMs = 200;

bool windowManagerMovesWindows() {
    return QGuiApplication::platformName() == u"xcb";
}

// QRect::right() is left + width - 1, while SnapRect gets edges one past the end: a 1920 by 1080
// rectangle at 0,0 becomes {0, 0, 1920, 1080}.
SnapRect toSnap(const QRect& r) {
    return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

} // namespace

WindowSnapper::WindowSnapper(QWidget* window) : QObject(window), window_(window) {
    moveEnd_ = new QTimer(this);
    moveEnd_->setSingleShot(true);
    moveEnd_->setInterval(MoveEndMs);
    connect(moveEnd_, &QTimer::timeout, this, &WindowSnapper::MoveEnded);
    window->installEventFilter(this);
}

bool WindowSnapper::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != QEvent::Move || !windowManagerMovesWindows() ||
        movingBySnap_ || !window_->isVisible())
        return false;
    if (!moveEnd_->isActive()) {
        // The window manager moves the window with the cursor, so the cursor's offset
        // from the window's corner is the one of the press on the title bar.
        grabCursor_ = QCursor::pos();
        grabTopLeft_ = window_->frameGeometry().topLeft();
    }
    // Restarts the wait, so a pause of 200 ms counts as the end of the drag and the next move
    // takes a new grab.
    moveEnd_->start();
    return false;
}

void WindowSnapper::MoveEnded() {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const SnapGrab grab = GrabAt({grabCursor_.x(), grabCursor_.y()},
                                 {grabTopLeft_.x(), grabTopLeft_.y()}, toSnap(work));
    const QRect frame = window_->frameGeometry();
    const QPoint cursor = QCursor::pos();
    const SnapRect snapped =
        SnapMove(toSnap(frame), grab, {cursor.x(), cursor.y()}, frame.width(), frame.height());
    // Already in place: moving again would cause needless move events.
    if (snapped.left == frame.left() && snapped.top == frame.top())
        return;
    // Keeps move events delivered during this call from being taken for a new drag.
    movingBySnap_ = true;
    window_->move(snapped.left, snapped.top);
    movingBySnap_ = false;
}
