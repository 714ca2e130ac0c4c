#pragma once
// [SECTION] ShadowMapCache: a camera's shadow maps kept for the rest of its render (a light
// whose map the deferred or forward passes reuse, both eyes of a stereo render). The maps
// are pool temporaries; the camera gives them back after each non-stereo render, after a
// stereo render's eyes, and at shut-down (RenderManager::ReleaseShadowResources).
// Main thread.
//
// First cut: the map of each light; its matrices and cascade values come with the passes
// that reuse them.

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class RenderTexture;

class ShadowMapCache
{
public:
    explicit ShadowMapCache(MemLabelIdentifier label);
    ~ShadowMapCache();  // gives every map back
    ShadowMapCache(const ShadowMapCache&) = delete;
    ShadowMapCache& operator=(const ShadowMapCache&) = delete;

    // light: the light's shared render data, as visible-light records carry it.
    RenderTexture* Find(const void* light) const;
    // Keeps map for light; a different map kept for it before goes back to the pool.
    void Insert(const void* light, RenderTexture* map);
    // Every map back to the pool; the cache is empty afterwards.
    void ReleaseAll();
    int GetCount() const { return (int)m_Entries.size(); }

private:
    struct Entry
    {
        const void* light;
        RenderTexture* map;
    };
    size_t LowerBound(const void* light) const;

    dynamic_array<Entry> m_Entries;  // ascending by light
};
