#pragma once
// [SECTION] The realtime GI's light inputs: the change hash of a light's GI-relevant
// settings (ComputeLightGIHash; a SpookyHash chain from the zero seed, Hash128.h) and the
// collection of the lights that take part (CollectGILights). Directional lights hash their
// rotation only, so moving one keeps its hash. Main thread.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/Hash128.h"

class Light;

// The mask the runtime passes when the scene's GI settings enable realtime lightmaps.
constexpr uint32_t kGIRealtimeLightmappingMask = 0x10000;

Hash128 ComputeLightGIHash(const Light& light);
// Appends the enabled, non-persistent lights on active game objects whose intensity is
// positive and whose lightmapping mask shares a bit with mask; returns how many.
int CollectGILights(dynamic_array<Light*>& list, uint32_t mask);
// truncate(v x 1000 + 0.5), toward zero.
int32_t QuantizeGIValue(float value);
