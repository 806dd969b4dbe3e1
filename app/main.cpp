#include "Editor_U.h"
#include "HandOff.h"
#include "ProcessLife.h"
#include "ProgramIdentity.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The unit's initialization comes before the program names itself: the lock is
    // named after the executable's own default title.
    ProcessLife life(ProgramIdentity::ExecutablePath());
    QApplication::setApplicationName(QStringLiteral("Ravolt for Corvane"));
    const QStringList parameters = QApplication::arguments().mid(1);

    if (life.FrontEndMode() && life.LockUnavailable()) {
        HandOff::Report(QStringLiteral(
            "PelRavolt cannot start: it has no private run-time folder for its lock and "
            "window socket (XDG_RUNTIME_DIR, or /tmp/pelravolt-<uid> owned by you with "
            "mode 0700)."));
        return 1;
    }
    // A second start hands its command line over before it builds any window.
    if (life.FrontEndMode() && !life.FirstInstance()) {
        const HandOff::Result result = HandOff::Deliver(HandOff::FrontEndCaption(), life.LockName(),
                                                        parameters, QDir::currentPath());
        if (!result.delivered) {
            HandOff::Report(result.error);
            return 1;
        }
        return 0;
    }

    TEditor_F Editor_F(life, parameters);
    Editor_F.show();
    return QApplication::exec();
}
