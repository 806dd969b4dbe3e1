// Windows: a console command's output captured through a pipe. The program runs
// without a console window, in a job of its own so that an overdue program is ended
// with its children.
#include "Programs.h"

#include "CommandLineText.h"
#include "ProgramCommandLine.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <windows.h>

namespace {

// The environment as the block CreateProcessW takes: "name=value" texts, each ended
// by a zero, then one more zero.
std::wstring environmentBlock(const QProcessEnvironment& environment) {
    std::wstring block;
    for (const QString& entry : environment.toStringList()) {
        block += entry.toStdWString();
        block += L'\0';
    }
    block += L'\0';
    return block;
}

} // namespace

CapturedOutput CaptureProgramOutput(const QString& commandLine,
                                    const QProcessEnvironment& environment, int timeoutMs) {
    CapturedOutput result;
    const QStringList args = SplitCommandLine(commandLine);
    const QString program = args.isEmpty() ? QString() : ResolveProgram(args.first(), environment);

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
        result.pipeFailed = true;
        return result;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    if (program.isEmpty()) {
        result.startError = ERROR_FILE_NOT_FOUND;
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        return result;
    }
    HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inherited, OPEN_EXISTING, 0, nullptr);

    std::wstring line = ProgramCommandLine(program, ArgumentsText(commandLine));
    std::wstring block = environmentBlock(environment);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION started{};
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    const std::wstring path = QDir::toNativeSeparators(program).toStdWString();
    const BOOL ok = CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE,
                                   CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED,
                                   block.data(), nullptr, &startup, &started);
    const DWORD startError = ok ? 0 : GetLastError();
    CloseHandle(writeEnd);
    if (nothing != INVALID_HANDLE_VALUE)
        CloseHandle(nothing);
    if (!ok) {
        result.startError = int(startError);
        CloseHandle(readEnd);
        if (job)
            CloseHandle(job);
        return result;
    }
    if (job)
        AssignProcessToJobObject(job, started.hProcess);
    ResumeThread(started.hThread);

    QDeadlineTimer deadline(timeoutMs);
    char piece[512];
    // Run off the window's thread, as on Linux.
    for (;;) {
        DWORD waiting = 0;
        if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr))
            break; // the program closed its end
        if (waiting == 0) {
            if (deadline.hasExpired()) {
                if (job)
                    TerminateJobObject(job, 1);
                result.timedOut = true;
                break;
            }
            QThread::msleep(10);
            continue;
        }
        DWORD got = 0;
        if (!ReadFile(readEnd, piece, sizeof piece, &got, nullptr) || got == 0)
            break;
        const char* end = static_cast<const char*>(memchr(piece, 0, got));
        result.output.append(piece, end ? qsizetype(end - piece) : qsizetype(got));
    }
    CloseHandle(readEnd);
    // The program is not waited for beyond the end of its output.
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    if (job)
        CloseHandle(job);
    return result;
}
