#pragma once
// The process-wide record of engine event callback arrays. Each array is named after the
// event that invokes it; later areas add theirs. The types named here belong to areas above
// the core and are only declared.

#include "Runtime/Core/Startup/CallbackArray.h"
#include "Runtime/Core/Utilities/CoreStringFwd.h"

class AwakeFromLoadQueue;          // the objects of a load, bucketed for waking
class MorvaScene;                  // a loaded or loading scene
class UnreferencedAssetCollector;  // the reachability walk of unused-asset unloading

struct EngineCallbacks
{
    // (session state 0 stopped, 1 started, 2 paused, 3 resumed; session id; elapsed
    // foreground milliseconds): the player session service's announcements.
    CallbackArray<int, unsigned long long, unsigned long long> playerSessionStateChanged;

    // (message, postprocessed stack trace, log type, is main thread), for every log entry.
    CallbackArray<const core::string&, const core::string&, int, bool> logCallbacks;

    // [SECTION] Scenes and loading.
    // After a single-mode load sent "OnLevelWasLoaded".
    CallbackArray<> levelWasLoaded;
    // A scene's contents were unloaded (scene handle).
    CallbackArray<int> sceneUnloaded;
    // The world clean-up destroyed the level objects and unloaded the scenes.
    CallbackArray<> levelObjectsDestroyed;
    // Each time the loading thread wakes, on that thread.
    CallbackArray<> loadingThreadStep;
    // Around the waking of a loaded scene's objects (scene handle, its awake queue, load mode).
    CallbackArray<int, AwakeFromLoadQueue&, int> beforeSceneAwake;
    CallbackArray<int, AwakeFromLoadQueue&, int> afterSceneAwake;
    // Unused-asset unloading: hooks mark further roots reachable.
    CallbackArray<UnreferencedAssetCollector&> collectUnreferencedAssetRoots;
    // A single or first-scene load has woken the new scene's objects.
    CallbackArray<> resetAfterSceneLoad;
    // Before the first scene is loaded.
    CallbackArray<> beforeFirstSceneLoad;
    // (previous active scene or null, new active scene).
    CallbackArray<MorvaScene*, MorvaScene*> activeSceneChanged;
    // (source, destination): the source's roots now belong to the destination.
    CallbackArray<MorvaScene*, MorvaScene*> scenesMerged;

    // [SECTION] Engine start and stop.
    // The engine finished its initialisation without graphics.
    CallbackArray<> engineInitializedNoGraphics;
    // At the end of the engine's graphics initialisation.
    CallbackArray<> engineGraphicsInitialized;
    // Before the graphics device is created, and once the back end has filled the graphics
    // capabilities.
    CallbackArray<> beforeGraphicsDeviceCreated;
    CallbackArray<> graphicsCapsComputed;
    // After the player's graphics initialisation succeeded.
    CallbackArray<> playerGraphicsInitialized;
    // At the start, and in the middle (after the scene objects, before the remaining assets),
    // of the destruction of all objects.
    CallbackArray<> cleanupAllObjectsBegin;
    CallbackArray<> cleanupAllObjectsMiddle;
    // The player quits.
    CallbackArray<> playerQuit;

    // [SECTION] Running player.
    // The pause state changed to running or paused (paused).
    CallbackArray<bool> pauseStateChanged;
    // The system reported low memory.
    CallbackArray<> memoryWarning;
    // A light probe asset was transferred or its realtime coefficients changed (the GI
    // runtime fires it too); proxy volumes refresh.
    CallbackArray<> lightProbesUpdated;
    // The renderer scene registers its end-of-frame step here.
    CallbackArray<> endOfFrame;
    // The audio module reset its output configuration (the output device changed).
    CallbackArray<> audioConfigurationReset;
    // Play mode ended: run-time changes to assets are put back (the player never leaves
    // play mode; tests raise it).
    CallbackArray<> exitPlayMode;

    // [SECTION] Managed code.
    // The scripting manager loaded the build's assemblies; managed class lookups built before
    // register their builder here to build again. Before the managed domain unloads (never,
    // in the player). Their users register an entry only when it is not listed yet.
    CallbackArray<> afterAssembliesLoaded;
    CallbackArray<> beforeDomainUnload;
    // The scripting manager built the managed-field serialization tables of its own kinds;
    // further kinds build theirs here.
    CallbackArray<> serializationTablesBuilt;
    // The last step of the scripting manager's start-up: classes, tables and hooks are ready.
    CallbackArray<> managedDomainLoaded;
};

EngineCallbacks& GetEngineCallbacks();
