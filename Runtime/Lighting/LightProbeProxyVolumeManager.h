#pragma once
// [SECTION] LightProbeProxyVolumeManager: the engine-wide light-probe proxy volumes. The
// lighting module's class hooks make and destroy it. Once per frame, before the cameras
// render, Update brings every registered volume's box and resolution up to date, refills
// the textures that are due (jobs of 64 probes, waited for) and rebuilds one render record
// per volume in list order; a volume's manager index is its record's index.
//
// Texture layout for resolution (nx, ny, nz): (4 nx) x ny x nz texels of four floats; probe
// (x, y, z) block b (0..2 the red, green, blue SH, 3 the shadow-mask occlusion) at
// z (4 nx ny) + y (4 nx) + b nx + x. With float textures (format 6) an SH texel holds
// (sh3, sh1, sh2, sh0 - sh6) of its channel; otherwise every texel is rotated one place.
//
// Main thread; the fill jobs read the probes and write disjoint texels.

#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/RenderNodeQueue.h"

class LightProbeProxyVolume;
struct Vector4f;

// One probe of a fill batch: its world position and its four texel indices.
struct ProxyVolumeSample
{
    Vector3f position;
    int32_t texels[4];
};

// Up to 64 probes, filled by one job from its own search start.
struct ProxyVolumeFillBatch
{
    enum { kMaxSamples = 64 };
    LightingContext context;
    int32_t startTetrahedron;
    int32_t sampleCount;
    ProxyVolumeSample samples[kMaxSamples];
    Vector4f* output;
    bool floatTextures;   // the device has format 6: no rotation
};

class LightProbeProxyVolumeManager
{
public:
    LightProbeProxyVolumeManager();

    // Appends (no duplicate check); Remove moves the last volume into the gap.
    void Add(LightProbeProxyVolume& volume);
    void Remove(LightProbeProxyVolume& volume);
    int GetVolumeCount() const { return (int)m_Volumes.size(); }
    LightProbeProxyVolume* GetVolume(int index) const { return m_Volumes[index]; }

    // The frame's pass; with no volumes last frame's records stay.
    void Update();
    // One volume at index i: box, resolution, and the refill when supported and due.
    void UpdateVolume(LightProbeProxyVolume& volume, int index);
    // Fills the volume's next texture from the scene's probes (or from context).
    void FillVolumeTexture(LightProbeProxyVolume& volume);
    void FillVolumeTexture(LightProbeProxyVolume& volume, const LightingContext& context);
    // Proxy volumes may be used this frame.
    bool IsSupported() const { return m_Supported; }
    void SetSupported(bool supported) { m_Supported = supported; }
    const dynamic_array<LightProbeProxyVolumeRenderData>& GetRenderData() const { return m_RenderData; }

    // Automatic volumes refill after a probe change.
    static void OnLightProbesUpdated();

private:
    dynamic_array<LightProbeProxyVolume*> m_Volumes;
    dynamic_array<LightProbeProxyVolumeRenderData> m_RenderData;
    bool m_Supported = false;
};

// Null before the lighting module's start-up.
LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManager();
void InitializeLightProbeProxyVolumeManager();
void CleanupLightProbeProxyVolumeManager();

// The device's renderer and caps allow proxy volumes (3D textures of 16-byte texels).
bool IsLightProbeProxyVolumeSupported();
// The texel of probe (x, y, z), block b, for resolution.
int GetProxyVolumeTexelIndex(const uint32_t resolution[3], uint32_t x, uint32_t y, uint32_t z, int block);
// Splits the volume's grid into batches of 64 in texture order (z outermost).
void BuildProxyVolumeBatches(const LightProbeProxyVolume& volume, const LightingContext& context, int start,
                             Vector4f* output, bool floatTextures, dynamic_array<ProxyVolumeFillBatch>& batches);
// The job body: one batch's texels.
void FillProxyVolumeTexelsJob(void* batches, unsigned index);
