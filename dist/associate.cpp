// associate .ext: prints the desktop's association of a file-name extension, one
// fact a line: the MIME type, the desktop entry that opens it, and that entry's
// program with its full path:
//
//   .pdf=application/pdf
//   application/pdf=org.gnome.Evince.desktop
//   org.gnome.Evince.desktop=/usr/bin/evince
//
// A fact that cannot be found ends the listing; nothing found exits with 1.
#include "DesktopAssociation.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fputs("usage: associate .ext\n", stderr);
        return 2;
    }
    QString ext = args[1];
    if (!ext.startsWith(u'.'))
        ext.prepend(u'.');
    const auto print = [](const QString& key, const QString& value) {
        std::fputs((key + u'=' + value + u'\n').toLocal8Bit().constData(), stdout);
    };
    const QString mime = DesktopAssociation::MimeTypeForName(ext);
    if (mime.isEmpty())
        return 1;
    print(ext, mime);
    const QString entry = DesktopAssociation::DefaultDesktopEntry(mime);
    if (entry.isEmpty())
        return 0;
    print(mime, entry);
    const QString program = DesktopAssociation::ExecProgram(
        DesktopAssociation::DesktopEntryExec(entry), QProcessEnvironment::systemEnvironment());
    if (!program.isEmpty())
        print(entry, program);
    return 0;
}
