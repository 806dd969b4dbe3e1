#include "Editor_U.h"
#include "ProcessLife.h"
#include "ProgramIdentity.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The unit's initialization comes before the program names itself: the lock is
    // named after the executable's own default title.
    ProcessLife life(ProgramIdentity::ExecutablePath());
    QApplication::setApplicationName(QStringLiteral("Ravolt for Corvane"));

    int result = 0;
    {
        TEditor_F Editor_F(life, QApplication::arguments().mid(1));
        if (!Editor_F.QuitRequested()) {
            Editor_F.show();
            result = QApplication::exec();
        }
    }
    return result;
}
