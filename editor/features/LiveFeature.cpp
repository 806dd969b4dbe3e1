/*
 * Creates the live preview and its one switch, a checkable action shared by the Options menu and
 * the tool bar, whose toggled signal turns the preview on and off.
 */
#include "LiveFeature.h"
#include "Settings.h"

#include "FrameCommands.h"
#include "LivePreview.h"
#include "OptionItems.h"
#include "WindowFrame.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

LiveFeature::LiveFeature(WindowFrame& frame, PdfPane& pane, BuildResultsDock& results)
    : QObject(&frame.Window()) {
    live_ = new LivePreview(frame.Documents(), pane, results, frame.Driver(), this);
    QAction* item = frame.Menus().AddCommand(WindowFrame::MenuName::Options, "menuLivePreview",
                                             QStringLiteral("Live preview"), {}, -1, {});
    item->setCheckable(true);
    item->setToolTip(QStringLiteral("Live preview: the PDF follows the typing, without a save"));
    item->setIconText(QStringLiteral("Live"));
    frame.Menus().AddToolButton(item, "ToolButtonLive", "ToolButtonLiveSeparator");
    connect(item, &QAction::toggled, live_, [this](bool on) { live_->SetOn(on); });
    // Bound after the connection above, so that a kept "on" is seen as a toggle and starts the
    // preview.
    frame.Options().Bind(item, SettingKeys::LivePreview);
}
