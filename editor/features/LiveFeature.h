#pragma once

#include <QObject>

class BuildResultsDock;
class LivePreview;
class PdfPane;
class WindowFrame;

// Live preview: the PDF beside the text follows the typing, built in a shadow folder.
// Its switch is in the Options menu and on the tool bar, kept in the settings file.
class LiveFeature final : public QObject {
    Q_OBJECT
public:
    LiveFeature(WindowFrame& frame, PdfPane& pane, BuildResultsDock& results);

    LivePreview* Live() const { return live_; }

private:
    LivePreview* live_ = nullptr;
};
