#include "ChildProcess.h"

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ChildProcess {

namespace {

void endsWithParent(QProcess& process, mode_t mask) {
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent, mask] {
        // Runs in the child between fork and exec; the signal and the mask are kept
        // across exec.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (mask != 0)
            ::umask(mask);
        if (::getppid() != parent) // the program ended before the line above
            ::_exit(1);
    });
}

} // namespace

void EndsWithThisProgram(QProcess& process) {
    endsWithParent(process, 0);
}

void PrivateAndEndsWithThisProgram(QProcess& process) {
    endsWithParent(process, 077);
}

void OnItsOwn(QProcess& process) {
    process.setChildProcessModifier([] { ::setsid(); });
}

void KeepsArgumentsText(QProcess&, const QString&) {}

bool OpenDetached(QProcess& process, const QString&, bool) {
    return process.startDetached();
}

} // namespace ChildProcess
