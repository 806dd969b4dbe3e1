// Live preview: the PDF beside the text follows the typing, built in a shadow folder.
#include "BuildResultsDock.h"
#include "Editor_U.h"
#include "LivePreview.h"
#include "OptionItems.h"
#include "PdfPane.h"
#include "TTeX_U.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace {

const QString Section = QStringLiteral("PelRavolt");
const QString Key = QStringLiteral("LivePreview");

} // namespace

// Runs after the PDF pane, the build results and the driver are made, since all three are
// dereferenced here.
void TEditor_F::StartLivePreview() {
    Live_ = new LivePreview(Documents(), *Pdf_, *BuildResults_, *driver_, this);
    QMenu* options = optionsMenu_;
    auto* item = new QAction(QStringLiteral("Live preview"), options);
    item->setObjectName(QStringLiteral("menuLivePreview"));
    item->setCheckable(true);
    item->setToolTip(QStringLiteral("Live preview: the PDF follows the typing, without a save"));
    item->setIconText(QStringLiteral("Live"));
    options->addAction(item);
    ToolBarMain->addSeparator()->setObjectName(QStringLiteral("ToolButtonLiveSeparator"));
    // Menu and tool bar share one action, so their check marks cannot differ.
    ToolBarMain->addAction(item);
    // The tool bar has a button for the action only once it is added, so the name is set
    // afterwards.
    ToolBarMain->widgetForAction(item)->setObjectName(QStringLiteral("ToolButtonLive"));
    connect(item, &QAction::toggled, this, [this](bool on) { Live_->SetOn(on); });
    // Bound last, when the toggled connection is in place: a check mark set from the kept setting
    // then also reaches SetOn.
    options_->Bind(item, Section, Key, false);
}
