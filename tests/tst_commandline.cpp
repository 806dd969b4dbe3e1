#include "CommandLine.h"

#include <QTest>

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void readInteger() { QCOMPARE(CommandLine::ReadInteger(QStringLiteral("12")), 12); }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
