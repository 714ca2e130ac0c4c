/*
 * Builds and refreshes the materials of one terrain and picks the shaders they are made from.
 * UpdateMaterials drives the work: it compares the template's CRC and shader with those of the
 * last update, remakes the materials when the shader differs, fills the pass materials, then the
 * base-map material, and last tells the splat database which inputs the shaders ask for. The
 * passes come first because the base-map step looks at them to choose its second texture. The
 * template and the terrain data are kept as instance IDs and looked up again on each update, so
 * either may be gone by then.
 */
#include "Runtime/Terrain/Rendering/SplatMaterialSet.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

namespace splat_material_set
{
    constexpr int kMaterialHideFlags = 61;
    constexpr int kLayersPerPass = 4;
    const char* const kNormalMapKeyword = "_TERRAIN_NORMAL_MAP";
    const char* const kFallbackShader = "Diffuse";

    const SplatMaterialSet::ShaderNames kStandard{"Nature/Terrain/Standard", "Hidden/TerrainEngine/Splatmap/Standard-AddPass",
                                                  "Diffuse"};
    const SplatMaterialSet::ShaderNames kDiffuse{"Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass",
                                                 "Diffuse"};
    const SplatMaterialSet::ShaderNames kSpecular{"Nature/Terrain/Specular", "Hidden/TerrainEngine/Splatmap/Specular-AddPass",
                                                  "Hidden/TerrainEngine/Splatmap/Specular-Base"};

    // The property names, interned on first use.
    struct Names
    {
        int32_t mainTex, control, specColor, shininess, specularTex, metallicTex;
        int32_t splat[kLayersPerPass], normal[kLayersPerPass], specular[kLayersPerPass], metallic[kLayersPerPass],
            smoothness[kLayersPerPass];
        Names()
        {
            mainTex = PropertyNameToIndex("_MainTex");
            control = PropertyNameToIndex("_Control");
            specColor = PropertyNameToIndex("_SpecColor");
            shininess = PropertyNameToIndex("_Shininess");
            specularTex = PropertyNameToIndex("_SpecularTex");
            metallicTex = PropertyNameToIndex("_MetallicTex");
            for (int j = 0; j < kLayersPerPass; ++j)
            {
                // The longest name, "_Smoothness3", takes 12 characters and the terminator, so 16
                // bytes hold them all. A longer base name needs a larger buffer, or snprintf cuts
                // off the digit and the layers share one property.
                char text[16];
                const char* const bases[5] = {"_Splat", "_Normal", "_Specular", "_Metallic", "_Smoothness"};
                int32_t* const targets[5] = {splat, normal, specular, metallic, smoothness};
                for (int k = 0; k < 5; ++k)
                {
                    snprintf(text, sizeof(text), "%s%d", bases[k], j);
                    targets[k][j] = PropertyNameToIndex(text);
                }
            }
        }
    };

    const Names& GetNames()
    {
        static const Names names;
        return names;
    }

    Shader* FindShader(const char* name)
    {
        // The script mapper may not exist; the result is then null, as for an unknown name, and
        // SelectShaders moves on to its next choice.
        ScriptMapper* mapper = static_cast<ScriptMapper*>(GetGameManagerIfExists(kScriptMapperSlot));
        return mapper != nullptr ? mapper->FindShader(core::string(name)) : nullptr;
    }

    bool s_MissingShadersReported = false;
}

const SplatMaterialSet::ShaderNames& SplatMaterialSet::NamesFor(int materialType)
{
    using namespace splat_material_set;
    return materialType == 0 ? kStandard : (materialType == 2 ? kSpecular : kDiffuse);
}

void SplatMaterialSet::ForgetMissingShaderReport()
{
    splat_material_set::s_MissingShadersReported = false;
}

// Only stores the source; no shader is looked up and no material made. Without a template the
// remembered shader stays 0, so UpdateMaterials sees no change and selects nothing: SelectShaders
// has to be called first in that case.
SplatMaterialSet::SplatMaterialSet(InstanceID terrainData, InstanceID materialTemplate, const ShaderNames& names,
                                   const ColorRGBA32& legacySpecular, float legacyShininess)
    : m_TerrainData(terrainData), m_MaterialTemplate(materialTemplate), m_TemplateHash(-1), m_TemplateShader(0),
      m_Names(names), m_LegacySpecular(legacySpecular), m_LegacyShininess(legacyShininess), m_BaseMapShader(nullptr),
      m_FirstPassShader(nullptr), m_AddPassShader(nullptr), m_BaseMapMaterial(nullptr)
{
    for (Material*& material : m_Passes)
        material = nullptr;
}

