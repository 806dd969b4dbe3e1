#pragma once

#include <QObject>

class LivePreview;
class PdfPane;
class WindowFrame;

// The PDF beside the text as a viewer of the driver: the dock on the right at the
// window's full height, its toggle on the tool bar, the Options item that chooses it
// over the desktop's viewer, inverse search from a page to its line, and the rule that
// the shown pane follows the current tab's project.
class PdfPaneFeature final : public QObject {
    Q_OBJECT
public:
    explicit PdfPaneFeature(WindowFrame& frame);
    ~PdfPaneFeature() override;

    // In live preview the pane shows the live PDF at the caret.
    void SetLive(LivePreview* live) { live_ = live; }
    // The pane, when shown, shows the PDF of the current tab's project.
    void FollowTab();
    // Opens it again as a session left it.
    void Reopen();
    // Its width and choices kept for the next start.
    void KeepChoices() const;

    PdfPane* Pane() const { return pane_; }

private:
    WindowFrame& frame_;
    PdfPane* pane_ = nullptr;
    LivePreview* live_ = nullptr;
};
