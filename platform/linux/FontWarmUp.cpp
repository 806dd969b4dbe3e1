#include "FontWarmUp.h"

#include <fontconfig/fontconfig.h>

#include <thread>

namespace FontWarmUp {

void Start() {
    // Detached: the configuration it loads is the process's own for its whole life.
    std::thread([] { FcInit(); }).detach();
}

} // namespace FontWarmUp
