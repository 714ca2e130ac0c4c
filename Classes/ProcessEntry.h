#pragma once
// [SECTION] The process entry of the client:
//   orlavo [-batchmode] [-frames N] [engine switches...] <bundle folder>
// The bundle folder holds "Data/" as the data-folder builder writes it. It is the last
// argument, or the first when that is no switch; every other argument that is no switch is
// a value of the switch before it ("-stackTraceLogType Full", "-force-gfx-jobs off"), and
// the whole command line goes to the engine. "-frames N" ends the application after N
// display-link frames; SIGTERM and SIGINT end it too (exit code 0 either way).

#include <stdint.h>

struct LaunchOptions
{
    const char* bundlePath = nullptr;
    int64_t frameLimit = -1;  // -1: no limit
    bool batchMode = false;
};

// False, with a reason, when the arguments name no bundle, two bundles, or a bad frame count.
bool ParseLaunchOptions(int argc, const char* const* argv, LaunchOptions& options, const char** reason = nullptr);

// Records the start time, installs the uncaught-exception handler, sets the version flags,
// writes a newline and (when standard output is no file, no terminal and not standard error
// itself) the console hook, hands the
// command line to the engine, clears the shell's input switches, ignores SIGPIPE and runs
// the application with the controller. Answers 0, or 2 for a bad command line.
int ProcessEntry(int argc, char** argv);
