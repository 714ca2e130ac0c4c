#pragma once
// [SECTION] The cloud services' clock: seconds since 1970 (block ids, ages, event stamps) and
// seconds since start-up (flush timers, retry and pacing delays), each through a settable
// function so tests run the services on a virtual clock. Any thread.

#include <stdint.h>

namespace MorvaEngine
{
namespace CloudWebService
{
    typedef double (*CloudClockFunction)();

    // Wall-clock seconds since 1970 (fractional).
    double GetSecondsSince1970();
    uint64_t GetWholeSecondsSince1970();
    uint64_t GetMillisecondsSince1970();
    // Seconds since start-up, unaffected by the time scale, truncated.
    uint32_t GetWholeSecondsSinceStartup();

    // null restores the real clock. Set while no service runs.
    void SetCloudClock(CloudClockFunction since1970, CloudClockFunction sinceStartup);
}
}
