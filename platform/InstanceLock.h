#pragma once

#include <QString>

#include <cstdint>
#include <memory>

// The named mutex that keeps one first instance per name. On Windows it is the named
// mutex itself (CreateMutexA); on Linux its stand-in, an advisory lock on
// <runtime folder>/<name>.lock. The system drops either when the process ends,
// however it ends, so a crash leaves no stale lock.
class InstanceLock {
public:
    enum class State {
        Acquired,    // ours until we end
        HeldByOther, // a live process holds it
        Unavailable, // it cannot be made: no usable runtime folder
    };
    // The held lock, or null when another process holds it or it cannot be made;
    // state, when given, says which.
    static std::unique_ptr<InstanceLock> Create(const QString& name, State* state = nullptr);
    // Whether a live process holds the lock now (without taking it from anybody).
    static bool IsHeld(const QString& name);
    ~InstanceLock();

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // The lock file (Linux); empty on Windows, where the mutex has no file.
    static QString FilePath(const QString& name);

private:
    explicit InstanceLock(std::intptr_t handle) : handle_(handle) {}
    // The lock file's descriptor, or the mutex's handle.
    std::intptr_t handle_;
};
