// bench_data FILE BYTES LINES: writes the benchmarks' Korean TeX text to FILE.
#include "BenchData.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_data FILE BYTES LINES\n");
        return 2;
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(KoreanTeX(std::atoll(argv[2]), std::atoi(argv[3]))) < 0)
        return 1;
    return 0;
}
