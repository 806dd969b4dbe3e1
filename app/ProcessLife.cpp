/*
 * Holds the instance lock for a front-end executable from construction to destruction; other
 * executables create none here.
 */
#include "ProcessLife.h"

#include "ProgramIdentity.h"

ProcessLife::ProcessLife(const QString& executablePath)
    : executablePath_(executablePath),
      frontEnd_(ProgramIdentity::PathContains(executablePath, QStringLiteral("PELRAVOLT"))) {
    if (!frontEnd_)
        return;
    const QString title = ProgramIdentity::DefaultApplicationTitle(executablePath);
    InstanceMutex = InstanceLock::Create(ProgramIdentity::LockName(title));
}

ProcessLife::~ProcessLife() {
    InstanceMutex.reset();
    // Cleared before the guard is reset, so it is already null while that runs.
    Driver = nullptr;
    DriverGuard.reset();
}
