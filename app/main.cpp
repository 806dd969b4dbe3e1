#include "CommandChannel.h"
#include "Editor_U.h"
#include "FontWarmUp.h"
#include "HandOff.h"
#include "HandOffReceiver.h"
#include "ProcessLife.h"
#include "ProcessSetup.h"
#include "ProgramIdentity.h"
#include "StartTrace.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

namespace {

const QString ApplicationName = QStringLiteral("Ravolt for Corvane");

// A second start of the front end, or one that cannot work: no window is built. The
// hand-off needs no widgets, so a bare core application serves it; a box that has to
// say why the start failed gets a widget application of its own afterwards.
int secondStart(int argc, char* argv[], const ProcessLife& life) {
    QString error;
    {
        QCoreApplication application(argc, argv);
        QCoreApplication::setApplicationName(ApplicationName);
        if (life.LockUnavailable()) {
            error = QStringLiteral(
                "PelRavolt cannot start: it has no private run-time folder for its lock and "
                "window socket (XDG_RUNTIME_DIR, or /tmp/pelravolt-<uid> owned by you with "
                "mode 0700).");
        } else {
            const HandOff::Result result =
                HandOff::Deliver(CommandChannel::FrontEndCaption(), life.LockName(),
                                 QCoreApplication::arguments().mid(1), QDir::currentPath());
            error = result.error;
        }
    }
    if (error.isEmpty())
        return 0;
    QApplication application(argc, argv);
    QApplication::setApplicationName(ApplicationName);
    HandOff::Report(error);
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    StartTrace::Mark("main");
    ProcessSetup::Prepare();
    // The unit's initialization comes before the program names itself: the lock is
    // named after the executable's own default title.
    ProcessLife life(ProgramIdentity::ExecutablePath());
    // A second start hands its command line over before it builds any window.
    if (life.FrontEndMode() && !life.FirstInstance())
        return secondStart(argc, argv, life);

    FontWarmUp::Start();
    QApplication application(argc, argv);
    QApplication::setApplicationName(ApplicationName);
    StartTrace::Mark("application");
    TEditor_F Editor_F(life, QApplication::arguments().mid(1));
    StartTrace::Mark("window made");
    const HandOffReceiver receiver(Editor_F);
    StartTrace::Mark("listening");
    Editor_F.show();
    StartTrace::Mark("shown");
    QTimer::singleShot(0, [] { StartTrace::Mark("event loop"); });
    return QApplication::exec();
}
