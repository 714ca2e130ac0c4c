#pragma once
// [SECTION] ReflectionProbeManager: the engine-wide reflection probes. First cut: made and
// destroyed by the lighting module's class hooks, it keeps the default reflection the
// render settings hand it; the probes, their refresh queue and the per-frame probe data
// come with the reflection probe component.
//
//   GetReflectionProbeManagerPtr()->SetDefaultReflection(cubemapID, intensity);
//
// Main thread.

#include <stdint.h>

typedef int32_t InstanceID;

class ReflectionProbeManager
{
public:
    // The default (skybox or custom) reflection cube and its intensity.
    void SetDefaultReflection(InstanceID texture, float intensity);
    InstanceID GetDefaultReflectionTexture() const { return m_DefaultTexture; }
    float GetDefaultReflectionIntensity() const { return m_DefaultIntensity; }
    // The per-frame probe data; nothing to rebuild until there are probes.
    void RebuildProbeData() {}

private:
    InstanceID m_DefaultTexture = 0;
    float m_DefaultIntensity = 1.0f;
};

ReflectionProbeManager* GetReflectionProbeManagerPtr();
void InitializeReflectionProbeManager();
void CleanupReflectionProbeManager();
