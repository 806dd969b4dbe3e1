/*
 * Fills the window's menu bar and tool bar from the same actions, so a button and its menu item
 * share state, icon and command. Menus are stored by MenuName and must be added before anything is
 * placed in them. Items with an image are remembered by its index, and MakeToolBar later turns
 * them into buttons in a fixed order. AddToolButton needs the tool bar that MakeToolBar creates,
 * so it comes last.
 */
#include "FrameMenus.h"

#include "FrameCommands.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Drops only the first ampersand, the mnemonic mark: "Find in pro&ject" becomes "Find in project".
// A caption without one comes back unchanged.
QString withoutFirstAmpersand(QString caption) {
    const qsizetype amp = caption.indexOf(u'&');
    if (amp >= 0)
        caption.remove(amp, 1);
    return caption;
}

} // namespace

FrameMenus::FrameMenus(QMainWindow& window, QIcon (*icon)(int)) : window_(window), icon_(icon) {}

QMenu* FrameMenus::AddMenu(MenuName which, const char* name, const QString& caption) {
    QMenu* menu = window_.menuBar()->addMenu(caption);
    menu->setObjectName(QString::fromUtf8(name));
    menus_[int(which)] = menu;
    return menu;
}

QAction* FrameMenus::AddCommand(QMenu* menu, const char* name, const QString& caption,
                                const QKeySequence& keys, int image, std::function<void()> command,
                                QAction* before) {
    QAction* action = ::AddCommand(menu, name, caption, keys, std::move(command), before);
    // A negative image means a menu item only. Otherwise the index must fit withImage_ (0 to 13),
    // and a second item with the same image takes the place of the first.
    if (image >= 0) {
        action->setIcon(icon_(image));
        action->setProperty("imageIndex", image);
        withImage_[image] = action;
    }
    return action;
}

QAction* FrameMenus::AddCommand(MenuName menu, const char* name, const QString& caption,
                                const QKeySequence& keys, int image, std::function<void()> command,
                                const char* before) {
    return AddCommand(Menu(menu), name, caption, keys, image, std::move(command),
                      itemNamed(menu, before));
}

// Returns the first match in menu order. An unknown name gives null just as no name does, so the
// new item then lands at the end of the menu without complaint.
QAction* FrameMenus::itemNamed(MenuName menu, const char* name) const {
    if (!name)
        return nullptr;
    for (QAction* action : Menu(menu)->actions())
        if (action->objectName() == QLatin1String(name))
            return action;
    return nullptr;
}

void FrameMenus::AddSeparator(MenuName menu, const char* name, const char* before) {
    Menu(menu)->insertSeparator(itemNamed(menu, before))->setObjectName(QString::fromUtf8(name));
}

void FrameMenus::WhenShows(MenuName menu, QObject* context, std::function<void()> refresh) {
    QObject::connect(Menu(menu), &QMenu::aboutToShow, context, std::move(refresh));
}

void FrameMenus::MakeToolBar() {
    toolBar_ = window_.addToolBar(QStringLiteral("ToolBarMain"));
    toolBar_->setObjectName(QStringLiteral("ToolBarMain"));
    toolBar_->setMovable(false);
    toolBar_->setFixedHeight(34);
    toolBar_->setIconSize(QSize(22, 22));
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    struct Button {
        const char* name;
        int image; // -1: a separator this wide
        int separatorWidth;
    };
    // In order from left to right, which the numbers in the names do not follow. Images 0 to 13
    // appear once each, so all fourteen items must exist by now.
    const Button buttons[] = {
        {"ToolButton1", 0, 0},    {"ToolButton2", 1, 0},   {"ToolButton3", 2, 0},
        {"ToolButton4", 3, 0},    {"ToolButton5", -1, 13}, {"ToolButton6", 4, 0},
        {"ToolButton7", 5, 0},    {"ToolButton8", 6, 0},   {"ToolButton9", 7, 0},
        {"ToolButton11", -1, 12}, {"ToolButton10", 8, 0},  {"ToolButton12", 9, 0},
        {"ToolButton17", -1, 14}, {"ToolButton13", 10, 0}, {"ToolButton14", 11, 0},
        {"ToolButton15", 12, 0},  {"ToolButton16", 13, 0},
    };
    for (const Button& b : buttons) {
        if (b.image < 0) {
            QAction* separator = toolBar_->addSeparator();
            separator->setObjectName(QString::fromUtf8(b.name));
            toolBar_->widgetForAction(separator)->setFixedWidth(b.separatorWidth);
            continue;
        }
        // A missing item would be null here, and the calls on its button below would fail.
        QAction* action = withImage_[b.image];
        toolBar_->addAction(action);
        QWidget* button = toolBar_->widgetForAction(action);
        button->setObjectName(QString::fromUtf8(b.name));
        button->setFixedSize(32, 30);
        // The cast holds because QToolBar makes a QToolButton for a plain action.
        static_cast<QToolButton*>(button)->setAutoRaise(true);
        // The hint is the item's caption.
        button->setToolTip(withoutFirstAmpersand(action->text()));
    }
}

void FrameMenus::AddToolButton(QAction* item, const char* name, const char* separatorName) {
    if (separatorName)
        toolBar_->addSeparator()->setObjectName(QString::fromUtf8(separatorName));
    toolBar_->addAction(item);
    toolBar_->widgetForAction(item)->setObjectName(QString::fromUtf8(name));
}