SplatMaterialSet::~SplatMaterialSet()
{
    DestroyMaterials();
    m_BaseMapShader = m_FirstPassShader = m_AddPassShader = nullptr;
}

// Also resets the remembered hash and shader, so that a later update compares against "no
// template" and copies the template's properties again.
void SplatMaterialSet::DestroyMaterials()
{
    for (Material*& material : m_Passes)
    {
        DeleteObjectInternal(material);
        material = nullptr;
    }
    DeleteObjectInternal(m_BaseMapMaterial);
    m_BaseMapMaterial = nullptr;
    m_TemplateHash = -1;
    m_TemplateShader = 0;
}

void SplatMaterialSet::SelectShaders()
{
    using namespace splat_material_set;
    Material* materialTemplate = PPtr<Material>::FromInstanceID(m_MaterialTemplate).Get();
    // The template's shader wins over the names. The two dependencies are asked of this shader
    // before any fallback is put in its place, so "Diffuse" is never asked for them.
    m_FirstPassShader = materialTemplate != nullptr ? materialTemplate->GetShader() : FindShader(m_Names.firstPass);
    m_AddPassShader = m_FirstPassShader != nullptr ? m_FirstPassShader->FindDependency(core::string("AddPassShader")) : nullptr;
    m_BaseMapShader = m_FirstPassShader != nullptr ? m_FirstPassShader->FindDependency(core::string("BaseMapShader")) : nullptr;
    // The name of the material type is used only where the first-pass shader declares no such
    // dependency. A custom template can thus bring its own add pass and still use the stock
    // base-map shader.
    if (m_AddPassShader == nullptr)
        m_AddPassShader = FindShader(m_Names.addPass);
    if (m_BaseMapShader == nullptr)
        m_BaseMapShader = FindShader(m_Names.baseMap);
    bool fellBack = false;
    // Each missing shader is replaced separately, so one absent add pass does not cost the terrain
    // its first-pass shader. A pointer stays null if "Diffuse" is not found either, which
    // UpdateBaseMapMaterial tests for.
    for (Shader** shader : {&m_BaseMapShader, &m_FirstPassShader, &m_AddPassShader})
        if (*shader == nullptr)
        {
            *shader = FindShader(kFallbackShader);
            fellBack = true;
        }
    if (fellBack && !s_MissingShadersReported)
    {
        s_MissingShadersReported = true;
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.");
    }
}

void SplatMaterialSet::SetSource(InstanceID materialTemplate, const ShaderNames& names)
{
    // The names are compared by their text, not their addresses, so equal names from another
    // ShaderNames count as the same source and the materials are kept.
    if (materialTemplate == m_MaterialTemplate && strcmp(names.firstPass, m_Names.firstPass) == 0 &&
        strcmp(names.addPass, m_Names.addPass) == 0 && strcmp(names.baseMap, m_Names.baseMap) == 0)
        return;
    m_MaterialTemplate = materialTemplate;
    // Copies three pointers, not the characters: the strings must live as long as this set or
    // until the next source. The constants behind NamesFor do.
    m_Names = names;
    // The materials must go before the update, because UpdatePassMaterials makes one only for an
    // empty slot; one left in place would keep the old shader.
    DestroyMaterials();
    SelectShaders();
    UpdateMaterials();
}

void SplatMaterialSet::UpdateMaterials()
{
    using namespace splat_material_set;
    Material* materialTemplate = PPtr<Material>::FromInstanceID(m_MaterialTemplate).Get();
    // Without a template both values are 0. The hash notices edited properties, which need only a
    // new copy; the shader ID notices another shader, which needs new materials.
    const int32_t hash = materialTemplate != nullptr ? (int32_t)materialTemplate->ComputeCRC() : 0;
    const InstanceID shader = materialTemplate != nullptr ? materialTemplate->GetShaderInstanceID() : 0;
    bool changed = hash != m_TemplateHash;
    if (shader != m_TemplateShader)
    {
        DestroyMaterials();
        SelectShaders();
        changed = true;
    }
    UpdatePassMaterials(materialTemplate, changed);
    UpdateBaseMapMaterial(materialTemplate, changed);
    if (TerrainData* data = PPtr<TerrainData>::FromInstanceID(m_TerrainData).Get())
    {
        const Names& names = GetNames();
        bool smoothness = false, metallic = false;
        // One pass with the property is enough to require the channel. Only the first layer's
        // property is tested, so a shader is expected to declare it for layer 0 if it uses it at
        // all.
        for (Material* material : m_Passes)
            if (material != nullptr)
            {
                smoothness |= material->HasProperty(names.smoothness[0]);
                metallic |= material->HasProperty(names.metallic[0]);
            }
        SplatDatabase& splats = data->GetSplatDatabase();
        // The base map is marked dirty only when the requirement flips; doing it without this test
        // would mark it on every update.
        if (smoothness != splats.GetMaterialRequiresSmoothness())
        {
            splats.SetMaterialRequiresSmoothness(smoothness);
            splats.SetBaseMapDirty();
        }
        if (metallic != splats.GetMaterialRequiresMetallic())
        {
            splats.SetMaterialRequiresMetallic(metallic);
            splats.SetBaseMapDirty();
        }
    }
    // Stored last, from the locals read at the top, because DestroyMaterials may have reset both
    // members on the way.
    m_TemplateHash = hash;
    m_TemplateShader = shader;
}

