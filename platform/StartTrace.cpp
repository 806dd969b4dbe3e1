/*
 * Prints timed start marks on standard error, having read the environment once while the program's
 * static data was initialised.
 */
#include "StartTrace.h"

#include "ProcessClock.h"

#include <cstdio>
#include <cstdlib>

namespace StartTrace {
namespace {

const bool enabled = std::getenv("PELRAVOLT_START_TRACE") != nullptr;

} // namespace

void Mark(const char* what) {
    if (enabled)
        std::fprintf(stderr, "start-trace %.1f %s\n", MillisecondsSinceStart(), what);
}

} // namespace StartTrace
