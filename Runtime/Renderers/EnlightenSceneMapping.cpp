#include "Runtime/Renderers/EnlightenSceneMapping.h"

#include <algorithm>


int FindSceneRange(const dynamic_array<LightmapSceneRange>& ranges, int sceneHandle)
{
    for (size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i].sceneHandle == sceneHandle)
            return (int)i;
    return -1;
}

EnlightenSceneMapping::EnlightenSceneMapping()
    : m_Renderers(kMemGI), m_Systems(kMemGI), m_Probesets(kMemGI), m_SceneRanges(kMemGI), m_SystemAtlases(kMemGI),
      m_TerrainChunks(kMemGI), m_RendererIndex(kMemGI)
{
}

const EnlightenRendererInformation* EnlightenSceneMapping::FindRendererInformation(InstanceID renderer) const
{
    const RendererIndexEntry* end = m_RendererIndex.data() + m_RendererIndex.size();
    const RendererIndexEntry* found = std::lower_bound(
        m_RendererIndex.data(), end, renderer, [](const RendererIndexEntry& e, InstanceID id) { return e.renderer < id; });
    if (found == end || found->renderer != renderer || (size_t)found->entry >= m_Renderers.size())
        return nullptr;
    return &m_Renderers[(size_t)found->entry];
}

void EnlightenSceneMapping::SetSingleSceneRange(int sceneHandle, int count)
{
    m_SceneRanges.clear();
    if (count > 0)
        m_SceneRanges.push_back(LightmapSceneRange{sceneHandle, 0, count});
}

void EnlightenSceneMapping::TakeOver(EnlightenSceneMapping& other)
{
    m_Renderers = other.m_Renderers;
    m_Systems = other.m_Systems;
    m_Probesets = other.m_Probesets;
    m_SceneRanges = other.m_SceneRanges;
    m_SystemAtlases = other.m_SystemAtlases;
    m_TerrainChunks = other.m_TerrainChunks;
    m_RendererIndex = other.m_RendererIndex;
}

void EnlightenSceneMapping::BuildRendererIndex()
{
    m_RendererIndex.clear();
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_RendererIndex.push_back(RendererIndexEntry{m_Renderers[i].renderer.GetInstanceID(), (int32_t)i});
    std::stable_sort(m_RendererIndex.begin(), m_RendererIndex.end(),
                     [](const RendererIndexEntry& a, const RendererIndexEntry& b) { return a.renderer < b.renderer; });
    RendererIndexEntry* last = std::unique(m_RendererIndex.begin(), m_RendererIndex.end(),
                                           [](const RendererIndexEntry& a, const RendererIndexEntry& b) {
                                               return a.renderer == b.renderer;
                                           });
    m_RendererIndex.resize_without_fill((size_t)(last - m_RendererIndex.begin()));
}

