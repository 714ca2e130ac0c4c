// A program whose first reading of the time since start-up is 0 and whose later readings
// follow the monotonic clock.
#include <stdio.h>
#include <time.h>

#include "Runtime/Core/Managers/TimeSinceStartup.h"

int main()
{
    const double first = GetTimeSinceStartup();
    if (first != 0.0)
    {
        printf("first reading %.9f, expected 0\n", first);
        return 1;
    }
    timespec pause = {0, 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    const double second = GetTimeSinceStartup();
    const double third = GetTimeSinceStartup();
    if (second < 0.019 || second > 5.0 || third < second)
    {
        printf("readings %.9f then %.9f after a 20 ms pause\n", second, third);
        return 1;
    }
    return 0;
}
