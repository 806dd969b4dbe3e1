#pragma once

#include <QProcessEnvironment>
#include <QString>

// The desktop's file associations: on Windows the shell's (FindExecutableW); on Linux
// mimeapps.list and desktop entries, read by GIO, standing in for them.
namespace DesktopAssociation {

// FindExecutable: full path of the program that opens an existing file by default;
// empty when the file does not exist or nothing opens it.
QString FindExecutable(const QString& file);

// Linux only: MIME types and desktop entries.

// MIME type of a file by its name, or of a bare extension such as ".pdf".
QString MimeTypeForName(const QString& name);

// The desktop entry (such as "org.gnome.Evince.desktop") that opens mimeType by
// default, or empty.
QString DefaultDesktopEntry(const QString& mimeType);

// The Exec line of a desktop entry found in the XDG data folders, or empty.
QString DesktopEntryExec(const QString& desktopId);

// The program of an Exec line, resolved on PATH to a full path; empty when none.
QString ExecProgram(const QString& exec, const QProcessEnvironment& environment);

} // namespace DesktopAssociation
