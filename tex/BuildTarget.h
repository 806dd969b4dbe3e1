#pragma once

#include <QString>

// The document a build or a view acts on, as a value taken when the command is
// chosen: the main project file the edited file builds (its main-project marker
// followed), that file's folder, base name and PDF, and the edited file itself (the
// source of a forward search). A command keeps its target to its end, whatever tab
// is shown or built meanwhile.
struct BuildTarget {
    QString FileName;       // full path of the compile target, the main project file
    QString BaseName;       // its file name without folder and last extension
    QString WorkDir;        // its folder, no trailing separator; every tool's working folder
    QString PdfFileName;    // FileName with the extension ".pdf"
    QString EditedFileName; // the file handed in, expanded and quoted; empty when missing
    // The marker names a PDF: that PDF is shown instead, and the rest is empty.
    QString PdfToShow;

    bool IsDocument() const { return !FileName.isEmpty(); }
    QString FileWith(const QString& extension) const {
        return WorkDir + u'/' + BaseName + extension;
    }

    // The target of the file name (expanded against the current folder), following
    // the main-project marker in its first lines on disk. A file that does not exist
    // gives no document.
    static BuildTarget For(const QString& name);
    // The same with the main project file already known (an open document says it
    // from its text, unsaved lines included).
    static BuildTarget For(const QString& name, const QString& main);
};
