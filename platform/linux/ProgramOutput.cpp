// Linux: a console command's output captured through a pipe (posix_spawn, poll).
#include "Programs.h"

#include "CommandLineText.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Runs a command line with standard output and error sharing one pipe, and collects what arrives
// until the pipe closes or the time runs out. The command is split, its program resolved and the
// argument and environment arrays built before the spawn; afterwards one loop alternates poll and
// read. A failed pipe, a program that is not found or does not start, and a timeout each set their
// own field of the result. Output read before a timeout is kept.
CapturedOutput CaptureProgramOutput(const QString& commandLine,
                                    const QProcessEnvironment& environment, int timeoutMs) {
    CapturedOutput result;
    const QStringList args = SplitCommandLine(commandLine);
    const QString program = args.isEmpty() ? QString() : ResolveProgram(args.first(), environment);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        result.pipeFailed = true;
        return result;
    }
    if (program.isEmpty()) {
        result.startError = ENOENT;
        close(fds[0]);
        close(fds[1]);
        return result;
    }

    std::vector<QByteArray> argBytes;
    for (const QString& a : args)
        argBytes.push_back(QFile::encodeName(a));
    // The list is not empty here: an empty one leaves program empty and has returned above.
    argBytes[0] = QFile::encodeName(program);
    // These pointers reach into argBytes, which must neither change nor go away before the spawn.
    std::vector<char*> argv;
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envBytes;
    for (const QString& e : environment.toStringList())
        envBytes.push_back(e.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& e : envBytes)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    // A group of its own, so that an overdue program is ended with its children.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // Our own write end must go, or read would never report the end of the output.
    close(fds[1]);
    if (error != 0) {
        result.startError = error;
        close(fds[0]);
        return result;
    }

    QDeadlineTimer deadline(timeoutMs);
    char piece[512];
    // This waits: it is called off the window's thread.
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        // A silent program given 2500 ms is polled for 1000, 1000 and about 500 ms before the
        // deadline ends it.
        const int ready = poll(&p, 1, int(qMin<qint64>(deadline.remainingTime(), 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            if (deadline.hasExpired()) {
                kill(-pid, SIGKILL);
                result.timedOut = true;
                break;
            }
            continue;
        }
        const ssize_t got = read(fds[0], piece, sizeof piece);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // Of each piece only the bytes before its first NUL are kept: ab, NUL, cd read together
        // adds ab.
        const char* end = static_cast<const char*>(memchr(piece, 0, size_t(got)));
        result.output.append(piece, end ? end - piece : got);
    }
    close(fds[0]);
    // The program is not waited for beyond the end of its output.
    if (waitpid(pid, nullptr, WNOHANG) == 0)
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return result;
}
