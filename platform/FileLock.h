#pragma once

#include <QString>

#include <cstdint>
#include <memory>

// An exclusive lock on a file (made when missing, the user's alone), held until the
// object goes; the system drops it when the process ends, however it ends. Linux:
// flock; Windows: LockFileEx.
class FileLock {
public:
    // The lock, or null when another holder has it or the file cannot be made.
    static std::unique_ptr<FileLock> Take(const QString& path);
    ~FileLock();

    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    explicit FileLock(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_;
};
