#pragma once
// [SECTION] Destroying objects at a script's request.
// Object.Destroy is delayed to a safe point of the frame (a delayed call, mode 67), while the
// object leaves the frame at once when there is no delay: a behaviour is disabled, a game
// object has its own behaviours and those of its direct children disabled. DestroyImmediate
// is checked and carried out at once. Refusals are logged; no managed exception is raised.
//
// Main thread only.

#include "Runtime/Objects/BaseObjects/Object.h"

// 0 (a null or destroyed reference) and unknown IDs are ignored silently.
void DestroyObjectDelayed(InstanceID instanceID, float delay);
// A null object does nothing; allowDestroyingAssets is not consulted.
void DestroyObjectImmediateChecked(Object* object, bool allowDestroyingAssets);
