/*
 * Builds a menu item owned by its menu, with the object name other code finds it by, and routes
 * its triggered signal through Guarded when a command is given.
 */
#include "FrameCommands.h"

#include <QAction>
#include <QMenu>

QAction* AddCommand(QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys,
                    std::function<void()> command, QAction* before) {
    auto* action = new QAction(caption, menu);
    action->setObjectName(QString::fromUtf8(name));
    action->setShortcut(keys);
    menu->insertAction(before, action);
    if (command)
        QObject::connect(action, &QAction::triggered, action,
                         [command = std::move(command)] { Guarded(command); });
    return action;
}
