#include "ProcessClock.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

// Milliseconds since the process was made: its start time (in clock ticks since boot,
// /proc/self/stat field 22) against the boot-time clock now. A clock tick is 10 ms;
// a launcher that knows better gives the real-time clock at the exec in nanoseconds as
// the variable's value.
double MillisecondsSinceStart() {
    static const double launchedNs = [] {
        const char* value = std::getenv("PELRAVOLT_START_TRACE");
        return value ? std::strtod(value, nullptr) : 0.0;
    }();
    if (launchedNs > 1e15) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return (double(now.tv_sec) * 1e9 + double(now.tv_nsec) - launchedNs) / 1e6;
    }
    static const double startMs = [] {
        FILE* stat = std::fopen("/proc/self/stat", "r");
        if (!stat)
            return 0.0;
        char buffer[1024] = {};
        const size_t n = std::fread(buffer, 1, sizeof buffer - 1, stat);
        std::fclose(stat);
        buffer[n] = 0;
        // After the command name's closing parenthesis, field 3 onwards.
        const char* p = buffer;
        for (const char* q = buffer; *q; ++q)
            if (*q == ')')
                p = q + 1;
        unsigned long long start = 0;
        int field = 2;
        while (*p && field < 22) {
            while (*p == ' ')
                ++p;
            ++field;
            if (field == 22)
                start = std::strtoull(p, nullptr, 10);
            while (*p && *p != ' ')
                ++p;
        }
        return double(start) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6 - startMs;
}
