/*
 * Keeps the registry of shaders by name and answers lookups that may use an outdated name. The
 * table from reference to name is the stored truth; the index from name to reference is derived
 * from it and has to follow each change, whether by Add, a read or a remap of references. A lookup
 * tries the index with the given name, then once more with the name that the fixed tables at the
 * end give for it. The manager itself comes from a global slot and may be absent.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include <string.h>

#include <vector>

#include "Runtime/Objects/Serialize/RemapMapKeys.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Shader.h"

MORVA_ATTACH_CLASS(ScriptMapper, 94);

namespace
{
    // One stored table entry: the reference, then the name, aligned.
    struct StoredShaderName
    {
        PPtr<Shader> first;
        core::string second;

        static const char* GetTypeString() { return "pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
            transfer.Align();
        }
    };

    // Hidden and not saved.
    const int kHiddenAndUnsavedFlags = 61;
}

// A reference that is already listed keeps its first name: adding one shader as "A" and then as
// "B" leaves "A" in both maps, and "B" does not find it.
void NameToObjectMap::Add(PPtr<Shader> shader, const core::string& name)
{
    if (m_ObjectToName.emplace(shader, name).second)
        m_NameToObject.emplace(name, shader);
}

// Equal names end up in instance-ID order here, while Add puts them in call order, and
// FindShaderInMap prefers later entries. With IDs 20 and then 10 added under one name, 10 is met
// last; after a rebuild 20 is.
void NameToObjectMap::RebuildNameIndex()
{
    // The multimap accepts duplicates, so without this each rebuild would list the references
    // again.
    m_NameToObject.clear();
    for (const auto& entry : m_ObjectToName)
        m_NameToObject.emplace(entry.second, entry.first);
}

template<class TransferFunction>
void NameToObjectMap::Transfer(TransferFunction& transfer)
{
    // Remapping touches only the references. The index holds its own copies of them, so it is
    // rebuilt when a key has changed.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // A changed key moves: the entry is re-inserted under its new ID with its name.
        if (RemapMapKeys(transfer, m_ObjectToName, "first"))
            RebuildNameIndex();
    }
    else
    {
        std::vector<StoredShaderName> pairs;
        if constexpr (TransferFunction::IsWriting())
        {
            pairs.reserve(m_ObjectToName.size());
            for (const auto& entry : m_ObjectToName)
                pairs.push_back(StoredShaderName{entry.first, entry.second});
        }
        transfer.TransferWithTypeString(pairs, "m_ObjectToName", "map");
        if constexpr (TransferFunction::IsReading())
        {
            // When the field was not read, pairs is no evidence of an empty table, so the existing
            // entries stay.
            if (transfer.DidReadLastField())
            {
                m_ObjectToName.clear();
                // emplace ignores a key that is present, so the first of two equal references
                // wins. The loop variable is not const so that the name can be moved out.
                for (auto& pair : pairs)
                    m_ObjectToName.emplace(pair.first, static_cast<core::string&&>(pair.second));
            }
            RebuildNameIndex();
        }
    }
}

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The in-memory flag decides, also for a read (the stored flag comes after the table).
    if ((transfer.GetFlags() & kTableOnlyWhenPreloadingFlag) == 0 || m_PreloadShaders)
        transfer.Transfer(m_Shaders, "m_Shaders");
    // A bool holds no reference, so a remap has nothing to do here.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
}

MORVA_IMPLEMENT_TRANSFERS(ScriptMapper)

Shader* ScriptMapper::FindShader(const core::string& name)
{
    // The exact name goes first, so a shader registered as plain "Diffuse" is preferred to "Legacy
    // Shaders/Diffuse".
    if (Shader* shader = FindShaderInMap(name))
        return shader;
    // Also reached when the name is listed but none of its references resolve. The alternative is
    // looked up in the map directly, so names are translated once and never chained.
    if (const char* alternative = GetAlternativeShaderName(name.c_str()))
        return FindShaderInMap(core::string(alternative));
    return nullptr;
}

// Walks the entries of one name in index order, each acceptable one replacing the last. For a
// visible A followed by a hidden B the result is A; for B followed by A it is A too; for two
// hidden ones it is the first.
Shader* ScriptMapper::FindShaderInMap(const core::string& name)
{
    Shader* result = nullptr;
    const auto range = m_Shaders.m_NameToObject.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        Shader* shader = it->second.Get();
        if (shader == nullptr)
            continue;
        // The whole mask must be set: flags of 63 count as hidden, flags of 60 do not. The test on
        // result lets a hidden shader be returned when nothing else has resolved before it.
        if (result != nullptr && (shader->GetHideFlags() & kHiddenAndUnsavedFlags) == kHiddenAndUnsavedFlags)
            continue;
        result = shader;
    }
    return result;
}

// The slot holds a GameManager, so its type is checked before the static_cast. Callers have to
// handle null, as ShaderBindings::Find does.
ScriptMapper* GetScriptMapper()
{
    GameManager* manager = GetGameManagerIfExists(kScriptMapperSlot);
    if (manager == nullptr || !manager->IsDerivedFrom(*::TypeOf<ScriptMapper>()))
        return nullptr;
    return static_cast<ScriptMapper*>(manager);
}

namespace
{
    struct AlternativeName
    {
        const char* oldName;
        const char* newName;
    };

    // Old names that gained the "Legacy Shaders/" prefix: both texts are literals, so the
    // table needs no storage made at run time (nothing to outlive the engine's heaps).
#define MORVA_LEGACY_ROW(name) AlternativeName{name, "Legacy Shaders/" name}
    // Adjacent literals are joined at compile time, so the row for "Decal" maps to "Legacy
    // Shaders/Decal".
    const AlternativeName kLegacyPrefixedShaderNames[] = {
        MORVA_LEGACY_ROW("Diffuse"),
        MORVA_LEGACY_ROW("Bumped Specular"),
        MORVA_LEGACY_ROW("Bumped Diffuse"),
        MORVA_LEGACY_ROW("VertexLit"),
        MORVA_LEGACY_ROW("Parallax Specular"),
        MORVA_LEGACY_ROW("Parallax Diffuse"),
        MORVA_LEGACY_ROW("Specular"),
        MORVA_LEGACY_ROW("Diffuse Detail"),
        MORVA_LEGACY_ROW("Decal"),
        MORVA_LEGACY_ROW("Reflective/Bumped Diffuse"),
        MORVA_LEGACY_ROW("Reflective/VertexLit"),
        MORVA_LEGACY_ROW("Reflective/Parallax Specular"),
        MORVA_LEGACY_ROW("Reflective/Parallax Diffuse"),
        MORVA_LEGACY_ROW("Reflective/Specular"),
        MORVA_LEGACY_ROW("Reflective/Diffuse"),
        MORVA_LEGACY_ROW("Reflective/Bumped VertexLit"),
        MORVA_LEGACY_ROW("Reflective/Bumped Specular"),
        MORVA_LEGACY_ROW("Reflective/Bumped Unlit"),
        MORVA_LEGACY_ROW("Self-Illumin/Bumped Diffuse"),
        MORVA_LEGACY_ROW("Self-Illumin/Parallax Specular"),
        MORVA_LEGACY_ROW("Self-Illumin/Parallax Diffuse"),
        MORVA_LEGACY_ROW("Self-Illumin/Specular"),
        MORVA_LEGACY_ROW("Self-Illumin/Diffuse"),
        MORVA_LEGACY_ROW("Self-Illumin/Bumped Specular"),
        MORVA_LEGACY_ROW("Self-Illumin/VertexLit"),
        MORVA_LEGACY_ROW("Transparent/Bumped Diffuse"),
        MORVA_LEGACY_ROW("Transparent/VertexLit"),
        MORVA_LEGACY_ROW("Transparent/Parallax Specular"),
        MORVA_LEGACY_ROW("Transparent/Parallax Diffuse"),
        MORVA_LEGACY_ROW("Transparent/Specular"),
        MORVA_LEGACY_ROW("Transparent/Diffuse"),
        MORVA_LEGACY_ROW("Transparent/Bumped Specular"),
        MORVA_LEGACY_ROW("Transparent/Cutout/VertexLit"),
        MORVA_LEGACY_ROW("Transparent/Cutout/Soft Edge Unlit"),
        MORVA_LEGACY_ROW("Transparent/Cutout/Specular"),
        MORVA_LEGACY_ROW("Transparent/Cutout/Diffuse"),
        MORVA_LEGACY_ROW("Transparent/Cutout/Bumped Specular"),
        MORVA_LEGACY_ROW("Transparent/Cutout/Bumped Diffuse"),
        MORVA_LEGACY_ROW("Lightmapped/VertexLit"),
        MORVA_LEGACY_ROW("Lightmapped/Diffuse"),
        MORVA_LEGACY_ROW("Lightmapped/Specular"),
        MORVA_LEGACY_ROW("Lightmapped/Bumped Diffuse"),
        MORVA_LEGACY_ROW("Lightmapped/Bumped Specular"),
        MORVA_LEGACY_ROW("Diffuse Fast"),
    };
#undef MORVA_LEGACY_ROW
    // Adding or removing a row means changing this count too, or the build stops.
    static_assert(sizeof(kLegacyPrefixedShaderNames) / sizeof(kLegacyPrefixedShaderNames[0]) == 44);

    // Names whose new form is not just the old one with the prefix. Each row must give the final
    // name, because the result is not translated again. The leading spaces belong to the key: "
    // Diffuse" is matched here, "Diffuse" in the table above.
    const AlternativeName kRenamed[] = {
        {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
        {"RenderFX/Skybox", "Skybox/6 Sided"},
        {" VertexLit", "Legacy Shaders/VertexLit"},
        {" Diffuse", "Legacy Shaders/Diffuse"},
        {" Glossy", "Legacy Shaders/Specular"},
        {" Bumped", "Legacy Shaders/Bumped Diffuse"},
        {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
        {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
        {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
        {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
        {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
        {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
        {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
        {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
        {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
        {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
        {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
        {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
        {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
        {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
        {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
        {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
        {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
        {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
        {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
        {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
        {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
        {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
        {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
        {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
        {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
        {" Decal", "Legacy Shaders/Decal"},
        {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
        {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
    };
    static_assert(sizeof(kRenamed) / sizeof(kRenamed[0]) == 34);
}

// Scans both tables in order and returns the first match; a name in neither costs 78 comparisons.
// The result points to a string literal, so the caller must not free it and may keep it.
const char* GetAlternativeShaderName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // The prefixed names first, then the renamed ones.
    for (const AlternativeName& row : kLegacyPrefixedShaderNames)
        if (strcmp(row.oldName, name) == 0)
            return row.newName;
    for (const AlternativeName& row : kRenamed)
        if (strcmp(row.oldName, name) == 0)
            return row.newName;
    return nullptr;
}
