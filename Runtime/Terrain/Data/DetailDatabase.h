#pragma once
// [SECTION] DetailDatabase: a terrain's grass and detail-mesh layers with their per-patch
// placement data; it also stores the tree database's two lists.
// Stored form (version 2): m_Patches, m_DetailPrototypes, m_PatchCount, m_PatchSamples,
// m_RandomRotations, WavingGrassTint, m_WavingGrassStrength, m_WavingGrassAmount,
// m_WavingGrassSpeed, m_TreeInstances, m_TreePrototypes, m_PreloadTextureAtlasData. A
// converting read of version 1 or lower sets the tree database's ignore-prefab-scale flag.
// A detail patch (version 1): bounds, layerIndices (align after), numberOfObjects (align
// after). A detail prototype (version 2): prototype, prototypeTexture, minWidth, maxWidth,
// minHeight, maxHeight, noiseSpread, bendFactor, healthyColor, dryColor, lightmapFactor,
// renderMode, usePrototypeMesh; read from version 1, usePrototypeMesh becomes 1 exactly
// when the prototype object exists.

#include <stdint.h>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class GameObject;
class TerrainData;
class Texture2D;
class TreeDatabase;

struct DetailPatch
{
    AABB bounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    bool dirty = false;  // run time only
    dynamic_array<uint8_t> layerIndices{kMemTerrain};
    dynamic_array<uint8_t> numberOfObjects{kMemTerrain};

    static const char* GetTypeString() { return "DetailPatch"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct DetailPrototype
{
    enum RenderMode : int32_t
    {
        kGrassBillboard = 0,
        kVertexLit = 1,
        kGrass = 2,
    };

    PPtr<GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    float noiseSpread = 10.0f;
    float bendFactor = 1.0f;
    ColorRGBAf healthyColor{67.0f / 255.0f, 249.0f / 255.0f, 42.0f / 255.0f, 1.0f};
    ColorRGBAf dryColor{205.0f / 255.0f, 188.0f / 255.0f, 26.0f / 255.0f, 1.0f};
    float lightmapFactor = 1.0f;
    int32_t renderMode = kGrass;
    int32_t usePrototypeMesh = 0;
    // The prototype's extracted mesh (run time only).
    dynamic_array<Vector3f> vertices{kMemTerrain};
    dynamic_array<Vector3f> normals{kMemTerrain};
    dynamic_array<Vector2f> uvs{kMemTerrain};
    dynamic_array<ColorRGBA32> colors{kMemTerrain};
    dynamic_array<uint16_t> triangles{kMemTerrain};

    static const char* GetTypeString() { return "DetailPrototype"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class DetailDatabase
{
public:
    typedef LabelledVector<DetailPatch, kMemTerrain> PatchList;
    typedef LabelledVector<DetailPrototype, kMemTerrain> PrototypeList;
    typedef LabelledVector<PPtr<Texture2D>, kMemTerrain> TextureList;

    DetailDatabase(TerrainData* owner, TreeDatabase* trees);
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "DetailDatabase"; }

    PatchList& GetPatches() { return m_Patches; }
    const PatchList& GetPatches() const { return m_Patches; }
    PrototypeList& GetDetailPrototypes() { return m_DetailPrototypes; }
    const PrototypeList& GetDetailPrototypes() const { return m_DetailPrototypes; }
    int GetPatchCount() const { return m_PatchCount; }
    int GetPatchSamples() const { return m_PatchSamples; }
    dynamic_array<Vector3f>& GetRandomRotations() { return m_RandomRotations; }
    const ColorRGBAf& GetWavingGrassTint() const { return m_WavingGrassTint; }
    float GetWavingGrassStrength() const { return m_WavingGrassStrength; }
    float GetWavingGrassAmount() const { return m_WavingGrassAmount; }
    float GetWavingGrassSpeed() const { return m_WavingGrassSpeed; }
    const uint32_t* GetRandomState() const { return m_RandomState; }
    TextureList& GetPreloadTextureAtlasData() { return m_PreloadTextureAtlasData; }
    // The generated atlas (null until made); the terrain data deletes it.
    Texture2D*& AtlasTexture() { return m_AtlasTexture; }
    bool IsDirty() const { return m_IsPrototypesDirty; }
    void SetDirty(bool dirty) { m_IsPrototypesDirty = dirty; }
    TerrainData* GetOwner() const { return m_Owner; }

private:
    bool m_IsPrototypesDirty;
    PatchList m_Patches;
    PrototypeList m_DetailPrototypes;
    TerrainData* m_Owner;
    TreeDatabase* m_TreeDatabase;
    int32_t m_PatchCount;
    int32_t m_PatchSamples;
    dynamic_array<Vector3f> m_RandomRotations;
    Texture2D* m_AtlasTexture;
    ColorRGBAf m_WavingGrassTint;
    float m_WavingGrassStrength;
    float m_WavingGrassAmount;
    float m_WavingGrassSpeed;
    uint32_t m_RandomState[4];
    TextureList m_PreloadTextureAtlasData;
    void* m_PreparedAtlas;  // run time only
};
