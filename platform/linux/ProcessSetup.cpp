/*
 * Raises the soft limit on open files to the hard one and changes one signal's handling.
 */
#include "ProcessSetup.h"

#include <csignal>
#include <sys/resource.h>

namespace ProcessSetup {

void Prepare() {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    // A write past the file size limit now fails with EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace ProcessSetup