void SplatMaterialSet::ApplyLegacySpecular(Material& material) const
{
    // Both properties are optional in the shader. The colour goes from bytes to the 0 to 1 range:
    // a channel of 51 becomes 0.2.
    const splat_material_set::Names& names = splat_material_set::GetNames();
    if (material.HasProperty(names.specColor))
        material.SetColor(names.specColor, ColorRGBAf(m_LegacySpecular.r / 255.0f, m_LegacySpecular.g / 255.0f,
                                                      m_LegacySpecular.b / 255.0f, m_LegacySpecular.a / 255.0f));
    if (material.HasProperty(names.shininess))
        material.SetFloat(names.shininess, m_LegacyShininess);
}

void SplatMaterialSet::UpdatePassMaterials(Material* materialTemplate, bool changed)
{
    using namespace splat_material_set;
    const Names& names = GetNames();
    TerrainData* data = PPtr<TerrainData>::FromInstanceID(m_TerrainData).Get();
    // One pass per alpha texture, and at least one, so a terrain without layers or data still has
    // a first-pass material. Three alpha textures fill slots 0 to 2 and empty the rest; textures
    // past kMaxPasses are not drawn.
    const int passes = data != nullptr ? std::max(1, (int)data->GetSplatDatabase().GetAlphaTextures().size()) : 1;
    for (int i = 0; i < kMaxPasses; ++i)
    {
        // A reference to the slot, so that making or deleting the material below writes straight
        // into m_Passes.
        Material*& material = m_Passes[i];
        if (i >= passes)
        {
            DeleteObjectInternal(material);
            material = nullptr;
            continue;
        }
        bool made = false;
        if (material == nullptr)
        {
            material = Material::CreateMaterial(i == 0 ? m_FirstPassShader : m_AddPassShader, kMaterialHideFlags);
            // The slot stays null after a failed creation, so the next update tries again.
            if (material == nullptr)
                continue;
            // Each pass is queued after the one before it, since the add passes go on top of the
            // first. Where the shaders' queue is 2000, pass 2 gets 2002.
            material->SetCustomRenderQueue(material->GetRenderQueue() + i);
            made = true;
        }
        if (materialTemplate != nullptr && (changed || made))
        {
            // The queue is saved and put back around the copy, so that the pass keeps its place
            // whatever queue the template carries.
            const int queue = material->GetCustomRenderQueue();
            material->CopyPropertiesFrom(*materialTemplate);
            material->SetCustomRenderQueue(queue);
        }
        // Without terrain data the textures are cleared, so that the material holds on to none of
        // the former terrain's.
        if (data == nullptr)
        {
            for (int32_t name : {names.mainTex, names.control})
                if (material->HasProperty(name))
                    material->SetTexture(name, nullptr);
            for (int j = 0; j < kLayersPerPass; ++j)
                for (int32_t name : {names.splat[j], names.normal[j]})
                    if (material->HasProperty(name))
                        material->SetTexture(name, nullptr);
        }
        else
        {
            SplatDatabase& splats = data->GetSplatDatabase();
            const Heightmap& map = data->GetHeightmap();
            // The terrain's size in world units: N samples span N - 1 intervals, so 513 samples at
            // a spacing of 2 give 1024.
            const float X = map.GetScale().x * (float)(map.GetWidth() - 1), Z = map.GetScale().z * (float)(map.GetHeight() - 1);
            if (material->HasProperty(names.mainTex))
                material->SetTexture(names.mainTex, splats.GetBaseMap());
            // The index is checked because pass 0 exists even when there are no alpha textures.
            if (material->HasProperty(names.control))
                material->SetTexture(names.control, (size_t)i < splats.GetAlphaTextures().size() ? splats.GetAlphaTextures()[(size_t)i].Get() : nullptr);
            bool normalMap = false;
            for (int j = 0; j < kLayersPerPass; ++j)
            {
                // Layers are numbered through all passes: slot 2 of pass 1 is layer 4 * 1 + 2 = 6.
                // The last pass may have slots without a layer; these get null textures and zero
                // values, so nothing stays from a removed layer.
                const size_t k = (size_t)(kLayersPerPass * i + j);
                const bool present = k < splats.GetSplatPrototypes().size();
                const SplatPrototype* layer = present ? &splats.GetSplatPrototypes()[k] : nullptr;
                Texture2D* texture = present ? layer->texture.Get() : nullptr;
                if (material->HasProperty(names.splat[j]))
                {
                    material->SetTexture(names.splat[j], texture);
                    if (present)
                    {
                        // The scale is the number of tiles across the terrain, and the offset is
                        // turned from world units into tiles. With X = 1000, a tile size of 10 and
                        // an offset of 5, the scale is 100 and the offset 100 * 5 / 1000 = 0.5,
                        // half a tile.
                        const Vector2f scale(X / layer->tileSize.x, Z / layer->tileSize.y);
                        material->SetTextureScaleOffset(names.splat[j], scale,
                                                        Vector2f(scale.x * layer->tileOffset.x / X, scale.y * layer->tileOffset.y / Z));
                    }
                }
                Texture2D* normal = present ? layer->normalMap.Get() : nullptr;
                normalMap |= normal != nullptr;
                if (material->HasProperty(names.normal[j]))
                    material->SetTexture(names.normal[j], normal);
                const Vector4f sm = present ? layer->specularMetallic : Vector4f(0, 0, 0, 0);
                if (material->HasProperty(names.specular[j]))
                    material->SetColor(names.specular[j], ColorRGBAf(sm.x, sm.y, sm.z, 0));
                if (material->HasProperty(names.metallic[j]))
                    material->SetFloat(names.metallic[j], sm.w);
                if (present && material->HasProperty(names.smoothness[j]))
                {
                    // A layer texture with an alpha channel sets the factor to 1; the layer's own
                    // smoothness counts only without one.
                    const bool alpha = texture != nullptr && HasAlphaTextureFormat((TextureFormat)texture->GetTextureFormat());
                    material->SetFloat(names.smoothness[j], alpha ? 1.0f : layer->smoothness);
                }
            }
            // The keyword holds for the whole pass, so one normal map among its four layers turns
            // it on for all. It is switched off explicitly, as an earlier update may have enabled
            // it.
            if (normalMap)
                material->EnableKeyword(kNormalMapKeyword);
            else
                material->DisableKeyword(kNormalMapKeyword);
        }
        // A template brings its own specular values, which the terrain's legacy settings must not
        // overwrite.
        if (materialTemplate == nullptr)
            ApplyLegacySpecular(*material);
    }
}

