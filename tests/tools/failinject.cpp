// A fault injector for tests, loaded with LD_PRELOAD into a program under test:
//
//   FAILINJECT=<call>:<n>:<what>   fail the n-th call (counted from 1) of <call>
//   FAILINJECT_LOG=<file>          a line "<call> <n>" is appended when it strikes
//
//   FAILINJECT_PATH=<path>         open: only opens of that path are counted
//
// <call> is one of open, write, pwrite, ftruncate, fdatasync, fsync, fsetxattr, fchown,
// rename, linkat; <what> is eio (that call fails with EIO), eio-on (that call and
// every later one of the same kind fail), enospc, kill (the process is killed with
// SIGKILL before the call is made), or part-kill (write and pwrite only: a quarter of
// the bytes is written, then the process is killed: a kill in the middle of a write). Calls on
// standard input, output and error are not counted.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

struct Plan {
    char call[32] = {};
    long nth = 0;
    char what[16] = {};
    bool read = false;
};

Plan& plan() {
    static Plan p;
    if (!p.read) {
        p.read = true;
        if (const char* setting = std::getenv("FAILINJECT"))
            std::sscanf(setting, "%31[^:]:%ld:%15s", p.call, &p.nth, p.what);
    }
    return p;
}

std::atomic<long> counter{0};

// 0: make the call; otherwise the errno to fail it with.
int strike(const char* call, int fd) {
    Plan& p = plan();
    if (std::strcmp(p.call, call) != 0 || (fd >= 0 && fd <= 2))
        return 0;
    const long n = ++counter;
    const bool on = std::strcmp(p.what, "eio-on") == 0;
    if (n != p.nth && !(on && n > p.nth))
        return 0;
    if (const char* log = std::getenv("FAILINJECT_LOG")) {
        if (FILE* f = std::fopen(log, "a")) {
            std::fprintf(f, "%s %ld\n", call, n);
            std::fclose(f);
        }
    }
    if (std::strcmp(p.what, "kill") == 0)
        ::kill(::getpid(), SIGKILL);
    if (std::strcmp(p.what, "part-kill") == 0)
        return -1;
    return std::strcmp(p.what, "enospc") == 0 ? ENOSPC : EIO;
}

template <typename F> F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

#define FAIL_OR(call, fd, result)                                                                  \
    if (const int code = strike(call, fd); code > 0) {                                             \
        errno = code;                                                                              \
        return result;                                                                             \
    } else if (code < 0) {                                                                         \
        partThenKill = true;                                                                       \
    }

#define FAIL_OR_CALL(call, fd, result)                                                             \
    [[maybe_unused]] bool partThenKill = false;                                                    \
    FAIL_OR(call, fd, result)

// The mode an open call was given: only with O_CREAT or O_TMPFILE is there one.
#define MODE_ARGUMENT(flags, mode)                                                                 \
    if ((flags) & (O_CREAT | O_TMPFILE)) {                                                         \
        va_list rest;                                                                              \
        va_start(rest, flags);                                                                     \
        (mode) = mode_t(va_arg(rest, int));                                                        \
        va_end(rest);                                                                              \
    }

extern "C" {

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    MODE_ARGUMENT(flags, mode);
    const char* only = std::getenv("FAILINJECT_PATH");
    if (only && std::strcmp(only, path) == 0) {
        FAIL_OR_CALL("open", -1, -1);
    }
    static auto real = next<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    MODE_ARGUMENT(flags, mode);
    return open64(path, flags, mode);
}

ssize_t write(int fd, const void* buf, size_t count) {
    FAIL_OR_CALL("write", fd, -1);
    static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    if (partThenKill) {
        real(fd, buf, count / 4);
        ::kill(::getpid(), SIGKILL);
    }
    return real(fd, buf, count);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off64_t offset) {
    FAIL_OR_CALL("pwrite", fd, -1);
    static auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    if (partThenKill) {
        real(fd, buf, count / 4, offset);
        ::kill(::getpid(), SIGKILL);
    }
    return real(fd, buf, count, offset);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
    return pwrite64(fd, buf, count, offset);
}

int ftruncate64(int fd, off64_t length) {
    FAIL_OR_CALL("ftruncate", fd, -1);
    static auto real = next<int (*)(int, off64_t)>("ftruncate64");
    return real(fd, length);
}

int ftruncate(int fd, off_t length) {
    return ftruncate64(fd, length);
}

int fdatasync(int fd) {
    FAIL_OR_CALL("fdatasync", fd, -1);
    static auto real = next<int (*)(int)>("fdatasync");
    return real(fd);
}

int fsync(int fd) {
    FAIL_OR_CALL("fsync", fd, -1);
    static auto real = next<int (*)(int)>("fsync");
    return real(fd);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
    FAIL_OR_CALL("fsetxattr", fd, -1);
    static auto real = next<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr");
    return real(fd, name, value, size, flags);
}

int fchown(int fd, uid_t owner, gid_t group) {
    FAIL_OR_CALL("fchown", fd, -1);
    static auto real = next<int (*)(int, uid_t, gid_t)>("fchown");
    return real(fd, owner, group);
}

int rename(const char* from, const char* to) {
    FAIL_OR_CALL("rename", -1, -1);
    static auto real = next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    FAIL_OR_CALL("linkat", -1, -1);
    static auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    return real(fromDir, from, toDir, to, flags);
}

} // extern "C"
