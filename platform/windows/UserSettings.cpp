/*
 * Picks the settings file: Ravolt.ini at the root of the current drive wins when it exists,
 * otherwise the path under the roaming folder is given, whether or not a file is there.
 */
#include "UserSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace UserSettings {

QString IniFile() {
    // The root of the current drive (QDir::rootPath is the system drive's).
    QDir root = QDir::current();
    // From D:\a\b this climbs to D:\, where cdUp fails and ends the loop.
    while (root.cdUp()) {
    }
    const QString atRoot = root.filePath(QStringLiteral("Ravolt.ini"));
    if (QFileInfo(atRoot).isFile())
        return atRoot;
    QString roaming = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
    if (roaming.isEmpty())
        roaming = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return roaming + QStringLiteral("/Ravolt/Ravolt.ini");
}

QString SystemDictionaryFolder() {
    return {};
}

} // namespace UserSettings
