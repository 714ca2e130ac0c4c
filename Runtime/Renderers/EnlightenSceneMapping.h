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

// What a realtime lightmap index shifts by after a removal: indices at or above threshold
// move by delta (0: no shift).
struct LightmapIndexShift
{
    int32_t threshold;
    int32_t delta;
};

// A system's output as the realtime GI runtime reports it: ready, and where the system's
// lightmap lies in its atlas (scale and offset).
struct EnlightenSystemOutput
{
    bool ready;
    float scaleX, scaleY;
    float offsetX, offsetY;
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
    const dynamic_array<EnlightenSystemAtlasInformation>& GetSystemAtlases() const { return m_SystemAtlases; }
    const dynamic_array<EnlightenTerrainChunksInformation>& GetTerrainChunks() const { return m_TerrainChunks; }

    // [SECTION] Lookups: a miss gives null, -1, false, 0 or the zero hash; nothing is made.
    // The system's first renderer entry; null outside the systems (or for an empty system).
    const EnlightenRendererInformation* GetSystemRenderers(int systemIndex) const;
    int GetSystemRendererCount(int systemIndex) const;
    // The entry of the renderer (binary search of the index); null when absent.
    const EnlightenRendererInformation* FindRendererInformation(InstanceID renderer) const;
    Hash128 GetRendererInstanceHash(InstanceID renderer) const;
    // A terrain's (the first renderer of its chunks' first system) hash first, else the
    // renderer's.
    Hash128 GetInstanceHash(InstanceID object) const;
    // The input hash of the renderer's system.
    Hash128 GetRendererSystemHash(InstanceID renderer) const;
    void GetRadiositySystemHashes(dynamic_array<Hash128>& out) const;
    void GetProbesets(dynamic_array<Hash128>& out) const;
    int FindSystemIndex(const Hash128& inputSystemHash) const;
    const EnlightenSystemInformation* FindSystem(const Hash128& inputSystemHash) const;
    const EnlightenSystemAtlasInformation* GetAtlasOfSystem(const EnlightenSystemInformation* system) const;
    const EnlightenSystemAtlasInformation* FindAtlasForSystemHash(const Hash128& inputSystemHash) const;
    bool GetTerrainChunksInformation(InstanceID terrain, int& firstSystemId, int& numChunksInX, int& numChunksInY) const;
    bool GetTerrainChunkCounts(const Hash128& inputSystemHash, int& numChunksInX, int& numChunksInY) const;
    // The chunk of the terrain whose system has the hash: (1/X, 1/Y, (j mod X)/X, (j div X)/Y).
    bool GetTerrainChunkST(InstanceID terrain, const Hash128& inputSystemHash, float out[4]) const;
    // The renderer's scale and offset in its atlas through a ready system output; the
    // renderer's own scale and offset without one.
    static Vector4f GetDynamicLightmapST(const EnlightenSystemOutput* output, const EnlightenRendererInformation& renderer);

    // [SECTION] Scene ranges and changes
    const dynamic_array<LightmapSceneRange>& GetSceneRanges() const { return m_SceneRanges; }
    int FindSceneRange(int sceneHandle) const { return ::FindSceneRange(m_SceneRanges, sceneHandle); }
    // The single range (handle, 0, count); none when count is 0.
    void SetSingleSceneRange(int sceneHandle, int count);
    // other's renderers, systems, atlases and terrain entries after these (not its probe
    // sets), their cross-references moved by what was here, and the range (handle, first
    // system, other's system count).
    void AppendScene(int sceneHandle, const EnlightenSceneMapping& other);
    // Range k's systems, their renderers, atlases and terrain entries taken out and the rest
    // moved down. The realtime lightmap shift for the renderers: none for the last range
    // (or an empty or unknown one), else (the block's end, minus its atlas count).
    LightmapIndexShift RemoveScene(int rangeIndex);

    // Every array and the index taken over from other (the active scene changed).
    void TakeOver(EnlightenSceneMapping& other);
    void BuildRendererIndex();
    // Whether every index the records hold lies inside the arrays it addresses.
    bool IsConsistent() const;

    // Tests and tools: the records written directly (the index is rebuilt).
    void SetRecords(const dynamic_array<EnlightenRendererInformation>& renderers,
                    const dynamic_array<EnlightenSystemInformation>& systems,
                    const dynamic_array<EnlightenSystemAtlasInformation>& atlases,
                    const dynamic_array<EnlightenTerrainChunksInformation>& terrainChunks,
                    const dynamic_array<Hash128>& probesets);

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
            AfterRead();
    }

private:
    struct RendererIndexEntry
    {
        InstanceID renderer;
        int32_t entry;
    };

    // Stored data whose indices leave its arrays is dropped whole: lookups then answer none.
    void AfterRead();
    void Clear();
    // The renderer entry a terrain chunk entry names (its first system's first renderer).
    const EnlightenRendererInformation* GetTerrainRenderer(const EnlightenTerrainChunksInformation& chunks) const;

    dynamic_array<EnlightenRendererInformation> m_Renderers;
    dynamic_array<EnlightenSystemInformation> m_Systems;
    dynamic_array<Hash128> m_Probesets;
    dynamic_array<LightmapSceneRange> m_SceneRanges;
    dynamic_array<EnlightenSystemAtlasInformation> m_SystemAtlases;
    dynamic_array<EnlightenTerrainChunksInformation> m_TerrainChunks;
    dynamic_array<RendererIndexEntry> m_RendererIndex;
};
