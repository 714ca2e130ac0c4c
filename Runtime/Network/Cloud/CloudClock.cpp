/*
 * Supplies the cloud services' time through two atomic function pointers, one for wall-clock time
 * and one for time since start-up. The getters call the current function and convert its seconds;
 * SetCloudClock swaps both.
 */
#include "Runtime/Network/Cloud/CloudClock.h"

#include <time.h>

#include <atomic>

#include "Runtime/Core/Managers/TimeSinceStartup.h"

namespace MorvaEngine
{
namespace CloudWebService
{
    namespace
    {
        double RealSecondsSince1970()
        {
            timespec now;
            clock_gettime(CLOCK_REALTIME, &now);
            return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
        }

        std::atomic<CloudClockFunction> g_Since1970{&RealSecondsSince1970};
        std::atomic<CloudClockFunction> g_SinceStartup{&GetTimeSinceStartup};
    }

    double GetSecondsSince1970()
    {
        // The acquire load pairs with the release store in SetCloudClock.
        return g_Since1970.load(std::memory_order_acquire)();
    }

    uint64_t GetWholeSecondsSince1970()
    {
        const double seconds = GetSecondsSince1970();
        // Zero or negative time gives 0, since converting a negative double to an unsigned type is
        // undefined.
        return seconds > 0.0 ? (uint64_t)seconds : 0;
    }

    uint64_t GetMillisecondsSince1970()
    {
        const double seconds = GetSecondsSince1970();
        // Scaled before truncation, so 1.2345 s gives 1234, not 1000.
        return seconds > 0.0 ? (uint64_t)(seconds * 1000.0) : 0;
    }

    uint32_t GetWholeSecondsSinceStartup()
    {
        const double seconds = g_SinceStartup.load(std::memory_order_acquire)();
        return seconds > 0.0 ? (uint32_t)seconds : 0;
    }

    void SetCloudClock(CloudClockFunction since1970, CloudClockFunction sinceStartup)
    {
        // The two stores are separate, so a concurrent reader could see one new clock and one old.
        g_Since1970.store(since1970 != nullptr ? since1970 : &RealSecondsSince1970, std::memory_order_release);
        g_SinceStartup.store(sinceStartup != nullptr ? sinceStartup : &GetTimeSinceStartup, std::memory_order_release);
    }
}
}
