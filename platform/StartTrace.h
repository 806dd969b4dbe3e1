#pragma once

// Timestamps of a start, for the start profile (bench/start_profile.sh): with the
// environment variable PELRAVOLT_START_TRACE set, each Mark prints the milliseconds
// since the process was executed and what was just done, on standard error.
// Without it a Mark costs one test of a flag.
namespace StartTrace {

void Mark(const char* what);

} // namespace StartTrace
