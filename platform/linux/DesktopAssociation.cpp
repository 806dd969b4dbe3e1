/*
 * Finds the program that the desktop would open a file with. FindExecutable runs the chain: the
 * name gives a MIME type, the type a desktop entry, the entry its Exec line, and the first word of
 * that line is resolved to a program. A step that finds nothing returns an empty string, which the
 * lookups of the entry and of its Exec line pass on.
 */
#include "DesktopAssociation.h"

// GLib names struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "Programs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace DesktopAssociation {

QString MimeTypeForName(const QString& name) {
    // A bare extension gets a stem, ".pdf" becoming "x.pdf", so that it is matched like an
    // ordinary file name.
    const QString probe = name.startsWith(u'.') ? QStringLiteral("x") + name : name;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(probe, QMimeDatabase::MatchExtension);
    // The default type means that no name pattern matched, which is no answer here.
    return type.isDefault() ? QString() : type.name();
}

QString DefaultDesktopEntry(const QString& mimeType) {
    if (mimeType.isEmpty())
        return {};
    // GIO reads the same mimeapps.list files and desktop entries as xdg-mime, in the
    // process and without its scripts.
    gchar* contentType = g_content_type_from_mime_type(mimeType.toUtf8().constData());
    if (!contentType)
        return {};
    GAppInfo* app = g_app_info_get_default_for_type(contentType, FALSE);
    g_free(contentType);
    if (!app)
        return {};
    // The id belongs to app, so it is copied before app is released.
    const char* id = g_app_info_get_id(app);
    const QString entry = id ? QString::fromUtf8(id) : QString();
    g_object_unref(app);
    return entry;
}

QString DesktopEntryExec(const QString& desktopId) {
    if (desktopId.isEmpty() || desktopId.contains(u'/'))
        return {};
    const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
    QFile entry(file);
    if (file.isEmpty() || !entry.open(QIODevice::ReadOnly))
        return {};
    bool inMainGroup = false;
    while (!entry.atEnd()) {
        const QString line = QString::fromUtf8(entry.readLine()).trimmed();
        // Other groups, such as those of actions, can have Exec lines of their own.
        if (line.startsWith(u'['))
            inMainGroup = line == u"[Desktop Entry]";
        else if (inMainGroup && line.startsWith(u"Exec="))
            return line.mid(5);
    }
    return {};
}

QString ExecProgram(const QString& exec, const QProcessEnvironment& environment) {
    // The first word of an Exec line: double quotes group, a backslash escapes.
    QString program;
    // From "/opt/my app/view" %f, with its quotes, this takes /opt/my app/view.
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'\\' && quoted && i + 1 < exec.size()) {
            program += exec[++i];
        } else if (c == u' ' && !quoted) {
            if (!program.isEmpty())
                break;
        } else {
            program += c;
        }
    }
    return ResolveProgram(program, environment);
}

QString FindExecutable(const QString& file) {
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return {};
    const QString exec = DesktopEntryExec(DefaultDesktopEntry(MimeTypeForName(file)));
    return ExecProgram(exec, QProcessEnvironment::systemEnvironment());
}

} // namespace DesktopAssociation
