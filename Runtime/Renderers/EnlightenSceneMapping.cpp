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

// [SECTION] Lookups
const EnlightenRendererInformation* EnlightenSceneMapping::GetSystemRenderers(int systemIndex) const
{
    if (systemIndex < 0 || systemIndex >= GetSystemCount())
        return nullptr;
    const EnlightenSystemInformation& system = m_Systems[(size_t)systemIndex];
    return system.rendererSize > 0 && system.rendererIndex < m_Renderers.size() ? &m_Renderers[system.rendererIndex]
                                                                                : nullptr;
}

int EnlightenSceneMapping::GetSystemRendererCount(int systemIndex) const
{
    if (systemIndex < 0 || systemIndex >= GetSystemCount())
        return 0;
    return (int)m_Systems[(size_t)systemIndex].rendererSize;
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

Hash128 EnlightenSceneMapping::GetRendererInstanceHash(InstanceID renderer) const
{
    const EnlightenRendererInformation* entry = FindRendererInformation(renderer);
    return entry != nullptr ? entry->instanceHash : Hash128();
}

const EnlightenRendererInformation*
EnlightenSceneMapping::GetTerrainRenderer(const EnlightenTerrainChunksInformation& chunks) const
{
    return GetSystemRenderers(chunks.firstSystemId);
}

Hash128 EnlightenSceneMapping::GetInstanceHash(InstanceID object) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
        if (const EnlightenRendererInformation* terrain = GetTerrainRenderer(chunks))
            if (terrain->renderer.GetInstanceID() == object)
                return terrain->instanceHash;
    return GetRendererInstanceHash(object);
}

Hash128 EnlightenSceneMapping::GetRendererSystemHash(InstanceID renderer) const
{
    const EnlightenRendererInformation* entry = FindRendererInformation(renderer);
    if (entry == nullptr || entry->systemId < 0 || entry->systemId >= GetSystemCount())
        return Hash128();
    return m_Systems[(size_t)entry->systemId].inputSystemHash;
}

void EnlightenSceneMapping::GetRadiositySystemHashes(dynamic_array<Hash128>& out) const
{
    out.clear();
    for (const EnlightenSystemInformation& system : m_Systems)
        out.push_back(system.radiositySystemHash);
}

void EnlightenSceneMapping::GetProbesets(dynamic_array<Hash128>& out) const
{
    out = m_Probesets;
}

int EnlightenSceneMapping::FindSystemIndex(const Hash128& inputSystemHash) const
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i].inputSystemHash == inputSystemHash)
            return (int)i;
    return -1;
}

const EnlightenSystemInformation* EnlightenSceneMapping::FindSystem(const Hash128& inputSystemHash) const
{
    const int index = FindSystemIndex(inputSystemHash);
    return index >= 0 ? &m_Systems[(size_t)index] : nullptr;
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::GetAtlasOfSystem(const EnlightenSystemInformation* system) const
{
    if (system == nullptr || system->atlasIndex < 0 || system->atlasIndex >= GetAtlasCount())
        return nullptr;
    return &m_SystemAtlases[(size_t)system->atlasIndex];
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::FindAtlasForSystemHash(const Hash128& inputSystemHash) const
{
    return GetAtlasOfSystem(FindSystem(inputSystemHash));
}

bool EnlightenSceneMapping::GetTerrainChunksInformation(InstanceID terrain, int& firstSystemId, int& numChunksInX,
                                                        int& numChunksInY) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        const EnlightenRendererInformation* first = GetTerrainRenderer(chunks);
        if (first != nullptr && first->renderer.GetInstanceID() == terrain)
        {
            firstSystemId = chunks.firstSystemId;
            numChunksInX = chunks.numChunksInX;
            numChunksInY = chunks.numChunksInY;
            return true;
        }
    }
    return false;
}

bool EnlightenSceneMapping::GetTerrainChunkCounts(const Hash128& inputSystemHash, int& numChunksInX, int& numChunksInY) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
        if (chunks.firstSystemId >= 0 && chunks.firstSystemId < GetSystemCount() &&
            m_Systems[(size_t)chunks.firstSystemId].inputSystemHash == inputSystemHash)
        {
            numChunksInX = chunks.numChunksInX;
            numChunksInY = chunks.numChunksInY;
            return true;
        }
    return false;
}

