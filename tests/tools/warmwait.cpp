// warmwait FOLDER: starts a TeX run ahead in FOLDER as live preview does, prints
// "waiting" once it waits after the preamble, and then waits itself until killed (for the
// test that a killed program leaves no TeX run behind).
#include "WarmTeX.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    WarmTeX warm;
    WarmTeX::Plan plan;
    plan.folder = QString::fromLocal8Bit(argv[1]);
    plan.job = QStringLiteral("warmwait");
    plan.preamble = QStringLiteral("\\documentclass{article}\n");
    plan.body = QStringLiteral("warmwait-body.tex");
    plan.environment = QProcessEnvironment::systemEnvironment();
    plan.program = QStringLiteral("xelatex");
    plan.arguments = {QStringLiteral("-interaction=nonstopmode"),
                      QStringLiteral("-jobname=warmwait")};
    QObject::connect(&warm, &WarmTeX::NowWaiting, [] {
        std::printf("waiting\n");
        std::fflush(stdout);
    });
    warm.Start(plan);
    return application.exec();
}
