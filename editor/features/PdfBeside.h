#pragma once

#include <QString>

class Settings;
class BuildFeature;
class LiveFeature;
class LivePreview;
class PdfPane;
class PdfPaneFeature;
class WindowFrame;

// The PDF beside the text and live preview, where the build has Qt's PDF module
// (PdfBeside.cpp). A build without it has neither (NoPdfBeside.cpp): their items are
// absent from the menus and the tool bar, and the viewers are the driver's.
class PdfBeside final {
public:
    explicit PdfBeside(WindowFrame& frame);
    PdfBeside(const PdfBeside&) = delete;
    PdfBeside& operator=(const PdfBeside&) = delete;

    // Live preview joins once the builds are there: in live preview, view PDF shows
    // the live PDF.
    void AddLive(WindowFrame& frame, BuildFeature& builds);
    // Opens the pane again as a session left it.
    void Reopen();
    // The pane's width and choices kept for the next start.
    void KeepChoices() const;
    // Whether this build has them.
    static bool Built();
    // Whether the last session ended with the pane open.
    static bool WasOpen(const Settings& settings);

    // Null where there is no pane (and before AddLive for the live preview).
    PdfPane* Pane() const;
    LivePreview* Live() const;

private:
    PdfPaneFeature* pane_ = nullptr; // children of the window
    LiveFeature* live_ = nullptr;
};
