#pragma once
// [SECTION] The player state shared by the life-cycle units (start-up, shut-down, pause).
// Main thread.

#include "Runtime/Objects/Player/PlayerLifecycle.h"

class AssetCatalogFileSystemHandler;

struct PlayerState
{
    bool coreInitialized = false;
    bool graphicsInitialized = false;
    // The "res:" handler mounted at launch; deleted at quit.
    AssetCatalogFileSystemHandler* resHandler = nullptr;
    // The first scene's load while it runs behind the splash screen (one reference held).
    LoadSceneOperation* firstSceneOperation = nullptr;
    bool applicationFocus = false;
    // An "OnApplicationPause" broadcast went to the player loop: PlayerPause sends none.
    bool pauseMessageQueued = false;
    // What the loop's notification slot broadcasts next.
    bool pendingPauseBroadcast = false;
    bool pendingResumeBroadcast = false;
    bool touchInputStarted = false;
    // PlayerQuit ran: the engine and its core are gone.
    bool quitDone = false;
    PlayerShellFunction quitApplication = nullptr;
    PlayerShellFunction destroyDisplayLink = nullptr;
};

PlayerState& GetPlayerState();

// Prints "   <text>" to the console and ends the process with exit code 1 at once: engine
// threads may be running, so no static destructor or exit handler runs.
[[noreturn]] void ExitWithLaunchFailure(const char* text);

// Unregisters the engine callbacks the start-up registered (scene-load reset, end of frame).
void RemovePlayerEngineHooks();

// The main-thread check of the pause functions: a warning on the console, then the call
// goes on.
void WarnUnlessMainThreadForPause();
