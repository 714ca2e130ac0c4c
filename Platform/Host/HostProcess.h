#pragma once
// [SECTION] Starting programs: the headless host has no program launcher. It records the path
// of each program it is asked to start (tests read the record) and answers whether a process
// was started; nothing is ever executed. Main thread.

#include <stddef.h>

namespace host
{
    // Records a non-empty path and answers true, or false when a test made the system refuse.
    // Null or empty: false, nothing recorded.
    bool StartProcess(const char* path);
    void SetProcessStartRefused(bool refused);

    size_t GetStartedProcessCount();
    const char* GetStartedProcess(size_t index);  // null out of range
    void ResetStartedProcesses();
}