bool EnlightenSceneMapping::GetTerrainChunkST(InstanceID terrain, const Hash128& inputSystemHash, float out[4]) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        const EnlightenRendererInformation* first = GetTerrainRenderer(chunks);
        if (first == nullptr || first->renderer.GetInstanceID() != terrain)
            continue;
        const int x = chunks.numChunksInX, y = chunks.numChunksInY;
        for (int j = 0; j < x * y; ++j)
        {
            const int system = chunks.firstSystemId + j;
            if (system >= GetSystemCount() || m_Systems[(size_t)system].inputSystemHash != inputSystemHash)
                continue;
            out[0] = 1.0f / (float)x;
            out[1] = 1.0f / (float)y;
            out[2] = (float)(j % x) / (float)x;
            out[3] = (float)(j / x) / (float)y;
            return true;
        }
        return false;
    }
    return false;
}

Vector4f EnlightenSceneMapping::GetDynamicLightmapST(const EnlightenSystemOutput* output,
                                                     const EnlightenRendererInformation& renderer)
{
    const Vector4f& st = renderer.dynamicLightmapSTInSystem;
    if (output == nullptr || !output->ready || output->scaleX == 0.0f || output->scaleY == 0.0f)
        return st;
    const float x = st.x / output->scaleX, y = st.y / output->scaleY;
    return Vector4f(x, y, st.z - output->offsetX * x, st.w - output->offsetY * y);
}

// [SECTION] Scene ranges and changes
void EnlightenSceneMapping::SetSingleSceneRange(int sceneHandle, int count)
{
    m_SceneRanges.clear();
    if (count > 0)
        m_SceneRanges.push_back(LightmapSceneRange{sceneHandle, 0, count});
}

void EnlightenSceneMapping::AppendScene(int sceneHandle, const EnlightenSceneMapping& other)
{
    const uint32_t r = (uint32_t)m_Renderers.size();
    const int32_t s = (int32_t)m_Systems.size();
    const int32_t a = (int32_t)m_SystemAtlases.size();
    m_SceneRanges.push_back(LightmapSceneRange{sceneHandle, s, (int32_t)other.m_Systems.size()});
    for (EnlightenRendererInformation renderer : other.m_Renderers)
    {
        renderer.systemId += s;
        m_Renderers.push_back(renderer);
    }
    for (EnlightenSystemInformation system : other.m_Systems)
    {
        system.rendererIndex += r;
        system.atlasIndex += a;
        m_Systems.push_back(system);
    }
    for (EnlightenSystemAtlasInformation atlas : other.m_SystemAtlases)
    {
        atlas.firstSystemId += s;
        m_SystemAtlases.push_back(atlas);
    }
    for (EnlightenTerrainChunksInformation chunks : other.m_TerrainChunks)
    {
        chunks.firstSystemId += s;
        m_TerrainChunks.push_back(chunks);
    }
    BuildRendererIndex();
}

