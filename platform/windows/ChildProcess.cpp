// Windows: every process this program starts goes into one job object that kills what
// it holds when its last handle closes, which the system does when this program ends,
// however it ends.
#include "ChildProcess.h"

#include <QDir>
#include <QObject>
#include <QProcess>

#include <windows.h>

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

void OnItsOwn(QProcess&) {}

void KeepsArgumentsText(QProcess& process, const QString& argumentsText) {
    // The text lives with the process's start settings, which CreateProcessW reads.
    const auto line = std::make_shared<std::wstring>(
        (u'"' + QDir::toNativeSeparators(process.program()) + QStringLiteral("\" ") + argumentsText)
            .toStdWString());
    process.setCreateProcessArgumentsModifier([line](QProcess::CreateProcessArguments* arguments) {
        arguments->arguments = line->data();
    });
}

} // namespace ChildProcess
