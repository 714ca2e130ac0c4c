#pragma once
// Points the engine's lookup row of SendMouseEvents.DoSendMouseEvents at the test engine
// assembly's counting probe (TestEngine::MouseEventsProbe), so that engine tests see the
// player loop reach the entry point without serving the dispatch's camera and input calls.
// Call it after the scripting manager started (a restart rebuilds the lookup).

#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedClasses.h"

namespace TestEngine
{
    inline bool InstallMouseEventsProbe()
    {
        CoreManagedClassLookup* core = GetCoreManagedClassLookup();
        if (core == nullptr)
            return false;
        core->sendMouseEvents_DoSendMouseEvents = FindManagedMethod("MorvaEngine.dll", "TestEngine", "MouseEventsProbe", "DoSendMouseEvents");
        return static_cast<bool>(core->sendMouseEvents_DoSendMouseEvents);
    }
}
