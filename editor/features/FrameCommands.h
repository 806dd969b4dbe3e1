#pragma once

#include "MessageBoxes.h"

#include <QKeySequence>
#include <QString>

#include <functional>

class QAction;
class QMenu;

using MessageBoxes::Guarded;

// A menu item that runs command (Guarded) when chosen, inserted before `before` or
// appended (an empty command: the caller connects the item). name is the component
// name the item is known by.
QAction* AddCommand(QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys,
                    std::function<void()> command, QAction* before = nullptr);
