/*
 * Generates repeatable mixed Korean and ASCII TeX text, and runs the registered benchmarks in a
 * process with its own folders. The environment is set before the application object exists,
 * because Qt picks its platform while that is constructed. The benchmarks run only after message
 * boxes have an answerer.
 */
#include "BenchData.h"

#include "MessageBoxes.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

QByteArray KoreanTeX(qsizetype bytes, int lines) {
    const QByteArray samples[] = {
        QString::fromUtf8(
            "\\section{장 제목} 한글과 English가 섞인 문장입니다. $x^2 + y^2$ % 주석\n")
            .toUtf8(),
        QByteArray("The quick brown fox jumps over the lazy dog, \\emph{again} and again.\n"),
        QString::fromUtf8(
            "이 글은 PelRavolt에서 작성중입니다. 맞춤법 검사와 찾기 바꾸기를 시험합니다.\n")
            .toUtf8(),
    };
    QByteArray out;
    out.reserve(bytes + 200);
    // Whole bytes per line, newline included: 5242880 bytes over 100000 lines gives 52. lines must
    // not be zero.
    const qsizetype perLine = bytes / lines;
    for (int i = 0; i < lines; ++i) {
        QByteArray line = samples[i % 3];
        line.chop(1);
        // Only short lines are padded, up to perLine - 1 bytes; a longer sample is kept at its
        // length, so the text can exceed bytes.
        while (line.size() + 1 < perLine)
            line += ' ' + samples[(i + 1) % 3].left(qMin<qsizetype>(perLine - line.size() - 2, 40));
        // Keep whole UTF-8 characters.
        while (!line.isEmpty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80)
            line.chop(1);
        // The loop above leaves a lead byte at the end, which goes too: a line ending in 석 loses
        // that character.
        if (!line.isEmpty() && static_cast<unsigned char>(line.back()) >= 0xC0)
            line.chop(1);
        out += line + '\n';
    }
    return out;
}

int RunBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, so the folder outlasts the application object below.
    static QTemporaryDir folder;
    const QString run = folder.filePath(QStringLiteral("run"));
    QDir().mkpath(run);
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath(QStringLiteral("config"))));
    qputenv("XDG_STATE_HOME", QFile::encodeName(folder.filePath(QStringLiteral("state"))));
    QApplication app(argc, argv);
    MessageBoxes::SetAnswerer([](MessageBoxes::Kind, const QString&) {});
    // QApplication has already removed its own options from argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
