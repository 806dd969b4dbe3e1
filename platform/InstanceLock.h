#pragma once

#include <QString>

#include <memory>

// Stand-in for the named mutex that keeps one first instance per name: an advisory
// lock on <runtime folder>/<name>.lock. The kernel drops it when the process ends,
// however it ends, so a crash leaves no stale lock.
class InstanceLock {
public:
    // The held lock, or null when another process holds it or it cannot be made.
    static std::unique_ptr<InstanceLock> Create(const QString& name);
    ~InstanceLock();

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    static QString FilePath(const QString& name);

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_;
};
