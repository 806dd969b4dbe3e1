#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>

class QAction;
class QIcon;
class QMainWindow;
class QMenu;
class QObject;
class QToolBar;

// The window's menu bar and tool bar as the window and its features fill them: menus by
// name, commands placed by the name of the item they go before, and the tool bar, whose
// buttons are the menu items with images (New File 0 ... Finalize 13) and what features
// add after them.
class FrameMenus {
public:
    // The menus of the menu bar.
    enum class MenuName { File, Edit, Options, Build, Help };

    // icon gives the image of an index.
    FrameMenus(QMainWindow& window, QIcon (*icon)(int));
    FrameMenus(const FrameMenus&) = delete;
    FrameMenus& operator=(const FrameMenus&) = delete;

    // A new menu of the menu bar, named name (its component name).
    QMenu* AddMenu(MenuName which, const char* name, const QString& caption);
    QMenu* Menu(MenuName which) const { return menus_[int(which)]; }

    // Adds a command to menu: an item named name (the component name it is known by)
    // with caption and keys that runs command (Guarded; an empty one leaves the item to
    // the caller's connections). With an image (0 to 13) it is also that button of the
    // tool bar. It goes before the item named before, or at the end.
    QAction* AddCommand(MenuName menu, const char* name, const QString& caption,
                        const QKeySequence& keys, int image, std::function<void()> command,
                        const char* before = nullptr);
    // The same on a menu of the window's own (a submenu).
    QAction* AddCommand(QMenu* menu, const char* name, const QString& caption,
                        const QKeySequence& keys, int image, std::function<void()> command,
                        QAction* before = nullptr);
    void AddSeparator(MenuName menu, const char* name, const char* before = nullptr);
    // Runs refresh each time menu is about to show, while context lives.
    void WhenShows(MenuName menu, QObject* context, std::function<void()> refresh);

    // Makes the tool bar of the items with images (once they are all there).
    void MakeToolBar();
    // Puts item on the tool bar as a button named name, after a separator named
    // separatorName when one is given.
    void AddToolButton(QAction* item, const char* name, const char* separatorName = nullptr);

private:
    // The item of menu named name, or null (the end).
    QAction* itemNamed(MenuName menu, const char* name) const;

    QMainWindow& window_;
    QIcon (*icon_)(int);
    QMenu* menus_[5] = {};
    QAction* withImage_[14] = {};
    QToolBar* toolBar_ = nullptr;
};
