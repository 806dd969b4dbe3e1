#pragma once

#include <QObject>

class QTabWidget;
class QWidget;

// Moving between tabs from the keyboard in every tab, also where Tab itself is typed
// into the text or moves the focus: Ctrl+Tab and Ctrl+PgDown go to the next tab,
// Ctrl+Shift+Tab and Ctrl+PgUp to the one before (both wrap around); the focus lands in
// the new tab's editor.
class TabKeys : public QObject {
    Q_OBJECT
public:
    TabKeys(QWidget* window, QTabWidget* tabs);

    void Move(int step);

private:
    QTabWidget* tabs_;
};
