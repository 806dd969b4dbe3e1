/*
 * Opens a named private folder below the user's state folder and returns its path, or an empty
 * string with the reason in error.
 */
#include "StateFolder.h"

#include "PrivateFolder.h"

#include <QDir>

QString StateFolder(const QString& name, QString* error) {
    const QString home =
        qEnvironmentVariable("XDG_STATE_HOME", QDir::homePath() + QStringLiteral("/.local/state"));
    const PrivateFolder folder(QDir::cleanPath(home + QStringLiteral("/Ravolt")), name);
    if (!folder.IsOpen()) {
        if (error)
            *error = folder.Error();
        return {};
    }
    return folder.Path();
}
