/*
 * Turns the Stopwatch timestamp into a millisecond count, keeps its low 32 bits and registers the
 * getter with the runtime.
 */
#include "Platform/ClassLibrary/Environment.h"

#include "Platform/ClassLibrary/Diagnostics/Stopwatch.h"

int32_t System::Environment::get_TickCount()
{
    const int64_t milliseconds = System::Diagnostics::Stopwatch::GetTimestamp() / (System::Diagnostics::Stopwatch::Frequency / 1000);
    // 2147483648 ms reads as -2147483648.
    return (int32_t)(uint32_t)(uint64_t)milliseconds;
}

QUORAX_REGISTER(System::Environment, "mscorlib.dll")
{
    QUORAX_METHOD(get_TickCount);
}
