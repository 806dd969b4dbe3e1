// Windows: every process this program starts goes into one job object that kills what
// it holds when its last handle closes, which the system does when this program ends,
// however it ends. A start that does not wait is the shell's "open" verb.
#include "ChildProcess.h"

#include "ProgramCommandLine.h"

#include <QDir>
#include <QObject>
#include <QProcess>

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <string>

namespace ChildProcess {
namespace {

HANDLE programJob() {
    static const HANDLE job = [] {
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        if (made) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits,
                                    sizeof limits);
        }
        return made;
    }();
    return job;
}

} // namespace

void EndsWithThisProgram(QProcess& process) {
    QObject::connect(&process, &QProcess::started, &process, [&process] {
        HANDLE job = programJob();
        HANDLE child =
            OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(process.processId()));
        if (job && child)
            AssignProcessToJobObject(job, child);
        if (child)
            CloseHandle(child);
    });
}

void PrivateAndEndsWithThisProgram(QProcess& process) {
    EndsWithThisProgram(process);
}

void OnItsOwn(QProcess&) {}

void KeepsArgumentsText(QProcess& process, const QString& argumentsText) {
    // The text lives with the process's start settings, which CreateProcessW reads.
    const auto line =
        std::make_shared<std::wstring>(ProgramCommandLine(process.program(), argumentsText));
    process.setCreateProcessArgumentsModifier([line](QProcess::CreateProcessArguments* arguments) {
        arguments->arguments = line->data();
    });
}

bool OpenDetached(QProcess& process, const QString& argumentsText, bool shown) {
    const std::wstring file = QDir::toNativeSeparators(process.program()).toStdWString();
    const std::wstring parameters = argumentsText.toStdWString();
    const std::wstring folder = QDir::toNativeSeparators(process.workingDirectory()).toStdWString();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // Synchronous as far as the shell is concerned: no thread of ours is left to it.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    info.nShow = shown ? SW_SHOWNORMAL : SW_HIDE;
    return ShellExecuteExW(&info) != FALSE;
}

} // namespace ChildProcess
