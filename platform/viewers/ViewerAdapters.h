#pragma once

#include "PdfViewer.h"

// One factory per viewer, each in a file of its own beside this header.
std::unique_ptr<PdfViewer> MakeZathuraViewer();
std::unique_ptr<PdfViewer> MakeEvinceViewer();
std::unique_ptr<PdfViewer> MakeOkularViewer();
std::unique_ptr<PdfViewer> MakeQpdfviewViewer();

// Evince reports inverse search as a D-Bus signal: listen for it (once) and pass it on.
void ListenForEvinceInverseSearch(const InverseSearchHandler& handler);
