// Windows: the program's state under %LOCALAPPDATA%\Ravolt\<name>. The user's local
// application data is the user's alone (its access list gives nobody else a way in).
#include "StateFolder.h"

#include <QDir>
#include <QStandardPaths>

QString StateFolder(const QString& name, QString* error) {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    const QString folder = QDir::cleanPath(base + QStringLiteral("/Ravolt/") + name);
    if (!QDir().mkpath(folder)) {
        if (error)
            *error =
                QStringLiteral("Cannot make the folder %1.").arg(QDir::toNativeSeparators(folder));
        return {};
    }
    return folder;
}
