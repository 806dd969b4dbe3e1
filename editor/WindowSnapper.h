#pragma once

#include <QObject>
#include <QPoint>

class QTimer;
class QWidget;

// Window placement: on X11 the window manager moves the window, so the snapping rule
// is applied when a move has ended (no move for a moment): the grab is taken at the
// first move of a drag, the work area is the primary screen's at that moment.
class WindowSnapper final : public QObject {
    Q_OBJECT
public:
    explicit WindowSnapper(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MoveEnded();

    QWidget* window_;
    QTimer* moveEnd_ = nullptr;
    bool movingBySnap_ = false;
    QPoint grabCursor_;
    QPoint grabTopLeft_;
};
