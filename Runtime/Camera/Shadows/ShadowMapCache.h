#pragma once
// [SECTION] ShadowMapCache: a camera's shadow maps kept for the rest of its render (a light
// whose map the deferred or forward passes reuse, both eyes of a stereo render). The maps
// are pool temporaries; the camera gives them back after each non-stereo render, after a
// stereo render's eyes, and at shut-down (RenderManager::ReleaseShadowResources).
// Main thread.
//
// Each entry keeps what the receivers sample the map with: the world-to-shadow matrices
// and cascade values, and whether the map is a screen-space mask.

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class RenderTexture;

// What a shadow map is sampled with.
struct ShadowMapCacheValues
{
    Matrix4x4f worldToShadow[4];
    float splitDistances[5];
    Vector4f splitSpheres[4];
    int32_t cascadeCount;
    bool screenSpace;     // the map is the light's screen-space mask
};

class ShadowMapCache
{
public:
    explicit ShadowMapCache(MemLabelIdentifier label);
    ~ShadowMapCache();  // gives every map back
    ShadowMapCache(const ShadowMapCache&) = delete;
    ShadowMapCache& operator=(const ShadowMapCache&) = delete;

    // light: the light's shared render data, as visible-light records carry it.
    RenderTexture* Find(const void* light) const;
    // The values the light's map was kept with (zero when none were given); null without one.
    const ShadowMapCacheValues* FindValues(const void* light) const;
    // Keeps map for light; a different map kept for it before goes back to the pool.
    void Insert(const void* light, RenderTexture* map, const ShadowMapCacheValues* values = nullptr);
    // Every map back to the pool; the cache is empty afterwards.
    void ReleaseAll();
    int GetCount() const { return (int)m_Entries.size(); }

private:
    struct Entry
    {
        const void* light;
        RenderTexture* map;
        ShadowMapCacheValues values;
    };
    size_t LowerBound(const void* light) const;

    dynamic_array<Entry> m_Entries;  // ascending by light
};
