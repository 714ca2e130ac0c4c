/*
 * Ties the web-request system to the engine's start-up and shut-down. Registration hands the start
 * and stop functions to the global callbacks, which run them later. The start initialises the
 * system before it installs the hooks that lead into it, and the stop removes those hooks in
 * reverse order before shutting the system down.
 */
#include "Runtime/Network/NetworkModule.h"

#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Network/Legacy/NetworkRPC.h"
#include "Runtime/Network/WWW/WWWCoroutineWait.h"
#include "Runtime/Network/WebRequest/MorvaWebRequest.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Scripting/Behaviour/Coroutine.h"

namespace
{
    void LoadNetworkModule()
    {
    }

    // Script-defined download handlers would be served here; none exist in this system.
    void UpdateWebRequests()
    {
    }
}

void RegisterNetworkModule(GlobalCallbacks& callbacks)
{
    // The load callback stands for all three, so a repeated registration adds nothing.
    if (callbacks.loadModules.IsRegistered(&LoadNetworkModule))
        return;
    callbacks.loadModules.Register(&LoadNetworkModule);
    callbacks.initializeModules.Register(&NetworkModuleStart);
    callbacks.cleanupModules.Register(&NetworkModuleStop);
}

void NetworkModuleStart()
{
    InitializeWebRequestSystem();
    RegisterWebRequestPlayerLoopCallbacks();
    SetCoroutineWWWWait(&WaitForWWWInCoroutine);
    InstallNetworkCallHook(true);
}

void NetworkModuleStop()
{
    InstallNetworkCallHook(false);
    SetCoroutineWWWWait(nullptr);
    UnregisterWebRequestPlayerLoopCallbacks();
    ShutdownWebRequestSystem();
}

void RegisterWebRequestPlayerLoopCallbacks()
{
    GetPlayerLoopSlots().slots[kWebRequestPlayerLoopSlot] = &UpdateWebRequests;
}

void UnregisterWebRequestPlayerLoopCallbacks()
{
    GetPlayerLoopSlots().slots[kWebRequestPlayerLoopSlot] = nullptr;
}
