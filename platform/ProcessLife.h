#pragma once

#include "InstanceLock.h"
#include "SafeGuard.h"

#include <QString>

#include <memory>

class TTeX;

// The state the main window's unit keeps for the whole run: the mode, the
// single-instance lock and the guard that owns the one driver.
//
// Construction is the unit's initialization: in front-end mode it takes the lock
// named after the application's default title. Destruction is its finalization:
// the lock is released first, then the guard, which destroys the driver.
class ProcessLife {
public:
    explicit ProcessLife(const QString& executablePath);
    ~ProcessLife();

    ProcessLife(const ProcessLife&) = delete;
    ProcessLife& operator=(const ProcessLife&) = delete;

    const QString& ExecutablePath() const { return executablePath_; }
    // The path contains "PELRAVOLT": fill the screen, open the command line's file,
    // keep a single instance.
    bool FrontEndMode() const { return frontEnd_; }
    // Front-end mode and the lock is ours: this start is the first instance.
    bool FirstInstance() const { return InstanceMutex != nullptr; }
    // Front-end mode and the lock could not be made at all (no usable runtime
    // folder): neither a first nor a second start can work.
    bool LockUnavailable() const { return lockState_ == InstanceLock::State::Unavailable; }
    // The lock's name: a second start checks it to know the first instance lives.
    const QString& LockName() const { return lockName_; }

    std::unique_ptr<InstanceLock> InstanceMutex;
    ItemGuardRef DriverGuard;
    TTeX* Driver = nullptr;

private:
    QString executablePath_;
    bool frontEnd_;
    QString lockName_;
    InstanceLock::State lockState_ = InstanceLock::State::Unavailable;
};
