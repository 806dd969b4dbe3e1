#include "ChildProcess.h"

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace ChildProcess {

void EndsWithThisProgram(QProcess& process) {
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        // Runs in the child between fork and exec; the signal is kept across exec.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) // the program ended before the line above
            ::_exit(1);
    });
}

void OnItsOwn(QProcess& process) {
    process.setChildProcessModifier([] { ::setsid(); });
}

void KeepsArgumentsText(QProcess&, const QString&) {}

void OpenDetached(QProcess& process, const QString&, bool) {
    process.startDetached();
}

} // namespace ChildProcess
