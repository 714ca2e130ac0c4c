#pragma once
// [SECTION] The web-request module: its start-up and shut-down hooks, registered by the player
// with the engine's modules. The start-up marks the web-request system initialised (requests
// can be made from then on), fills player-loop slot 11 and installs the coroutines' wait on
// a WWW; the shut-down aborts every request in progress and undoes the rest.
//
//   RegisterNetworkModule(GetGlobalCallbacks());  // before InitializeModules

struct GlobalCallbacks;

void RegisterNetworkModule(GlobalCallbacks& callbacks);
void NetworkModuleStart();
void NetworkModuleStop();

// Slot 11, the web-request phase: completes requests whose download handlers are script
// defined. This system makes none, so the phase has nothing to do.
void RegisterWebRequestPlayerLoopCallbacks();
void UnregisterWebRequestPlayerLoopCallbacks();

enum
{
    kWebRequestPlayerLoopSlot = 11,
};
