#pragma once
// [SECTION] EnlightenSceneMapping: how a scene's renderers and terrains are grouped into
// realtime GI systems and how the systems' outputs are packed into atlases. It lives inside
// the scene's lightmap settings (LightmapSettings.h) and is read by the realtime GI runtime.
// Besides the serialized records it keeps one range of systems per loaded scene and an
// index from renderer instance IDs to renderer entries, sorted by ID (the first entry of an
// ID wins), rebuilt after every read. Main thread.

#include <stdint.h>

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"

// A loaded scene's part of a list (the mapping's systems, the lightmap settings' lightmaps).
struct LightmapSceneRange
{
    int32_t sceneHandle;
    int32_t firstIndex;
    int32_t count;
};

// Linear search; -1 when the scene has no range.
int FindSceneRange(const dynamic_array<LightmapSceneRange>& ranges, int sceneHandle);

struct EnlightenRendererInformation
{
    PPtr<Object> renderer;  // a renderer or a terrain
    Vector4f dynamicLightmapSTInSystem;  // scale x, y, offset x, y inside the system's lightmap
    int32_t systemId;
    Hash128 instanceHash;

    static const char* GetTypeString() { return "EnlightenRendererInformation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(renderer, "renderer");
        transfer.Transfer(dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem", kTransferUsingFlowMappingStyle);
        transfer.Transfer(systemId, "systemId");
        transfer.Transfer(instanceHash, "instanceHash");
    }
};

struct EnlightenSystemInformation
{
    uint32_t rendererIndex;  // the system's first renderer
    uint32_t rendererSize;
    int32_t atlasIndex;
    int32_t atlasOffsetX;
    int32_t atlasOffsetY;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;

    static const char* GetTypeString() { return "EnlightenSystemInformation"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(rendererIndex, "rendererIndex");
        transfer.Transfer(rendererSize, "rendererSize");
        transfer.Transfer(atlasIndex, "atlasIndex");
        transfer.Transfer(atlasOffsetX, "atlasOffsetX");
        transfer.Transfer(atlasOffsetY, "atlasOffsetY");
        transfer.Transfer(inputSystemHash, "inputSystemHash");
        transfer.Transfer(radiositySystemHash, "radiositySystemHash");
    }
};

struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize;
    Hash128 atlasHash;
    int32_t firstSystemId;

    static const char* GetTypeString() { return "EnlightenSystemAtlasInformation"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(atlasSize, "atlasSize");
        transfer.Transfer(atlasHash, "atlasHash");
        transfer.Transfer(firstSystemId, "firstSystemId");
    }
};

// A terrain cut into numChunksInX x numChunksInY systems from firstSystemId, row by row.
struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId;
    int32_t numChunksInX;
    int32_t numChunksInY;

    static const char* GetTypeString() { return "EnlightenTerrainChunksInformation"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstSystemId, "firstSystemId");
        transfer.Transfer(numChunksInX, "numChunksInX");
        transfer.Transfer(numChunksInY, "numChunksInY");
    }
};

class EnlightenSceneMapping
{
public:
    EnlightenSceneMapping();

    int GetRendererCount() const { return (int)m_Renderers.size(); }
    int GetSystemCount() const { return (int)m_Systems.size(); }
    int GetAtlasCount() const { return (int)m_SystemAtlases.size(); }
    const dynamic_array<EnlightenRendererInformation>& GetRenderers() const { return m_Renderers; }
    const dynamic_array<EnlightenSystemInformation>& GetSystems() const { return m_Systems; }

    // The entry of the renderer (binary search of the index); null when absent.
    const EnlightenRendererInformation* FindRendererInformation(InstanceID renderer) const;

    // [SECTION] Scene ranges
    const dynamic_array<LightmapSceneRange>& GetSceneRanges() const { return m_SceneRanges; }
    int FindSceneRange(int sceneHandle) const { return ::FindSceneRange(m_SceneRanges, sceneHandle); }
    // The single range (handle, 0, count); none when count is 0.
    void SetSingleSceneRange(int sceneHandle, int count);

    // Every array and the index taken over from other (the active scene changed).
    void TakeOver(EnlightenSceneMapping& other);
    void BuildRendererIndex();

    static const char* GetTypeString() { return "EnlightenSceneMapping"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Renderers, "m_Renderers");
        transfer.Transfer(m_Systems, "m_Systems");
        transfer.Transfer(m_Probesets, "m_Probesets");
        transfer.Transfer(m_SystemAtlases, "m_SystemAtlases");
        transfer.Transfer(m_TerrainChunks, "m_TerrainChunks");
        if constexpr (TransferFunction::IsReading())
            BuildRendererIndex();
    }

private:
    struct RendererIndexEntry
    {
        InstanceID renderer;
        int32_t entry;
    };

    dynamic_array<EnlightenRendererInformation> m_Renderers;
    dynamic_array<EnlightenSystemInformation> m_Systems;
    dynamic_array<Hash128> m_Probesets;
    dynamic_array<LightmapSceneRange> m_SceneRanges;
    dynamic_array<EnlightenSystemAtlasInformation> m_SystemAtlases;
    dynamic_array<EnlightenTerrainChunksInformation> m_TerrainChunks;
    dynamic_array<RendererIndexEntry> m_RendererIndex;
};