LightmapIndexShift EnlightenSceneMapping::RemoveScene(int rangeIndex)
{
    const LightmapIndexShift none = {0, 0};
    if (rangeIndex < 0 || rangeIndex >= (int)m_SceneRanges.size())
        return none;
    const bool last = rangeIndex == (int)m_SceneRanges.size() - 1;
    const LightmapSceneRange range = m_SceneRanges[(size_t)rangeIndex];
    const int s = range.firstIndex, n = range.count;
    // An empty range has no systems to take out (and systems[s + n - 1] would be another
    // scene's); so has one that leaves the systems.
    if (n <= 0 || s < 0 || s + n > GetSystemCount())
    {
        m_SceneRanges.erase(m_SceneRanges.begin() + rangeIndex);
        return none;
    }
    const EnlightenSystemInformation& firstSystem = m_Systems[(size_t)s];
    const EnlightenSystemInformation& lastSystem = m_Systems[(size_t)(s + n - 1)];
    const uint32_t r = std::min(firstSystem.rendererIndex, (uint32_t)m_Renderers.size());
    const uint32_t rendererEnd =
        std::min<uint64_t>((uint64_t)lastSystem.rendererIndex + lastSystem.rendererSize, m_Renderers.size());
    const uint32_t g = rendererEnd > r ? rendererEnd - r : 0u;
    int f = GetAtlasCount(), e = 0;
    for (int i = s; i < s + n; ++i)
    {
        const int atlas = std::min(std::max(m_Systems[(size_t)i].atlasIndex, 0), GetAtlasCount());
        f = std::min(f, atlas);
        e = std::max(e, std::min(m_Systems[(size_t)i].atlasIndex + 1, GetAtlasCount()));
    }
    if (e < f)
        e = f;

    m_Renderers.erase(m_Renderers.begin() + r, m_Renderers.begin() + r + g);
    m_Systems.erase(m_Systems.begin() + s, m_Systems.begin() + s + n);
    m_SceneRanges.erase(m_SceneRanges.begin() + rangeIndex);
    m_SystemAtlases.erase(m_SystemAtlases.begin() + f, m_SystemAtlases.begin() + e);

    for (size_t i = r; i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId -= n;
    for (size_t i = (size_t)s; i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex -= g;
        m_Systems[i].atlasIndex -= e - f;
    }
    for (size_t i = (size_t)rangeIndex; i < m_SceneRanges.size(); ++i)
        m_SceneRanges[i].firstIndex -= n;
    for (size_t i = (size_t)f; i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId -= n;
    for (size_t i = 0; i < m_TerrainChunks.size();)
    {
        EnlightenTerrainChunksInformation& chunks = m_TerrainChunks[i];
        if (chunks.firstSystemId >= s && chunks.firstSystemId < s + n)
        {
            m_TerrainChunks.erase(m_TerrainChunks.begin() + i);
            continue;
        }
        if (chunks.firstSystemId >= s + n)
            chunks.firstSystemId -= n;
        ++i;
    }
    BuildRendererIndex();
    if (last)
        return none;
    return LightmapIndexShift{e, -(e - f)};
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

bool EnlightenSceneMapping::IsConsistent() const
{
    const int64_t renderers = (int64_t)m_Renderers.size(), systems = (int64_t)m_Systems.size(),
                  atlases = (int64_t)m_SystemAtlases.size();
    for (const EnlightenRendererInformation& renderer : m_Renderers)
        if (renderer.systemId < 0 || renderer.systemId >= systems)
            return false;
    for (const EnlightenSystemInformation& system : m_Systems)
        if ((int64_t)system.rendererIndex + (int64_t)system.rendererSize > renderers || system.atlasIndex < 0 ||
            system.atlasIndex >= atlases)
            return false;
    for (const EnlightenSystemAtlasInformation& atlas : m_SystemAtlases)
        if (atlas.firstSystemId < 0 || atlas.firstSystemId >= systems)
            return false;
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
        if (chunks.firstSystemId < 0 || chunks.firstSystemId >= systems || chunks.numChunksInX < 0 || chunks.numChunksInY < 0 ||
            (int64_t)chunks.firstSystemId + (int64_t)chunks.numChunksInX * chunks.numChunksInY > systems)
            return false;
    return true;
}

void EnlightenSceneMapping::Clear()
{
    m_Renderers.clear();
    m_Systems.clear();
    m_Probesets.clear();
    m_SystemAtlases.clear();
    m_TerrainChunks.clear();
    m_RendererIndex.clear();
}

void EnlightenSceneMapping::AfterRead()
{
    if (!IsConsistent())
        Clear();
    BuildRendererIndex();
}

void EnlightenSceneMapping::SetRecords(const dynamic_array<EnlightenRendererInformation>& renderers,
                                       const dynamic_array<EnlightenSystemInformation>& systems,
                                       const dynamic_array<EnlightenSystemAtlasInformation>& atlases,
                                       const dynamic_array<EnlightenTerrainChunksInformation>& terrainChunks,
                                       const dynamic_array<Hash128>& probesets)
{
    m_Renderers = renderers;
    m_Systems = systems;
    m_SystemAtlases = atlases;
    m_TerrainChunks = terrainChunks;
    m_Probesets = probesets;
    BuildRendererIndex();
}
