// The per-user folder of the program's run-time files on Windows:
// %LOCALAPPDATA%\PelRavolt\run, which only the user can reach.
#include "RuntimeFolder.h"

#include <QDir>
#include <QStandardPaths>

QString RuntimeFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    const QString folder = base + QStringLiteral("/PelRavolt/run");
    if (!QDir().mkpath(folder))
        return {};
    return folder;
}
