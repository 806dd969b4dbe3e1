/*
 * Finds the program that opens a file by a chain of lookups: name to MIME type, type to desktop
 * entry, entry to Exec line, and Exec line to program. FindExecutable runs the chain; each lookup
 * can also be called alone. A lookup that finds nothing returns an empty string, which the next
 * one accepts.
 */
#include "DesktopAssociation.h"

#include "Programs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace DesktopAssociation {

QString MimeTypeForName(const QString& name) {
    // A bare ".pdf" becomes "x.pdf", so that it is matched as an extension.
    const QString probe = name.startsWith(u'.') ? QStringLiteral("x") + name : name;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(probe, QMimeDatabase::MatchExtension);
    // The default type only means that no pattern matched, so it counts as unknown.
    return type.isDefault() ? QString() : type.name();
}

QString DefaultDesktopEntry(const QString& mimeType) {
    if (mimeType.isEmpty())
        return {};
    QProcess query;
    query.setStandardInputFile(QProcess::nullDevice());
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // Also false when xdg-mime cannot be started. After a timeout the process is killed and waited
    // for, so none is left running when query is destroyed.
    if (!query.waitForFinished(10000)) {
        query.kill();
        query.waitForFinished();
        return {};
    }
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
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
        // Other groups, such as those for extra actions, can have Exec lines of their own; only
        // the main group's counts.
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
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == u'"') {
            // A backslash outside quotes is kept as an ordinary character.
            quoted = !quoted;
        } else if (c == u'\\' && quoted && i + 1 < exec.size()) {
            program += exec[++i];
        } else if (c == u' ' && !quoted) {
            // Leading spaces are skipped; the first one after the word ends it, so "/opt/my
            // app/run" %f yields /opt/my app/run.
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
