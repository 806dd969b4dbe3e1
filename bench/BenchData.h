#pragma once

#include <QByteArray>

// A TeX text of Korean and ASCII lines, about `bytes` long, with `lines` lines.
QByteArray KoreanTeX(qsizetype bytes, int lines);

// The benchmarks' main: an offscreen application whose runtime folder and settings
// are private, message boxes answered, then Google Benchmark.
int RunBenchmarks(int argc, char** argv);
