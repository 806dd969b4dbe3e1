/*
 * Turns a command's image index into a picture: the index picks an icon name, the Tango PNG of
 * that name is tried first, and the desktop's icon theme is asked when that file is absent.
 */
#include "EditorIcons.h"

#include <QFile>

QIcon EditorIcon(int imageIndex) {
    // The position is the index, so 2 gives document-save; a name inserted in the middle would
    // shift the pictures of all later commands.
    static const char* const names[] = {
        "document-new",
        "document-open",
        "document-save",
        "document-print",
        "edit-copy",
        "edit-paste",
        "edit-undo",
        "edit-redo",
        "edit-find",
        "edit-find-replace",
        "media-playback-start",
        "view-refresh",
        "document-print-preview",
        "go-last",
    };
    // An index outside the table gives a null icon.
    if (imageIndex < 0 || imageIndex >= int(std::size(names)))
        return {};
    const QString name = QString::fromLatin1(names[imageIndex]);
    const QString tango =
        QStringLiteral("/usr/share/icons/Tango/22x22/actions/") + name + QStringLiteral(".png");
    if (QFile::exists(tango))
        return QIcon(tango);
    return QIcon::fromTheme(name);
}
