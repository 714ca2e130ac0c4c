#pragma once
// [SECTION] SplatMaterialSet: the materials one terrain draws its height map with. A first
// pass and up to seven add passes each blend the four layers of one alpha texture; the
// base-map material shows the blended base map beyond the splat distance. Shaders come
// from the terrain's template, their "AddPassShader" and "BaseMapShader" dependencies, the
// material type's names, and "Diffuse" last. Every material is the set's own (hide flags
// 61). Made by the terrain when it joins the manager, destroyed when it leaves. Main thread.

#include <stdint.h>

#include "Runtime/Core/Math/Color.h"

class Material;
class Shader;
class TerrainData;
typedef int32_t InstanceID;

class SplatMaterialSet
{
public:
    enum { kMaxPasses = 8 };
    struct ShaderNames
    {
        const char* firstPass;
        const char* addPass;
        const char* baseMap;
    };
    // The names of a terrain material type (0 standard, 2 specular, anything else diffuse).
    static const ShaderNames& NamesFor(int materialType);
    // Missing shaders are reported once per process; tests start again here.
    static void ForgetMissingShaderReport();

    SplatMaterialSet(InstanceID terrainData, InstanceID materialTemplate, const ShaderNames& names,
                     const ColorRGBA32& legacySpecular, float legacyShininess);
    ~SplatMaterialSet();
    SplatMaterialSet(const SplatMaterialSet&) = delete;
    SplatMaterialSet& operator=(const SplatMaterialSet&) = delete;

    void SelectShaders();
    void UpdateMaterials();
    // Nothing for the same template and names; otherwise new materials from new shaders.
    void SetSource(InstanceID materialTemplate, const ShaderNames& names);
    void SetTerrainData(InstanceID terrainData) { m_TerrainData = terrainData; }
    InstanceID GetTerrainData() const { return m_TerrainData; }

    Material* GetPassMaterial(int index) const { return index >= 0 && index < kMaxPasses ? m_Passes[index] : nullptr; }
    Material* GetBaseMapMaterial() const { return m_BaseMapMaterial; }
    Shader* GetFirstPassShader() const { return m_FirstPassShader; }
    Shader* GetAddPassShader() const { return m_AddPassShader; }
    Shader* GetBaseMapShader() const { return m_BaseMapShader; }

private:
    void DestroyMaterials();
    void UpdatePassMaterials(Material* materialTemplate, bool changed);
    void UpdateBaseMapMaterial(Material* materialTemplate, bool changed);
    void ApplyLegacySpecular(Material& material) const;

    InstanceID m_TerrainData;
    InstanceID m_MaterialTemplate;
    int32_t m_TemplateHash;
    InstanceID m_TemplateShader;
    ShaderNames m_Names;
    ColorRGBA32 m_LegacySpecular;
    float m_LegacyShininess;
    Shader* m_BaseMapShader;
    Shader* m_FirstPassShader;
    Shader* m_AddPassShader;
    Material* m_Passes[kMaxPasses];
    Material* m_BaseMapMaterial;
};
