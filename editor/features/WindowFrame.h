#pragma once

#include "TabChoice.h"
#include "TabsFrame.h"

#include <QKeySequence>
#include <Qt>

#include <functional>

class Document;
class QAction;
class QDockWidget;
class QLabel;
class QMainWindow;
class QMenu;
class QToolBar;
class OptionItems;
class Settings;
class TTeX;

// What the window offers the features that plug into it (spelling, the project's
// outline and search, folding, builds and their results, the PDF pane, live preview):
// its tabs and documents, its menus to add their items to, the tool bar, docks and the
// status bar, the settings switches, the driver, and showing a file at a line. A
// feature takes this, never the window itself.
class WindowFrame : public TabsFrame {
public:
    // The menus of the menu bar.
    enum class MenuName { File, Edit, Options, Build, Help };
    virtual QMenu* Menu(MenuName menu) const = 0;
    // Adds a command at the end of menu: an item named name (the component name it is
    // known by) with caption and keys that runs command (Guarded; an empty one leaves
    // the item disabled). With an image (0 to 13) it is also that button of the tool
    // bar.
    virtual QAction* AddMenuCommand(MenuName menu, const char* name, const QString& caption,
                                    const QKeySequence& keys, int image,
                                    std::function<void()> command) = 0;
    virtual void AddMenuSeparator(MenuName menu, const char* name) = 0;
    virtual QToolBar* ToolBar() const = 0;
    // The window as the parent of dialogs and docks, and for laying docks out.
    virtual QMainWindow& Window() = 0;
    virtual void AddDock(QDockWidget* dock, Qt::DockWidgetArea area) = 0;
    // The status bar's panel 0 to 3 (file, caret, font, spellers).
    virtual QLabel* StatusPanel(int index) const = 0;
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
