// savefile FILE SIZE CHARACTER: saves SIZE bytes of CHARACTER to FILE as the editor
// saves; savefile FILE @SOURCE -: saves the bytes of the file SOURCE (for tests that kill a save at
// any moment or fail its calls). The process is set up as the editor's is. A failure prints its
// reason and exits 1; a save with a warning prints "warning: <text>" and exits 0.
#include "ProcessSetup.h"
#include "SafeWrite.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (argc != 4)
        return 2;
    ProcessSetup::Prepare();
    QByteArray bytes;
    if (argv[2][0] == '@') {
        QFile source(QString::fromLocal8Bit(argv[2] + 1));
        if (!source.open(QIODevice::ReadOnly))
            return 2;
        bytes = source.readAll();
    } else {
        bytes = QByteArray(std::atoll(argv[2]), argv[3][0]);
    }
    const SaveResult result = SaveFile(QString::fromLocal8Bit(argv[1]), bytes);
    if (!result.saved) {
        std::fprintf(stderr, "%s\n", result.error.toLocal8Bit().constData());
        return 1;
    }
    if (!result.warning.isEmpty())
        std::printf("warning: %s\n", result.warning.toLocal8Bit().constData());
    return 0;
}
