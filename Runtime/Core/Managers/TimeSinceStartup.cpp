#include "Runtime/Core/Managers/TimeSinceStartup.h"

#include <stdint.h>
#include <time.h>

namespace
{
    int64_t MonotonicNanoseconds()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
    }
}

double GetTimeSinceStartup()
{
    const int64_t now = MonotonicNanoseconds();
    // The first caller's reading is the zero; a thread racing it may have read the clock a
    // little earlier, which must not come out negative.
    static const int64_t s_Start = now;
    return now > s_Start ? (double)(now - s_Start) * 1e-9 : 0.0;
}