void SplatMaterialSet::UpdateBaseMapMaterial(Material* materialTemplate, bool changed)
{
    using namespace splat_material_set;
    const Names& names = GetNames();
    TerrainData* data = PPtr<TerrainData>::FromInstanceID(m_TerrainData).Get();
    // Unlike the first pass, this material is not kept without terrain data, so GetBaseMapMaterial
    // may return null.
    if (data == nullptr || m_BaseMapShader == nullptr)
    {
        DeleteObjectInternal(m_BaseMapMaterial);
        m_BaseMapMaterial = nullptr;
        return;
    }
    bool made = false;
    if (m_BaseMapMaterial == nullptr)
    {
        m_BaseMapMaterial = Material::CreateMaterial(m_BaseMapShader, kMaterialHideFlags);
        if (m_BaseMapMaterial == nullptr)
            return;
        made = true;
    }
    bool metallic = false;
    for (Material* material : m_Passes)
        metallic |= material != nullptr && material->HasProperty(names.metallic[0]);
    // The second base map goes to the metallic slot if a pass works with metallic values,
    // otherwise to the specular slot.
    const int32_t second = metallic ? names.metallicTex : names.specularTex;
    // The copy has to come before the textures are set, or the template's own would replace the
    // base maps.
    if (materialTemplate != nullptr && (changed || made))
        m_BaseMapMaterial->CopyPropertiesFrom(*materialTemplate);
    SplatDatabase& splats = data->GetSplatDatabase();
    m_BaseMapMaterial->SetTexture(names.mainTex, splats.GetBaseMap());
    m_BaseMapMaterial->SetTexture(second, splats.GetSecondBaseMap());
    if (materialTemplate == nullptr)
        ApplyLegacySpecular(*m_BaseMapMaterial);
}
