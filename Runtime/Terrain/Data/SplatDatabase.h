#pragma once
// [SECTION] SplatDatabase: a terrain's texture layers and their blend (alpha) maps.
// Stored form (version 1): m_Splats, m_AlphaTextures, m_AlphamapResolution,
// m_BaseMapResolution, m_ColorSpace, m_MaterialRequiresMetallic,
// m_MaterialRequiresSmoothness (align after). A splat prototype (version 1): texture,
// normalMap, tileSize, tileOffset, specularMetallic, smoothness.
// Each alpha texture holds the blend weights of four layers in its r, g, b and a bytes.
// The base map (m_BaseMapResolution square, RGBA32 with mips) blends every layer as the
// patches beyond the splat distance show it; the second base texture (at most a quarter of
// that, within the alphamap resolution) blends the layers' metallic or specular colours.
// Generation holds both resolutions to 16..2048 (the stored fields stay) and samples each
// layer from the mip whose texel density matches the base map, nearest texel, in 16.16
// fixed point. The terrain data deletes both textures, and the alphamaps the database made
// for missing ones. Main thread, except the threaded generation of the loading step.

#include <stdint.h>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class TerrainData;
class Texture2D;

struct SplatPrototype
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize{15.0f, 15.0f};
    Vector2f tileOffset{0.0f, 0.0f};
    Vector4f specularMetallic{0.0f, 0.0f, 0.0f, 0.0f};
    float smoothness = 0.0f;

    static const char* GetTypeString() { return "SplatPrototype"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class SplatDatabase
{
public:
    typedef LabelledVector<SplatPrototype, kMemTerrain> SplatList;
    typedef LabelledVector<PPtr<Texture2D>, kMemTerrain> TextureList;

    explicit SplatDatabase(TerrainData* owner);
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "SplatDatabase"; }

    // [SECTION] Run time
    // Missing alphamaps first, then the base maps made, or registered when the loading
    // step made them.
    void AwakeStep();
    // An alphamap for every four layers whose texture is missing (the list grown first):
    // layer 0 full weight in the first, zeros in the others. Each is the database's own.
    void CreateMissingAlphamaps();
    // Deletes the alphamaps CreateMissingAlphamaps made that still live (the terrain data's
    // destruction).
    void DestroyMadeAlphamaps();
    // The weights of every layer at every alphamap pixel: out[pixel * layers + layer].
    void ExtractWeights(dynamic_array<uint8_t>& out, bool threaded);
    void GenerateBaseMap(bool threaded);
    void RegisterBaseMaps();
    // Made again first when the colour space changed; null until registered.
    Texture2D* GetBaseMap();
    Texture2D* GetSecondBaseMap() const { return m_BaseMapsRegistered ? m_BaseMapCompanion : nullptr; }
    bool IsBaseMapDirty() const { return m_BaseMapDirty; }
    void SetBaseMapDirty() { m_BaseMapDirty = true; }
    void SetColorSpace(int colorSpace) { m_ColorSpace = colorSpace; }
    void SetMaterialRequiresMetallic(bool required) { m_MaterialRequiresMetallic = required; }
    void SetMaterialRequiresSmoothness(bool required) { m_MaterialRequiresSmoothness = required; }

    SplatList& GetSplatPrototypes() { return m_Splats; }
    const SplatList& GetSplatPrototypes() const { return m_Splats; }
    TextureList& GetAlphaTextures() { return m_AlphaTextures; }
    const TextureList& GetAlphaTextures() const { return m_AlphaTextures; }
    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    void SetAlphamapResolution(int resolution) { m_AlphamapResolution = resolution; }
    int GetBaseMapResolution() const { return m_BaseMapResolution; }
    void SetBaseMapResolution(int resolution) { m_BaseMapResolution = resolution; }
    int GetColorSpace() const { return m_ColorSpace; }
    bool GetMaterialRequiresMetallic() const { return m_MaterialRequiresMetallic; }
    bool GetMaterialRequiresSmoothness() const { return m_MaterialRequiresSmoothness; }
    // The generated base-map textures (null until made); the terrain data deletes them.
    Texture2D*& BaseMap() { return m_BaseMap; }
    Texture2D*& BaseMapCompanion() { return m_BaseMapCompanion; }
    TerrainData* GetOwner() const { return m_Owner; }

private:
    SplatList m_Splats;
    TextureList m_AlphaTextures;
    TextureList m_MadeAlphamaps;  // not stored: what CreateMissingAlphamaps made
    Texture2D* m_BaseMap;
    Texture2D* m_BaseMapCompanion;
    TerrainData* m_Owner;
    int32_t m_AlphamapResolution;
    int32_t m_BaseMapResolution;
    int32_t m_ColorSpace;
    bool m_MaterialRequiresMetallic;
    bool m_MaterialRequiresSmoothness;
    bool m_BaseMapDirty;  // the base map is to be made again
    bool m_BaseMapsRegistered;
};
