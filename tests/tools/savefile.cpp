// savefile FILE SIZE CHARACTER: saves SIZE bytes of CHARACTER to FILE as the editor
// saves (for tests that kill a save at any moment).
#include "SafeWrite.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (argc != 4)
        return 2;
    const QByteArray bytes(std::atoll(argv[2]), argv[3][0]);
    QString error;
    if (!SafeWrite(QString::fromLocal8Bit(argv[1]), bytes, &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
