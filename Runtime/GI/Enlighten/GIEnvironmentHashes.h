#pragma once
// [SECTION] The realtime GI's environment inputs: the change hashes of the scene's ambient
// source (ComputeEnvironmentHash) and of a material's GI-relevant values
// (ComputeMaterialHash). SpookyHash chains from the zero seed (Hash128.h); the runtime
// resends the environment to the kit only when its hash changes. Ambient modes: 0 skybox,
// 1 trilight, anything else a single colour. Main thread.

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Hash128.h"

class Material;
class RenderSettings;

enum GIAmbientMode : int
{
    kGIAmbientSkybox = 0,
    kGIAmbientTrilight = 1,
};

// The constant every environment hash ends with.
constexpr uint32_t kGIEnvironmentHashSalt = 0x0C02D526u;

Hash128 ComputeEnvironmentHash();
// Zero for null; independent of the order the properties were added in and of the
// textures themselves (only their scale and offset count).
Hash128 ComputeMaterialHash(const Material* material);
// The render settings' sun light's transform applied to (0, 0, -1); (0, 0, -1) without one.
Vector3f GetGISunDirection(const RenderSettings& settings);
