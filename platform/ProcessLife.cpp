/*
 * Takes the single-instance lock in front-end mode only; in the other mode the lock name stays
 * empty and no lock is tried.
 */
#include "ProcessLife.h"

#include "ProgramIdentity.h"

ProcessLife::ProcessLife(const QString& executablePath)
    : executablePath_(executablePath),
      frontEnd_(ProgramIdentity::PathContains(executablePath, QStringLiteral("PELRAVOLT"))) {
    if (!frontEnd_)
        return;
    const QString title = ProgramIdentity::DefaultApplicationTitle(executablePath);
    lockName_ = ProgramIdentity::LockName(title);
    InstanceMutex = InstanceLock::Create(lockName_, &lockState_);
}

ProcessLife::~ProcessLife() {
    InstanceMutex.reset();
    // Cleared first, so that it never points at an object the guard has destroyed.
    Driver = nullptr;
    DriverGuard.reset();
}
