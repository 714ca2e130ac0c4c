#pragma once
// [SECTION] What a scene load does around the world it replaces.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

// After a single or first-scene load has registered and woken the new scene's objects:
// the reset callbacks, then the delayed calls that wait for a level load (mode 16).
// Services not present in this build (render buffers, graphics state, managed collection,
// physics, quality) are skipped.
void ResetAfterSceneLoad();

// Appends the instance ID of every live game object that is neither persistent nor carries
// hide flag 4 (don't save).
void CollectSceneGameObjectsToDestroy(dynamic_array<int32_t>& instanceIDs);
