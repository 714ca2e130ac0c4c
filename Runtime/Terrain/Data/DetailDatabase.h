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
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class GameObject;
class Mesh;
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
    // Empties positions, texture coordinates, colours and triangles (normals stay).
    void ClearMesh();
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
    // The stored patch layout as it stands: count x count patches of samples x samples.
    void SetPatchLayout(int patchCount, int patchSamples)
    {
        m_PatchCount = patchCount;
        m_PatchSamples = patchSamples;
    }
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

    // [SECTION] Run time (Details/DetailMeshBuilder.cpp)
    // Patch data that does not fit the patch count or the sample count is cleared ("Detail
    // data does not match its patch count %d."); counts are padded or cut to layers x
    // samples^2; entries naming missing layers are removed, each such layer logged once.
    void ValidateDetails();
    // The vertices and indices of one patch and mode at a density, within 65000 vertices.
    void ComputeVertexAndIndexCount(const DetailPatch& patch, int mode, float density, int& vertexCount,
                                    int& indexCount) const;
    // The patch mesh of a mode (null when it has nothing of it); placement depends only on
    // the patch coordinates, the sample and the data. Generation stops at the counted totals.
    Mesh* BuildMesh(int x, int z, const Vector3f& terrainSize, int mode, float density);
    void GenerateMesh(Mesh& mesh, int x, int z, const Vector3f& terrainSize, int mode, int vertexCount, int indexCount,
                      float density);
    // Prepares every layer's source mesh (mesh or quad layer; a failing layer is emptied)
    // and packs the layers' textures into the atlas (2048 at most, no gap), remapping each
    // layer's coordinates into its rectangle. An atlas packed on the loading thread is
    // finished instead: instance ID, the remap by its rectangles (a layer without one keeps
    // its coordinates), upload. Main thread.
    void RefreshPrototypes();
    // Loading thread: when every preloaded texture resolves, packs them into a new atlas
    // without instance ID or upload, for the next refresh to finish.
    void SetupPreloadedAtlas();
    const dynamic_array<Rectf>& GetPreloadedAtlasRects() const { return m_PreloadedAtlasRects; }
    // (width - 1, 1, height - 1) of the height grid times its scale.
    Vector3f GetTerrainSize() const;

    // The placement generator: 128-bit xorshift (11, 8, 19).
    void SeedRandom(uint32_t seed);
    uint32_t NextRandom();
    float NextRandomFloat() { return (float)(NextRandom() & 0x7FFFFFu) * (1.0f / 8388607.0f); }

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
    // The rectangles of the atlas packed on the loading thread, one per preloaded texture,
    // until the main thread's refresh remaps the layers with them (run time only).
    dynamic_array<Rectf> m_PreloadedAtlasRects;
};
