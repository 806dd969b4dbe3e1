// Window placement: on X11 the window manager moves the window, so the snapping rule
// is applied when a move has ended (no move for a moment): the grab is taken at the
// first move of a drag, the work area is the primary screen's at that moment.
#include "Editor_U.h"
#include "WindowSnap.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int MoveEndMs = 200;

bool windowManagerMovesWindows() {
    return QGuiApplication::platformName() == u"xcb";
}

SnapRect toSnap(const QRect& r) {
    return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

} // namespace

void TEditor_F::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (!windowManagerMovesWindows() || movingBySnap_ || !isVisible())
        return;
    if (!moveEnd_) {
        moveEnd_ = new QTimer(this);
        moveEnd_->setSingleShot(true);
        moveEnd_->setInterval(MoveEndMs);
        connect(moveEnd_, &QTimer::timeout, this, &TEditor_F::MoveEnded);
    }
    if (!moveEnd_->isActive()) {
        // The window manager moves the window with the cursor, so the cursor's offset
        // from the window's corner is the one of the press on the title bar.
        grabCursor_ = QCursor::pos();
        grabTopLeft_ = frameGeometry().topLeft();
    }
    moveEnd_->start();
}

void TEditor_F::MoveEnded() {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const SnapGrab grab = GrabAt({grabCursor_.x(), grabCursor_.y()},
                                 {grabTopLeft_.x(), grabTopLeft_.y()}, toSnap(work));
    const QRect frame = frameGeometry();
    const QPoint cursor = QCursor::pos();
    const SnapRect snapped =
        SnapMove(toSnap(frame), grab, {cursor.x(), cursor.y()}, frame.width(), frame.height());
    if (snapped.left == frame.left() && snapped.top == frame.top())
        return;
    movingBySnap_ = true;
    move(snapped.left, snapped.top);
    movingBySnap_ = false;
}
