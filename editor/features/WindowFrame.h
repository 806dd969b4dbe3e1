#pragma once

#include "FrameMenus.h"
#include "TabChoice.h"
#include "TabsFrame.h"

#include <Qt>

#include <functional>

class Document;
class QDockWidget;
class QObject;
class QMainWindow;
class OptionItems;
class Settings;
class TTeX;

// What the window offers the features that plug into it (spelling, the project's
// outline and search, folding, builds and their results, the PDF pane, live preview):
// its tabs and documents, its menus and tool bar to add items to, docks, the
// status bar's panels, the settings and their switches, the driver, and showing a file
// at a line. A feature takes this, never the window itself.
class WindowFrame : public TabsFrame {
public:
    using MenuName = FrameMenus::MenuName;
    // The menu bar and the tool bar, to add commands and buttons to.
    virtual FrameMenus& Menus() = 0;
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
