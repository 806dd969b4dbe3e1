#pragma once

#include <QString>

#include <cstdint>

// The tool-chain driver: the one object through which the editor builds and views
// documents. One instance lives for the whole run (held by the process's guard).
//
// The document fields describe the file of the last SetCurrentFile:
//   FileName        full path of the compile target, the main project file
//   BaseName        its file name without folder and last extension
//   WorkDir         its folder, no trailing separator; working folder of every tool
//   PdfFileName     FileName with the extension ".pdf"
//   EditedFileName  the file handed in, expanded and quoted; the forward-search source
class TTeX {
public:
    TTeX();
    virtual ~TTeX() = default;

    TTeX(const TTeX&) = delete;
    TTeX& operator=(const TTeX&) = delete;

    // Makes name the current document, following its main-project marker, and makes
    // the document's folder the process's current folder. A PDF is shown instead and
    // leaves the document fields as they were.
    void SetCurrentFile(const QString& name);

    // Numbered viewer actions: 2 views the PDF, 3 closes it.
    void ToolAction(int action);

    // Sends a command message (code and zero-terminated text) to the window found by
    // a search, and waits until its handler returned. Without a window the message
    // goes to the application window, which ignores it.
    virtual void SendMessage_COPYDATA(const QString& TargetWindow, std::uint32_t Code,
                                      const QByteArray& Text);

    QString FileName;
    QString BaseName;
    QString WorkDir;
    QString PdfFileName;
    QString EditedFileName;
    bool WaitForTools = false;
    QString FontsConfPath;
};
