#include "UserSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace UserSettings {

QString IniFile() {
    const QString atRoot = QDir::current().rootPath() + QStringLiteral("Ravolt.ini");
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
