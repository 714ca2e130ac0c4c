#include "Runtime/Core/Startup/StartupInitializers.h"

#include <stdlib.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace
{
    struct Entry
    {
        StartupInitializerFunction initialize;
        StartupInitializerFunction shutdown;
        int order;
    };

    // Constant-initialised: registrations from any unit's static initialiser find it ready.
    constinit Entry s_Entries[kMaxStartupInitializers] = {};
    constinit int s_Count = 0;
    constinit int s_Dropped = 0;
    // Indices into s_Entries in the order they ran.
    constinit int s_RunOrder[kMaxStartupInitializers] = {};
    constinit int s_RunCount = 0;
    constinit bool s_HasRun[kMaxStartupInitializers] = {};

    constinit bool s_DebuggerAttachRequested = false;

    void ReportDropped()
    {
        if (s_Dropped == 0)
            return;
        ErrorString(Format("%d start-up initialisers did not fit into the table of %d.", s_Dropped,
                           (int)kMaxStartupInitializers)
                        .c_str());
        s_Dropped = 0;
    }
}

void RegisterStartupInitializer(StartupInitializerFunction initialize, StartupInitializerFunction shutdown, int order)
{
    // Static initialisation: nothing can be reported yet.
    if (s_Count >= kMaxStartupInitializers)
    {
        ++s_Dropped;
        return;
    }
    s_Entries[s_Count] = Entry{ initialize, shutdown, order };
    s_HasRun[s_Count] = false;
    ++s_Count;
}

void RunStartupInitializers()
{
    ReportDropped();
    // Picks the lowest order not run yet each time: a handful of entries, no memory needed,
    // and an initialiser that registers another entry gets it run in the same walk.
    for (;;)
    {
        int next = -1;
        for (int i = 0; i < s_Count; ++i)
        {
            if (!s_HasRun[i] && (next < 0 || s_Entries[i].order < s_Entries[next].order))
                next = i;
        }
        if (next < 0)
            return;
        s_HasRun[next] = true;
        s_RunOrder[s_RunCount++] = next;
        if (s_Entries[next].initialize != nullptr)
            s_Entries[next].initialize();
    }
}

void ShutdownStartupInitializers()
{
    while (s_RunCount > 0)
    {
        const int index = s_RunOrder[--s_RunCount];
        s_HasRun[index] = false;
        if (s_Entries[index].shutdown != nullptr)
            s_Entries[index].shutdown();
    }
}

int GetStartupInitializerCount()
{
    return s_Count;
}

void NoteDebuggerAttachRequest()
{
    s_DebuggerAttachRequested = getenv("MORVA_GIVE_CHANCE_TO_ATTACH_DEBUGGER") != nullptr;
}

bool IsDebuggerAttachRequested()
{
    return s_DebuggerAttachRequested;
}
