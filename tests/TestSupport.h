#pragma once

// Small helpers the test suites share.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTest>

// "한글" in code page 949; 0x5C stays the backslash. "똠" exists only in the UHC part.
inline const QByteArray Hangul949("\xC7\xD1\xB1\xDB");
inline const QByteArray Ttom949("\x8C\x63");

inline QString s(const char* text) {
    return QString::fromUtf8(text);
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes bytes to path, making its folder.
inline void writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner);
}

// Points the per-user runtime folder (locks and window sockets) and the user's
// configuration at folders below root, so no test meets the user's own.
inline void usePrivateFolders(const QString& root) {
    const QString run = root + QStringLiteral("/run");
    QDir().mkpath(run);
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(root + QStringLiteral("/state")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
}

// Keeps the system's desktop entries (and so its default PDF viewer) out of the
// program's sight; the system's MIME database stays in.
inline void keepSystemDesktopEntriesOut(const QString& root) {
    const QString data = root + QStringLiteral("/sysdata");
    QDir().mkpath(data);
    QFile::link(QStringLiteral("/usr/share/mime"), data + QStringLiteral("/mime"));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(data));
}

// The text of a PDF, as pdftotext reads it.
inline QString pdfText(const QString& pdf) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    text.waitForFinished();
    return QString::fromUtf8(text.readAllStandardOutput());
}

// How many pages a PDF has, as pdfinfo reads it; 0 when it reads none.
inline int pdfPages(const QString& pdf) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished();
    for (const QByteArray& line : info.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return 0;
}
