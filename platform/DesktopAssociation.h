#pragma once

#include <QProcessEnvironment>
#include <QString>

// The desktop's file associations (mimeapps.list and desktop entries, read by GIO), standing in for
// the Windows file associations.
namespace DesktopAssociation {

// MIME type of a file by its name, or of a bare extension such as ".pdf".
QString MimeTypeForName(const QString& name);

// The desktop entry (such as "org.gnome.Evince.desktop") that opens mimeType by
// default, or empty.
QString DefaultDesktopEntry(const QString& mimeType);

// The Exec line of a desktop entry found in the XDG data folders, or empty.
QString DesktopEntryExec(const QString& desktopId);

// The program of an Exec line, resolved on PATH to a full path; empty when none.
QString ExecProgram(const QString& exec, const QProcessEnvironment& environment);

// FindExecutable: full path of the program that opens an existing file by default;
// empty when the file does not exist or nothing opens it.
QString FindExecutable(const QString& file);

} // namespace DesktopAssociation
