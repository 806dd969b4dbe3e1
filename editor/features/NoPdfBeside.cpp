#include "PdfBeside.h"

// A build without Qt's PDF module: no pane, no live preview; views go to the viewer
// the driver chooses.

PdfBeside::PdfBeside(WindowFrame&) {}

void PdfBeside::AddLive(WindowFrame&, BuildFeature&) {}

void PdfBeside::Reopen() {}

void PdfBeside::KeepChoices() const {}

bool PdfBeside::Built() {
    return false;
}

bool PdfBeside::WasOpen(const Settings&) {
    return false;
}

PdfPane* PdfBeside::Pane() const {
    return nullptr;
}

LivePreview* PdfBeside::Live() const {
    return nullptr;
}
