// [SECTION] The test engine assembly: its registrations ("MorvaEngine.dll"), the call counts
// of the entry points and the helpers the engine calls by name.

#include "Platform/ClassLibrary/Tests/EngineAssembly/EngineAssembly.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"

using namespace TestEngine;

// [SECTION] Call counts
namespace
{
    // A row keeps the pointer it is given, not a copy of the text, so a counted name must outlive
    // the table; the string literals passed in this file do.
    struct CallCounter
    {
        const char* name;
        int32_t count;
    };
    constexpr int kMaxCounters = 128;
    CallCounter s_Counters[kMaxCounters];
    int s_CounterCount;
    Mutex s_CounterMutex;
}

void TestEngine::CountCall(const char* name)
{
    // The lock covers the search and the append together. Otherwise two threads counting a new
    // name at once could add two rows for it.
    Mutex::AutoLock lock(s_CounterMutex);
    for (int i = 0; i < s_CounterCount; ++i)
        if (strcmp(s_Counters[i].name, name) == 0)
        {
            ++s_Counters[i].count;
            return;
        }
    // A full table refuses new names only; a name that already has a row was counted and returned
    // above.
    if (s_CounterCount == kMaxCounters)
    {
        ErrorString("The test engine assembly counts at most 128 entry points");
        return;
    }
    s_Counters[s_CounterCount++] = { name, 1 };
}

int32_t TestEngine::CallCount(const char* name)
{
    Mutex::AutoLock lock(s_CounterMutex);
    for (int i = 0; i < s_CounterCount; ++i)
        if (strcmp(s_Counters[i].name, name) == 0)
            return s_Counters[i].count;
    return 0;
}

void TestEngine::ResetCallCounts()
{
    Mutex::AutoLock lock(s_CounterMutex);
    // The old rows stay in memory but out of reach, and the next name counted overwrites row 0.
    s_CounterCount = 0;
}

// [SECTION] Entry points of the engine
void MouseEventsProbe::DoSendMouseEvents(int32_t skipRTCameras)
{
    CountCall("SendMouseEvents.DoSendMouseEvents");
    // An argument of 1 counts under both names: one call with 1 and one with 0 give 2 and 1.
    if (skipRTCameras == 1)
        CountCall("SendMouseEvents.DoSendMouseEvents(1)");
}

// [SECTION] Registrations
namespace
{
    constexpr const char* kImage = "MorvaEngine.dll";
}

QUORAX_REGISTER(TestEngine::PropertyName, kImage) { QUORAX_FIELD(id, QUORAX_PRIVATE); }

QUORAX_REGISTER(TestEngine::MouseEventsProbe, kImage) { QUORAX_METHOD(DoSendMouseEvents); }
