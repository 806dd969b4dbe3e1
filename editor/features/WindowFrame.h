#pragma once

#include "TabChoice.h"
#include "TabsFrame.h"

#include <QKeySequence>
#include <Qt>

#include <functional>

class Document;
class QAction;
class QDockWidget;
class QObject;
class QMainWindow;
class OptionItems;
class Settings;
class TTeX;

// What the window offers the features that plug into it (spelling, the project's
// outline and search, folding, builds and their results, the PDF pane, live preview):
// its tabs and documents, verbs to add items to its menus and tool bar, docks, the
// status bar's panels, the settings and their switches, the driver, and showing a file
// at a line. A feature takes this, never the window itself.
class WindowFrame : public TabsFrame {
public:
    // The menus of the menu bar.
    enum class MenuName { File, Edit, Options, Build, Help };
    // Adds a command to menu: an item named name (the component name it is known by)
    // with caption and keys that runs command (Guarded; an empty one leaves the item
    // disabled, or to the caller's connections when it is checkable). With an image (0
    // to 13) it is also that button of the tool bar. It goes before the item named
    // before, or at the end.
    virtual QAction* AddMenuCommand(MenuName menu, const char* name, const QString& caption,
                                    const QKeySequence& keys, int image,
                                    std::function<void()> command,
                                    const char* before = nullptr) = 0;
    virtual void AddMenuSeparator(MenuName menu, const char* name,
                                  const char* before = nullptr) = 0;
    // Runs refresh each time menu is about to show, while context lives.
    virtual void WhenMenuShows(MenuName menu, QObject* context, std::function<void()> refresh) = 0;
    // Puts item on the tool bar as a button named name, after a separator named
    // separatorName when one is given.
    virtual void AddToolButton(QAction* item, const char* name,
                               const char* separatorName = nullptr) = 0;
    // The status bar's panels.
    enum class Panel { File, Caret, Font, Spellers };
    virtual QString StatusText(Panel panel) const = 0;
    virtual void SetStatusText(Panel panel, const QString& text) = 0;
    // Runs changed each time another tab is shown, while context lives.
    virtual void WhenTabShown(QObject* context, std::function<void()> changed) = 0;
    // The window as the parent of dialogs and docks, and for laying docks out.
    virtual QMainWindow& Window() = 0;
    virtual void AddDock(QDockWidget* dock, Qt::DockWidgetArea area) = 0;
    virtual OptionItems& Options() const = 0;
    // The settings file, through the keys of its table.
    virtual const ::Settings& Settings() const = 0;
    virtual TTeX& Driver() const = 0;
    // Shows file in a tab chosen for purpose, the caret on line and column when above
    // 0; nullptr when it is not shown.
    virtual Document* ShowFile(const QString& file, TabChoice::Purpose purpose, int line = 0,
                               int column = 0) = 0;
    // Goes to line and column of file (a tab of its own when it is in none) and gives
    // its editor the keys: what the build results, the outline, search results and
    // inverse search lead to. A file that cannot be read is said in a box.
    virtual void ShowAndFocus(const QString& file, int line, int column = 0) = 0;

protected:
    ~WindowFrame() = default;
};
