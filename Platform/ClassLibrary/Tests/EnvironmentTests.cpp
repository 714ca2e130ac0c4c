// The tick count: the monotonic clock's milliseconds, as 32 bits.
#include <gtest/gtest.h>

#include "Platform/ClassLibrary/Diagnostics/Stopwatch.h"
#include "Platform/ClassLibrary/Environment.h"

namespace environment_tests
{

TEST(Environment, TickCountIsTheMonotonicClockInMilliseconds)
{
    using System::Diagnostics::Stopwatch;
    const int64_t perMillisecond = Stopwatch::Frequency / 1000;
    const uint32_t before = (uint32_t)(Stopwatch::GetTimestamp() / perMillisecond);
    const uint32_t tick = (uint32_t)System::Environment::get_TickCount();
    const uint32_t after = (uint32_t)(Stopwatch::GetTimestamp() / perMillisecond);
    // Within the two readings, counted modulo 2^32 as the tick count wraps.
    EXPECT_LE(tick - before, after - before);
}

}
