#pragma once
// [SECTION] SplatDatabase: a terrain's texture layers and their blend (alpha) maps.
// Stored form (version 1): m_Splats, m_AlphaTextures, m_AlphamapResolution,
// m_BaseMapResolution, m_ColorSpace, m_MaterialRequiresMetallic,
// m_MaterialRequiresSmoothness (align after). A splat prototype (version 1): texture,
// normalMap, tileSize, tileOffset, specularMetallic, smoothness.
// The base map and its companion texture are made by the base-map generation and deleted
// by the terrain data's clean-up.

#include <stdint.h>

#include "Runtime/Core/Managers/LabelledContainers.h"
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
    Texture2D* m_BaseMap;
    Texture2D* m_BaseMapCompanion;
    TerrainData* m_Owner;
    int32_t m_AlphamapResolution;
    int32_t m_BaseMapResolution;
    int32_t m_ColorSpace;
    bool m_MaterialRequiresMetallic;
    bool m_MaterialRequiresSmoothness;
    bool m_BaseMapDirty;  // the base map is to be made again
};
