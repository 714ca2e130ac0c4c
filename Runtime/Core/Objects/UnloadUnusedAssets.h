#pragma once
// [SECTION] Unloading unused assets, and destroying the scene's game objects.
// UnloadUnusedAssetsImmediate is a mark pass over the instance-ID table, not a reference
// count. Roots: the components of the scenes, the first 25 game managers, objects with hide
// flag 32 (don't unload), what managed code still reaches, and what the root providers in
// GetEngineCallbacks().collectUnreferencedAssetRoots mark. From the roots the pass follows
// object references; the candidates left unmarked (assets and run-time objects outside the
// scenes) are destroyed in one batch. Asset bundles are never unloaded here. Main thread.
//
// A root provider marks what its subsystem holds:
//
//   static void MarkMyRoots(UnreferencedAssetCollector& collector)
//   {
//       for (InstanceID id : s_HeldIDs)
//           MarkInstanceID(id, collector);
//   }
//   GetEngineCallbacks().collectUnreferencedAssetRoots.Register(MarkMyRoots);
//
// Marking an ID that is 0, unknown or not a candidate does nothing.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

typedef int32_t InstanceID;
class UnreferencedAssetCollector;  // the traversal of one pass (UnloadUnusedAssets.cpp)
struct GarbageCollectorState;      // the entries and candidate map of one pass

// What one pass did, for callers that measure it.
struct UnloadUnusedAssetsReport
{
    int unloadedCount = 0;     // live objects at the start minus those at the end
    int loadedCount = 0;       // live objects at the end
    int candidateCount = 0;    // entries in the candidate map
    int deletedCount = 0;      // IDs handed to the batch deletion
    // Phase times in milliseconds, as the console summary prints them.
    double totalMs = 0.0;
    double findLiveObjectsMs = 0.0;
    double createObjectMappingMs = 0.0;
    double markObjectsMs = 0.0;
    double deleteObjectsMs = 0.0;
    // Buckets of the candidate map once sized, and once filled (equal: filling never grew it).
    size_t mapBucketsSized = 0;
    size_t mapBucketsFilled = 0;
    // The candidates' IDs lay close enough together for a table indexed by ID (its slots
    // are then the buckets); else they were hashed.
    bool candidateTableByID = false;
};

// Runs the whole pass: prints the two summary lines
//   "\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n"
//   "Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n"
// and fills report when given. Objects loaded while the pass runs (a transfer that loads)
// are only reported as an error. Without includeManagedReferences managed code keeps
// nothing alive and behaviours are followed like any other class.
void UnloadUnusedAssetsImmediate(bool includeManagedReferences, UnloadUnusedAssetsReport* report = nullptr);

// Marks a candidate reached from a root provider or a reference; queued for its own
// references unless its class leaves them unfollowed (textures, meshes, scripts, a few
// managers, asset bundles).
void MarkInstanceID(InstanceID instanceID, UnreferencedAssetCollector& collector);
// The same before the traversal starts: the candidate joins the pass's root queue.
void MarkInstanceIDAsRoot(InstanceID instanceID, GarbageCollectorState& state);

// Destroys the current scene's game objects: every game object that is neither persistent
// nor carries hide flag 4, roots first (taking their children), then whatever is left;
// then lets the scene manager drop the loaded scenes, fires the scene-unloaded callbacks
// (GetEngineCallbacks().sceneUnloaded) with the handle of each scene dropped, and prints
// "UnloadTime: %f ms\n".
void DestroyAllSceneGameObjects();

// The scene manager's drop of its loaded scenes: forgets them and appends the handles of
// those that were loaded. The scene manager installs it (null removes it); without one
// there are no scenes to drop.
typedef void (*DropLoadedScenesFunction)(dynamic_array<int32_t>& droppedHandles);
void SetDropLoadedScenesFunction(DropLoadedScenesFunction function);
