// The named mutex of the first instance, as the system has it.
#include "InstanceLock.h"

#include <windows.h>

QString InstanceLock::FilePath(const QString&) {
    return {};
}

std::unique_ptr<InstanceLock> InstanceLock::Create(const QString& name, State* state) {
    State ignored;
    State& result = state ? *state : ignored;
    // The mutex is created without being owned: the existence of its name is the sign, not who has
    // locked it.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name.toLocal8Bit().constData());
    if (!mutex) {
        result = State::Unavailable;
        return nullptr;
    }
    // CreateMutexA also succeeds for an existing name, so only the last error tells the two apart.
    // The extra handle is closed, or it would keep the name alive after the first instance ends.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        result = State::HeldByOther;
        return nullptr;
    }
    result = State::Acquired;
    return std::unique_ptr<InstanceLock>(new InstanceLock(reinterpret_cast<std::intptr_t>(mutex)));
}

// True while any process, this one included, has the mutex open.
bool InstanceLock::IsHeld(const QString& name) {
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, name.toLocal8Bit().constData());
    if (!mutex)
        return false;
    CloseHandle(mutex);
    return true;
}

InstanceLock::~InstanceLock() {
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
}
