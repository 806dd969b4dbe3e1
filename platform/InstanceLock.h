#pragma once

#include <QString>

#include <memory>

// Stand-in for the named mutex that keeps one first instance per name: an advisory
// lock on <runtime folder>/<name>.lock. The kernel drops it when the process ends,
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

    static QString FilePath(const QString& name);

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_;
};
