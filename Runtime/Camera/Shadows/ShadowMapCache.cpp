/*
 * Keeps at most one pooled shadow map per light, in an array sorted by light address. Find,
 * FindValues and Insert share the binary search in LowerBound, so entries must stay in that order.
 * A map leaves the cache through GiveBack, either when another replaces it or when ReleaseAll
 * empties everything.
 */
#include "Runtime/Camera/Shadows/ShadowMapCache.h"

#include <algorithm>
#include <string.h>

#include "Runtime/Renderers/RenderBufferManager.h"

namespace
{
    void GiveBack(RenderTexture* map)
    {
        // At shut-down the pool may have gone first: its textures went with it.
        if (map != nullptr)
            if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
                pool->ReleaseTempBuffer(map);
    }
}

ShadowMapCache::ShadowMapCache(MemLabelIdentifier label) : m_Entries(label) {}

ShadowMapCache::~ShadowMapCache()
{
    ReleaseAll();
}

size_t ShadowMapCache::LowerBound(const void* light) const
{
    const Entry* found = std::lower_bound(m_Entries.begin(), m_Entries.end(), light,
                                          [](const Entry& entry, const void* key) { return entry.light < key; });
    return (size_t)(found - m_Entries.begin());
}

RenderTexture* ShadowMapCache::Find(const void* light) const
{
    const size_t index = LowerBound(light);
    return index < m_Entries.size() && m_Entries[index].light == light ? m_Entries[index].map : nullptr;
}

const ShadowMapCacheValues* ShadowMapCache::FindValues(const void* light) const
{
    // The pointer returned here leads into m_Entries, so a later Insert or ReleaseAll can
    // invalidate it.
    const size_t index = LowerBound(light);
    return index < m_Entries.size() && m_Entries[index].light == light ? &m_Entries[index].values : nullptr;
}

void ShadowMapCache::Insert(const void* light, RenderTexture* map, const ShadowMapCacheValues* values)
{
    Entry entry;
    entry.light = light;
    entry.map = map;
    // Inserting again without values also clears those an earlier call stored.
    if (values != nullptr)
        entry.values = *values;
    else
        memset(&entry.values, 0, sizeof(entry.values));
    const size_t index = LowerBound(light);
    if (index < m_Entries.size() && m_Entries[index].light == light)
    {
        // Returning the same map would hand the pool a texture the entry still holds.
        if (m_Entries[index].map != map)
            GiveBack(m_Entries[index].map);
        m_Entries[index] = entry;
        return;
    }
    // Inserting at the lower bound keeps the array ascending.
    m_Entries.insert(m_Entries.begin() + index, entry);
}

void ShadowMapCache::ReleaseAll()
{
    for (const Entry& entry : m_Entries)
        GiveBack(entry.map);
    m_Entries.clear();
}
