#pragma once

#include "BuildTarget.h"
#include "Programs.h"

#include <functional>

// Where the tool chain's runs go: the build session of the target's main file, which
// owns the process, shows it and tells when it has ended. Nothing waits for a run.
class RunHost {
public:
    virtual ~RunHost() = default;
    // Runs start for target; then follows when the run has ended (not when a newer
    // run of the same main file took its place). A program that cannot be started
    // ends at once.
    virtual void Run(const BuildTarget& target, const ProgramStart& start,
                     std::function<void()> then) = 0;
};
