/*
 * Gives the window one action for each direction, with that direction's shortcuts and a step of 1
 * or -1. Both actions end in Move, which wraps around the tab count and hands the focus to the
 * page it lands on.
 */
#include "TabKeys.h"

#include <QAction>
#include <QTabWidget>
#include <QWidget>

TabKeys::TabKeys(QWidget* window, QTabWidget* tabs) : QObject(window), tabs_(tabs) {
    const auto add = [&](const char* name, QList<QKeySequence> keys, int step) {
        auto* action = new QAction(window);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, step] { Move(step); });
        window->addAction(action);
    };
    add("nextTab",
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, 1);
    add("previousTab",
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        -1);
}

void TabKeys::Move(int step) {
    const int count = tabs_->count();
    if (count < 2)
        return;
    // Adding count keeps the remainder from going negative: with three tabs, -1 from tab 0 gives
    // (0 - 1 + 3) % 3 = 2.
    tabs_->setCurrentIndex((tabs_->currentIndex() + step + count) % count);
    if (QWidget* page = tabs_->currentWidget())
        page->setFocus();
}
