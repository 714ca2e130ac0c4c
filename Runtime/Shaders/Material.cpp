/*
 * Keeps a material's serialized values and turns them into the runtime sheet, keyword set and
 * state hashes that drawing reads. The runtime half sits in a reference-counted SharedMaterialData
 * block: drawing retains it through AcquireSharedData, and code about to edit it calls UnshareData
 * first, so a retained block keeps the values it had. Building layers the saved values over the
 * shader's defaults. Setters write the sheet and at most mark the hashes stale, and the next
 * acquire or pass application recomputes them once. Built-in materials are remembered by instance
 * ID and made again when they have gone.
 */
#include "Runtime/Shaders/Material.h"

#include <stddef.h>
#include <string.h>

#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/PictrixShaderState.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Textures/Texture.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(Material, 21, nullptr, &Material::PostInitializeClass, &Material::CleanupClass);

namespace
{
    const int kBuiltinMaterialHideFlags = 61;
    const int kAwakeFromCode = 4;

    bool Contains(const dynamic_array<int32_t>& names, int32_t name)
    {
        for (int32_t n : names)
            if (n == name)
                return true;
        return false;
    }

    // Instance IDs rather than pointers, so a built-in material destroyed elsewhere is noticed at
    // the next lookup instead of leaving a dangling pointer.
    InstanceID s_DefaultMaterial = kInstanceIDNone;
    InstanceID s_StencilWriteMaterial = kInstanceIDNone;
    InstanceID s_BlankMaterial = kInstanceIDNone;

    // Gives the live object of a cached ID or null. An ID whose object has gone is reset to
    // kInstanceIDNone, which tells the caller to make a new material and cache that.
    Material* ResolveCached(InstanceID& cache)
    {
        if (cache == kInstanceIDNone)
            return nullptr;
        if (Object* object = Object::IDToPointer(cache))
            return static_cast<Material*>(object);
        cache = kInstanceIDNone;
        return nullptr;
    }

    // The CRC's layout is the saved maps' memory: each entry is its name ID followed by its
    // value, packed, so the maps' arrays are checksummed where they lie.
    typedef MorvaPropertySheet::TexEnvMap::value_type TexEnvEntry;
    typedef MorvaPropertySheet::FloatMap::value_type FloatEntry;
    typedef MorvaPropertySheet::ColorMap::value_type ColorEntry;
    // These hold the entries free of padding, whose bytes would otherwise enter the checksum and
    // let equal materials differ. A texture entry is a 4-byte name, 8 of scale, 8 of offset and 4
    // of texture reference, 24 in all; a float entry is 4 + 4 = 8 and a colour entry 4 + 16 = 20.
    static_assert(sizeof(PPtr<Texture>) == 4 && sizeof(ColorRGBAf) == 16 && sizeof(Vector2f) == 8);
    static_assert(offsetof(MorvaTexEnv, m_Scale) == 0 && offsetof(MorvaTexEnv, m_Offset) == 8 &&
                  offsetof(MorvaTexEnv, m_Texture) == 16);
    static_assert(sizeof(TexEnvEntry) == 24 && offsetof(TexEnvEntry, second) == 4);
    static_assert(sizeof(FloatEntry) == 8 && offsetof(FloatEntry, second) == 4);
    static_assert(sizeof(ColorEntry) == 20 && offsetof(ColorEntry, second) == 4);
}

// [SECTION] Shared data
SharedMaterialData::SharedMaterialData()
    : ThreadSharedObject(kMemMaterial), shader(nullptr), properties(kMemMaterial), programValuesHash(0), stateKey(0),
      flags(0), owner(kInstanceIDNone), disabledPasses(kMemMaterial), tagOverrides(kMemMaterial)
{
}

// The base is constructed afresh from its label, not copied from source, so the new block has a
// reference count of its own. Everything else is carried over, owner and flags included; a caller
// giving the block to another material must set owner itself.
SharedMaterialData::SharedMaterialData(const SharedMaterialData& source)
    : ThreadSharedObject(kMemMaterial), shader(source.shader), properties(kMemMaterial, source.properties),
      keywords(source.keywords), programValuesHash(source.programValuesHash), stateKey(source.stateKey),
      flags(source.flags), owner(source.owner), disabledPasses(source.disabledPasses),
      tagOverrides(source.tagOverrides)
{
}

// Zero means no override. It can't be mistaken for a stored value, because SetOverrideTag erases
// an entry instead of storing a value of zero or less.
int32_t SharedMaterialData::FindTagOverride(int32_t tag) const
{
    for (const MaterialTagOverride& entry : tagOverrides)
        if (entry.tag == tag)
            return entry.value;
    return 0;
}

bool SharedMaterialData::IsPassTypeDisabled(int passType) const
{
    // With nothing disabled, the tag lookup for the pass type is skipped.
    if (disabledPasses.empty())
        return false;
    const int32_t tag = Pictrix::GetPassTypeShaderTag(passType);
    for (int32_t disabled : disabledPasses)
        if (disabled == tag)
            return true;
    return false;
}

// Needs only the block, not the Material, so a holder of an acquired block can apply passes with
// it. The block's keywords are added to those already in the context for this one call and the
// context's own are put back afterwards. With context word 0101 and material word 0010 the pass is
// applied with 0111, and the context then reads 0101 again; without the restore, one material's
// keywords would leak into the next pass.
int SharedMaterialData::ApplyPass(const SharedMaterialData& data, ShaderPassContext& state, Shader& shader,
                                  int subShader, int pass, int extra)
{
    const ShaderKeywordSet saved = state.keywords;
    for (int i = 0; i < 4; ++i)
        state.keywords.words[i] |= data.keywords.words[i];
    const int result = ApplyShaderPass(shader, subShader, pass, data.stateKey, &data.properties, state, extra);
    state.keywords = saved;
    return result;
}

// [SECTION] Life
Material::Material(MemLabelIdentifier label, CreationMode mode)
    : NamedObject(label, mode), m_CustomRenderQueue(-1), m_OwnerRenderer(kInstanceIDNone), m_ShaderKeywords(label),
      m_EnableInstancingVariants(false), m_DoubleSidedGI(false), m_LightmapFlags(kDefaultLightmapFlags),
      m_SharedData(nullptr)
{
}

Material::~Material()
{
    // Null here when CleanupBeforeDestroy has run, since that gives the reference back and clears
    // the pointer; the check keeps it from being released twice.
    if (m_SharedData != nullptr)
        m_SharedData->Release();
}

// Makes a bare material through the object system, then resets and awakens it in that order, since
// the awakening derives keywords and the runtime sheet from the members Reset has settled. Null
// when the object could not be created.
Material* CreateMaterialObject(int mode)
{
    Object* object = Object::CreateInstanceOfType(::TypeOf<Material>(), kInstanceIDNone, kMemBaseObject,
                                                  kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    Material* material = static_cast<Material*>(object);
    material->Reset();
    material->AwakeAfterLoad(mode);
    return material;
}

// The object is awakened before it knows its shader, so whatever was built then did not come from
// this one. Hence the second build after m_Shader is set. A null shader is allowed: the name
// becomes empty and the build falls back to the error shader.
Material* Material::CreateMaterial(Shader* shader, int hideFlags)
{
    Material* material = CreateMaterialObject(kAwakeFromCode);
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    material->SetName(shader != nullptr ? shader->GetName() : "");
    material->m_Shader = PPtr<Shader>(shader);
    material->UnshareData();
    material->m_SharedData->shader = shader;
    material->BuildRuntimeProperties();
    return material;
}

Material* Material::CreateMaterialCopy(Material& source, int hideFlags)
{
    Material* material = CreateMaterialObject(kAwakeFromCode);
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    material->UnshareData();
    material->m_SharedData->shader = source.GetShader();
    // The saved values must be in place before the build, which writes them over the shader's
    // defaults in the runtime sheet.
    material->m_SavedProperties.AddMissingFrom(source.m_SavedProperties);
    material->BuildRuntimeProperties();
    material->CopySettingsFrom(source);
    return material;
}

void Material::EnsureSharedData()
{
    if (m_SharedData == nullptr)
        m_SharedData = MORVA_NEW(SharedMaterialData, kMemMaterial)();
}

// Call before any write to m_SharedData. A count of 1 means this material is the sole holder and
// may write in place. With a count of 2, say after one AcquireSharedData, the block is copied,
// this material's reference to the old one is dropped and the other holder goes on reading
// unchanged values. References into the block taken before the call may therefore point to the old
// one.
void Material::UnshareData()
{
    EnsureSharedData();
    if (m_SharedData->GetReferenceCount() == 1)
        return;
    SharedMaterialData* copy = MORVA_NEW(SharedMaterialData, kMemMaterial)(*m_SharedData);
    m_SharedData->Release();
    m_SharedData = copy;
}

// Brings the runtime sheet up to date before it is read or written. It builds when nothing is
// built or the block has no shader, and builds again when the block stands on the error shader and
// the material's own shader has since been loaded with a runtime. A build can fail for want of a
// runtime shader, so the block exists afterwards but need not be built.
void Material::EnsureBuilt()
{
    EnsureSharedData();
    const SharedMaterialData& data = *m_SharedData;
    if (!data.IsBuilt() || data.shader == nullptr)
    {
        // Returns at once because the build may replace m_SharedData, after which the reference
        // data above would no longer name this material's block.
        BuildRuntimeProperties();
        return;
    }
    if ((data.flags & SharedMaterialData::kBuiltOnErrorShader) == 0)
        return;
    // The instance-ID table only: a shader that is still missing is not loaded from here.
    Object* object = Object::IDToPointer(m_Shader.GetInstanceID());
    if (object != nullptr && object->Is<Shader>() && GetShaderRuntime(static_cast<Shader*>(object)) != nullptr)
        BuildRuntimeProperties();
}

// Drops saved and runtime values, then rebuilds from the shader. When neither the material's
// shader nor the error shader exists there is nothing to build from, so it stops with the block
// marked unbuilt and a later EnsureBuilt tries again.
void Material::Reset()
{
    Super::Reset();
    UnshareData();
    m_SharedData->properties.Clear(false);
    m_SharedData->flags &= ~SharedMaterialData::kBuilt;
    m_SavedProperties = MorvaPropertySheet();
    m_SharedData->shader = m_Shader.Get();
    if (m_SharedData->shader == nullptr && GetErrorShader() == nullptr)
        return;
    m_EnableInstancingVariants = false;
    m_DoubleSidedGI = false;
    ApplyShaderChange();
}

// Derives the runtime half from the members just loaded: the keyword set from its string, the
// instancing flag from its bool and the sheet from the saved values. Runtime values that were
// never saved do not survive this.
void Material::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    UnshareData();
    ParseKeywordString(m_ShaderKeywords.c_str(), m_SharedData->keywords);
    m_SharedData->properties.Clear(true);
    m_SharedData->flags &= ~SharedMaterialData::kBuilt;
    if (m_EnableInstancingVariants)
        m_SharedData->flags |= SharedMaterialData::kInstancingVariants;
    else
        m_SharedData->flags &= ~SharedMaterialData::kInstancingVariants;
    BuildRuntimeProperties();
}

void Material::CleanupBeforeDestroy()
{
    if (m_SharedData != nullptr)
    {
        m_SharedData->flags &= ~SharedMaterialData::kBuilt;
        m_SharedData->Release();
        m_SharedData = nullptr;
    }
    Super::CleanupBeforeDestroy();
}

// The sheet is counted only while built: the structure, its value buffer, 8 bytes for each
// property and a fixed 152. Twelve properties thus add 96 bytes besides their values.
int64_t Material::GetRuntimeMemorySize() const
{
    int64_t size = Super::GetRuntimeMemorySize();
    if (m_SharedData != nullptr && m_SharedData->IsBuilt())
    {
        const ShaderPropertySheet& sheet = m_SharedData->properties;
        size += (int64_t)sizeof(ShaderPropertySheet) + (int64_t)sheet.GetValueBufferSize() +
                (int64_t)sheet.GetPropertyCount() * (int64_t)(sizeof(int32_t) + sizeof(uint32_t)) + 152;
    }
    return size;
}

// [SECTION] Transfer
template<class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsWriting())
    {
        // A material written before it was built may lack properties its shader declares. Missing
        // ones are filled from the shader's defaults, and values already saved stay as they are. A
        // built material needs no such step, as the build has done it.
        if (m_SharedData == nullptr || !m_SharedData->IsBuilt())
        {
            if (const Pictrix::RuntimeShader* runtime = GetShaderRuntime(GetShader()))
                if (runtime->defaultProperties != nullptr)
                    m_SavedProperties.AddMissingFromRuntimeSheet(*runtime->defaultProperties);
        }
    }
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Shader, "m_Shader");
    // Remapping is concerned with object references alone, so it visits just the shader and the
    // saved properties, which hold the texture references.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
        transfer.Align();
        transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
        transfer.Transfer(m_EnableInstancingVariants, "m_EnableInstancingVariants");
        transfer.Transfer(m_DoubleSidedGI, "m_DoubleSidedGI");
        transfer.Align();
        transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");

        // Tags and disabled passes are kept as IDs in memory but transferred as names, through
        // these temporaries. The names are turned into IDs again on reading.
        StringMap tags;
        std::vector<core::string> disabled;
        if constexpr (TransferFunction::IsWriting())
        {
            if (m_SharedData != nullptr)
            {
                for (const MaterialTagOverride& entry : m_SharedData->tagOverrides)
                    tags.emplace(Pictrix::GetShaderTagName(entry.tag), Pictrix::GetShaderTagName(entry.value));
                for (int32_t pass : m_SharedData->disabledPasses)
                    disabled.push_back(Pictrix::GetShaderTagName(pass));
            }
        }
        TransferStringMap(transfer, tags, "stringTagMap");
        transfer.Transfer(disabled, "disabledShaderPasses");
        if constexpr (TransferFunction::IsReading())
        {
            // Reading replaces the lists in the shared block, so a block still held by a draw must
            // be left behind first. Both lists are emptied, or entries from before the load would
            // mix with the loaded ones.
            UnshareData();
            m_SharedData->tagOverrides.clear();
            for (const auto& entry : tags)
                SetOverrideTag(Pictrix::GetShaderTagID(entry.first), Pictrix::GetShaderTagID(entry.second));
            m_SharedData->disabledPasses.free_memory();
            for (const core::string& name : disabled)
                m_SharedData->disabledPasses.push_back(Pictrix::GetShaderTagID(name));
        }
    }
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}

MORVA_IMPLEMENT_TRANSFERS(Material)
// The procedural materials' transfers run this part first.
template void Material::Transfer(BinaryWriteTransfer&);
template void Material::Transfer(BinaryReadTransfer&);
template void Material::Transfer(RemapPPtrTransfer&);
template void Material::Transfer(TypeTreeTransfer&);
template void Material::Transfer(SwappedBinaryReadTransfer&);
template void Material::Transfer(ConvertingReadTransfer&);

// [SECTION] Shader and settings
Shader* Material::GetShader() const
{
    if (Shader* shader = m_Shader.Get())
        return shader;
    return GetErrorShader();
}

void Material::SetShader(Shader* shader)
{
    m_Shader = PPtr<Shader>(shader);
    ApplyShaderChange();
}

// Settings chosen for the former shader are dropped: the queue override goes back to -1 and the
// render type override is erased, so the new shader's own apply. Keywords are kept, parsed again
// from their string before the build because the state hashes depend on them.
void Material::ApplyShaderChange()
{
    m_CustomRenderQueue = -1;
    SetOverrideTag(Pictrix::GetWellKnownShaderTag(Pictrix::kTagRenderType), 0);
    ParseKeywordsIntoSharedData();
    BuildRuntimeProperties();
}

void Material::ParseKeywordsIntoSharedData()
{
    UnshareData();
    ParseKeywordString(m_ShaderKeywords.c_str(), m_SharedData->keywords);
}

// An override of zero or more wins, then the shader's queue, then 2000. An override of 2450 is
// returned as it is; with -1 and a shader queue of 3000 the result is 3000.
int Material::GetRenderQueue() const
{
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    const Pictrix::RuntimeShader* runtime = GetShaderRuntime(GetShader());
    return runtime != nullptr ? runtime->renderQueue : 2000;
}

int Material::GetPassCount() const
{
    return GetActivePassCount(GetShader());
}

// Keeps the overrides ascending by tag with one entry for each tag; a value of zero or less
// removes the entry. With tags 3 and 7 present, tag 5 stops the search at position 1 and is
// inserted there, while tag 7 is found at position 1 and only has its value replaced.
void Material::SetOverrideTag(int32_t tag, int32_t value)
{
    UnshareData();
    dynamic_array<MaterialTagOverride>& overrides = m_SharedData->tagOverrides;
    size_t position = 0;
    while (position < overrides.size() && overrides[position].tag < tag)
        ++position;
    const bool present = position < overrides.size() && overrides[position].tag == tag;
    if (value <= 0)
    {
        if (present)
            overrides.erase(overrides.begin() + position);
        return;
    }
    if (present)
        overrides[position].value = value;
    else
        overrides.insert(overrides.begin() + position, MaterialTagOverride{tag, value});
}

int32_t Material::GetOverrideTag(int32_t tag) const
{
    return m_SharedData != nullptr ? m_SharedData->FindTagOverride(tag) : 0;
}

// Copies everything except the shader and the property values: keywords in both forms, queue,
// lighting flags, tag overrides and disabled passes.
void Material::CopySettingsFrom(Material& source)
{
    EnsureBuilt();
    m_ShaderKeywords = source.m_ShaderKeywords;
    m_EnableInstancingVariants = source.m_EnableInstancingVariants;
    m_DoubleSidedGI = source.m_DoubleSidedGI;
    m_CustomRenderQueue = source.m_CustomRenderQueue;
    m_LightmapFlags = source.m_LightmapFlags;
    source.EnsureSharedData();
    UnshareData();
    // After UnshareData this block has a single holder, so the pointers can be equal only when a
    // material is copied onto itself.
    if (m_SharedData == source.m_SharedData)
        return;
    const SharedMaterialData& from = *source.m_SharedData;
    m_SharedData->keywords = from.keywords;
    m_SharedData->tagOverrides = from.tagOverrides;
    m_SharedData->disabledPasses = from.disabledPasses;
    // Only the instancing bit is taken from the source. The others describe how this material's
    // own sheet was built and whether its hashes are stale, which the source's bits say nothing
    // about.
    m_SharedData->flags = (uint8_t)((m_SharedData->flags & ~SharedMaterialData::kInstancingVariants) |
                                    (from.flags & SharedMaterialData::kInstancingVariants));
}

// Takes the values but keeps this material's shader. The source is built first so that its runtime
// sheet can be copied, including values that exist only there, such as arrays.
void Material::CopyPropertiesFrom(Material& source)
{
    if (&source != this)
        m_SavedProperties = source.m_SavedProperties;
    source.EnsureBuilt();
    UnshareData();
    if (&source != this)
        m_SharedData->properties.CopyFrom(source.m_SharedData->properties);
    // Set before CopySettingsFrom, whose EnsureBuilt would otherwise rebuild and overwrite the
    // sheet just copied.
    m_SharedData->flags |= SharedMaterialData::kBuilt;
    CopySettingsFrom(source);
    if (m_Shader.Get() == nullptr)
        GetErrorShader();
    // Values and keywords have both changed, so the hashes are recomputed at the next acquire or
    // pass application.
    m_SharedData->flags |= SharedMaterialData::kRenderStateStale;
}

// [SECTION] Building
void Material::BuildRuntimeProperties()
{
    Shader* own = m_Shader.Get();
    Shader* shader = own != nullptr ? own : GetErrorShader();
    const Pictrix::RuntimeShader* runtime = GetShaderRuntime(shader);
    if (runtime == nullptr || runtime->defaultProperties == nullptr)
        return;
    UnshareData();
    SharedMaterialData& data = *m_SharedData;
    data.properties.CopyFrom(*runtime->defaultProperties);
    m_SavedProperties.AddMissingFromRuntimeSheet(*runtime->defaultProperties);
    m_SavedProperties.ApplyToRuntimeSheet(data.properties);
    data.shader = shader;
    data.flags |= SharedMaterialData::kBuilt;
    // Marked only when the material names a shader that can't be resolved now, which lets
    // EnsureBuilt look for it later. A material with no shader at all uses the error shader
    // without being looked at again.
    if (own == nullptr && m_Shader.GetInstanceID() != kInstanceIDNone)
        data.flags |= SharedMaterialData::kBuiltOnErrorShader;
    else
        data.flags &= ~SharedMaterialData::kBuiltOnErrorShader;
    data.owner = GetInstanceID();
    UpdateStateHashes();
}

// Computes the hash of the values the shadow caster pass depends on and the key of the render
// state, from the material's sheet together with the global one. Both are zeroed first, so an
// unbuilt material or a missing runtime leaves 0 rather than old results, and the caster hash also
// stays 0 when the shader has no caster pass.
void Material::UpdateStateHashes()
{
    UnshareData();
    SharedMaterialData& data = *m_SharedData;
    data.flags &= ~SharedMaterialData::kRenderStateStale;
    data.programValuesHash = 0;
    data.stateKey = 0;
    Shader* shader = GetShader();
    Pictrix::RuntimeShader* runtime = GetShaderRuntime(shader);
    if (runtime == nullptr || !data.IsBuilt())
        return;
    const GlobalShaderState* global = GetGlobalShaderState();
    const ShaderPropertySheet* globalSheet = global != nullptr ? &global->properties : nullptr;
    int casterIndex = 0;
    if (Pictrix::Pass* caster = shader->GetShadowCasterPass(shader->GetActiveSubShaderIndex(), casterIndex))
        data.programValuesHash =
            Pictrix::ComputeProgramValuesHash(caster->GetState(), data.keywords, &data.properties, globalSheet);
    const int32_t key = Pictrix::ComputeStateKey(runtime->stateProperties, &data.properties, globalSheet);
    data.stateKey = (uint32_t)key;
    // The cache entries for the key are ensured here, along with the key itself, because ApplyPass
    // hands over just stateKey to select the state.
    Pictrix::EnsureStateCacheEntries(*runtime, key, &data.properties, globalSheet);
}

// Runs after each property write. The hashes go stale only if the name is referenced by the shadow
// caster pass or drives render state; other properties leave them valid. Marking instead of
// computing means ten such writes before a draw cost one recomputation.
void Material::OnPropertyChanged(int32_t name)
{
    Shader* shader = GetShader();
    const Pictrix::RuntimeShader* runtime = GetShaderRuntime(shader);
    if (runtime == nullptr || m_SharedData == nullptr || !m_SharedData->IsBuilt())
        return;
    UnshareData();
    m_SharedData->shader = shader;
    int casterIndex = 0;
    Pictrix::Pass* caster = shader->GetShadowCasterPass(shader->GetActiveSubShaderIndex(), casterIndex);
    if ((caster != nullptr && Contains(caster->GetReferencedProperties(), name)) ||
        Contains(runtime->stateProperties, name))
        m_SharedData->flags |= SharedMaterialData::kRenderStateStale;
}

void Material::ClearRuntimeSheet()
{
    UnshareData();
    m_SharedData->properties.Clear(false);
    m_SharedData->flags &= ~SharedMaterialData::kBuilt;
}

// [SECTION] Properties
void Material::SetColor(int32_t name, const ColorRGBAf& color)
{
    EnsureBuilt();
    UnshareData();
    if (ColorRGBAf* saved = m_SavedProperties.FindColor(FastPropertyName(name)))
        *saved = color;
    m_SharedData->properties.SetVector(name, Vector4f(color.r, color.g, color.b, color.a), 0);
    OnPropertyChanged(name);
}

void Material::SetColorIndexed(int32_t name, int component, float value)
{
    // Components 0 to 3 are r, g, b and a. Others are ignored, as they would index past the four
    // channels below.
    if (component < 0 || component > 3)
        return;
    EnsureBuilt();
    UnshareData();
    if (ColorRGBAf* saved = m_SavedProperties.FindColor(FastPropertyName(name)))
    {
        float* channels[4] = {&saved->r, &saved->g, &saved->b, &saved->a};
        *channels[component] = value;
    }
    m_SharedData->properties.SetVectorComponent(name, component, Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0, value);
    OnPropertyChanged(name);
}

void Material::SetFloat(int32_t name, float value)
{
    EnsureBuilt();
    UnshareData();
    if (float* saved = m_SavedProperties.FindFloat(FastPropertyName(name)))
        *saved = value;
    m_SharedData->properties.SetFloat(name, 0, value);
    OnPropertyChanged(name);
}

// Like the matrix and array setters below, this writes the runtime sheet alone. The value is not
// serialized, and a rebuild from defaults and saved values does not bring it back.
void Material::SetVector(int32_t name, const Vector4f& value)
{
    EnsureBuilt();
    UnshareData();
    m_SharedData->properties.SetVector(name, value, 0);
    OnPropertyChanged(name);
}

void Material::SetMatrix(int32_t name, const float* matrix)
{
    EnsureBuilt();
    UnshareData();
    m_SharedData->properties.SetMatrix(name, matrix, 0);
    OnPropertyChanged(name);
}

void Material::SetFloatArray(int32_t name, const float* values, int count)
{
    EnsureBuilt();
    UnshareData();
    m_SharedData->properties.SetArray(name, kShaderPropFloat, values, count);
    OnPropertyChanged(name);
}

void Material::SetVectorArray(int32_t name, const Vector4f* values, int count)
{
    EnsureBuilt();
    UnshareData();
    m_SharedData->properties.SetArray(name, kShaderPropVector, values, count);
    OnPropertyChanged(name);
}

void Material::SetTexture(int32_t name, Texture* texture)
{
    EnsureBuilt();
    UnshareData();
    if (MorvaTexEnv* saved = m_SavedProperties.FindTexEnv(FastPropertyName(name)))
        saved->m_Texture = PPtr<Texture>(texture);
    // Asks about the material's own shader, not the error shader standing in for it. Without one,
    // the texture is kept only in the saved entry, from which a later build puts it in the sheet.
    if (GetShaderRuntime(m_Shader.Get()) != nullptr)
        m_SharedData->properties.SetTexture(name, texture);
    OnPropertyChanged(name);
}

void Material::SetTextureScaleOffset(int32_t name, const Vector2f& scale, const Vector2f& offset)
{
    EnsureBuilt();
    UnshareData();
    if (MorvaTexEnv* saved = m_SavedProperties.FindTexEnv(FastPropertyName(name)))
    {
        saved->m_Scale = scale;
        saved->m_Offset = offset;
    }
    m_SharedData->properties.SetTextureScaleOffset(name, scale, offset);
    OnPropertyChanged(name);
}

// Components 0 and 1 are scale x and y, 2 and 3 are offset x and y, so component 2 with 0.5 moves
// the texture by half along x and leaves the rest alone. Other numbers are ignored.
void Material::SetTextureScaleOffsetComponent(int32_t name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    EnsureBuilt();
    UnshareData();
    if (MorvaTexEnv* saved = m_SavedProperties.FindTexEnv(FastPropertyName(name)))
    {
        float* parts[4] = {&saved->m_Scale.x, &saved->m_Scale.y, &saved->m_Offset.x, &saved->m_Offset.y};
        *parts[component] = value;
    }
    m_SharedData->properties.SetTextureScaleOffsetComponent(name, component, value);
    OnPropertyChanged(name);
}

// Not const, because reading may build the sheet. Colours are looked up as vectors, so one written
// by SetVector is found too; a missing name gives four zeros.
ColorRGBAf Material::GetColor(int32_t name)
{
    EnsureBuilt();
    const int index = m_SharedData->properties.FindProperty(name, kShaderPropVector);
    if (index < 0)
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector4f v = m_SharedData->properties.GetVector(index);
    return ColorRGBAf(v.x, v.y, v.z, v.w);
}

float Material::GetFloat(int32_t name)
{
    EnsureBuilt();
    const int index = m_SharedData->properties.FindProperty(name, kShaderPropFloat);
    return index >= 0 ? m_SharedData->properties.GetFloat(index) : 0.0f;
}

bool Material::HasProperty(int32_t name)
{
    EnsureBuilt();
    return m_SharedData->properties.HasProperty(name);
}

// Reads the saved values instead of the sheet, so it needs no build and can stay const. A name
// without a saved entry gives null.
Texture* Material::GetTexture(int32_t name) const
{
    auto it = m_SavedProperties.m_TexEnvs.find(FastPropertyName(name));
    return it != m_SavedProperties.m_TexEnvs.end() ? it->second.m_Texture.Get() : nullptr;
}

// [SECTION] Keywords
void Material::EnableKeyword(const char* name)
{
    UnshareData();
    const int index = GetOrCreateKeyword(name);
    if (m_SharedData->keywords.IsEnabled(index))
        return;
    m_SharedData->keywords.Enable(index);
    OnKeywordsChanged();
}

void Material::DisableKeyword(const char* name)
{
    UnshareData();
    const int index = GetOrCreateKeyword(name);
    if (!m_SharedData->keywords.IsEnabled(index))
        return;
    m_SharedData->keywords.Disable(index);
    OnKeywordsChanged();
}

void Material::SetKeywordSet(const ShaderKeywordSet& set)
{
    UnshareData();
    if (m_SharedData->keywords == set)
        return;
    m_SharedData->keywords = set;
    OnKeywordsChanged();
}

// Writes the set back into the serialized string. Awakening and shader changes parse the set from
// that string, so a change left out of it would be lost there. The hashes go stale because the
// shadow caster hash takes the keywords in.
void Material::OnKeywordsChanged()
{
    dynamic_array<const char*> names(kMemTempAlloc);
    KeywordSetToNames(m_SharedData->keywords, names);
    JoinKeywordNames(names, m_ShaderKeywords);
    m_SharedData->flags |= SharedMaterialData::kRenderStateStale;
}

// [SECTION] Drawing
SharedMaterialData* Material::AcquireSharedData()
{
    EnsureBuilt();
    if (m_SharedData->IsRenderStateStale())
        UpdateStateHashes();
    m_SharedData->Retain();
    return m_SharedData;
}

// Does no building or hashing of its own: null means some of that work is due, or that there is no
// block yet, and the caller has to use AcquireSharedData. A block returned carries a reference for
// the caller to release.
SharedMaterialData* Material::AcquireSharedDataIfBuilt()
{
    // A material on the error shader in place of its own is left to AcquireSharedData, which
    // may find the shader now.
    if (m_SharedData == nullptr || !m_SharedData->IsBuilt() || m_SharedData->IsRenderStateStale() ||
        (m_SharedData->flags & SharedMaterialData::kBuiltOnErrorShader) != 0)
        return nullptr;
    m_SharedData->Retain();
    return m_SharedData;
}

// Returns -1 when not even the error shader exists; otherwise the result is that of the shader
// pass application.
int Material::ApplyPass(int pass, ShaderPassContext& state, int subShader, int flags)
{
    Shader* shader = GetShader();
    if (shader == nullptr)
        return -1;
    return ApplyPassWithState(subShader, pass, state, *shader, flags);
}

int Material::ApplyPassWithState(int subShader, int pass, ShaderPassContext& state, Shader& shader, int flags)
{
    EnsureBuilt();
    if (m_SharedData->IsRenderStateStale())
        UpdateStateHashes();
    return SharedMaterialData::ApplyPass(*m_SharedData, state, shader, subShader, pass, flags);
}

// Gives the renderer a material of its own. One already owned by that renderer is returned as it
// is, so repeated calls do not pile up copies. In edit mode the error is only reported and the
// copy is still made.
Material* Material::GetInstanceForRenderer(Material* material, InstanceID renderer, bool allowInEditMode)
{
    if (material == nullptr)
        material = GetDefaultMaterial();
    if (material == nullptr)
        return nullptr;
    if (material->m_OwnerRenderer == renderer)
        return material;
    if (!allowInEditMode && !IsWorldPlayingThisFrame())
        ErrorStringObject("Instantiating material due to calling renderer.material during edit mode. This will leak "
                          "materials into the scene. You most likely want to use renderer.sharedMaterial instead.",
                          renderer);
    material->EnsureBuilt();

    // The clone is tried first; a null result means an ordinary material object is made instead.
    Material* copy = material->CloneProcedural();
    if (copy == nullptr)
        copy = CreateMaterialObject(kAwakeFromCode);
    if (copy == nullptr)
        return nullptr;
    core::string name(material->GetName());
    name += " (Instance)";
    copy->SetName(name.c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_OwnerRenderer = renderer;

    material->EnsureSharedData();
    // The block is copied at once instead of being shared, because its owner must be the new
    // material. The block the copy was created with is released before being replaced.
    SharedMaterialData* data = MORVA_NEW(SharedMaterialData, kMemMaterial)(*material->m_SharedData);
    data->owner = copy->GetInstanceID();
    if (copy->m_SharedData != nullptr)
        copy->m_SharedData->Release();
    copy->m_SharedData = data;
    copy->CopySettingsFrom(*material);
    // Done last: CopySettingsFrom can trigger a build that adds defaults to the saved values, and
    // this leaves them equal to the source's.
    copy->m_SavedProperties = material->m_SavedProperties;
    return copy;
}

// [SECTION] Other
uint32_t Material::ComputeCRC() const
{
    // zlib runs fastest over one long run: the pieces are gathered in a stack block, and a
    // piece longer than the block goes to zlib where it lies.
    struct Gather
    {
        alignas(64) uint8_t bytes[4096];
        size_t used = 0;
        uint32_t crc = CRC32Begin();

        void Add(const void* data, size_t size)
        {
            if (size == 0)
                return;  // an empty table's data may be null, which memcpy must not be given
            // Gathered bytes are flushed before a new piece is taken, which keeps them in order.
            // With 4000 bytes used, a piece of 96 just fits and one of 97 flushes. A table of 200
            // textures is 4800 bytes, more than the block, so after the flush it is checksummed
            // directly and the block stays empty.
            if (used + size > sizeof(bytes))
            {
                crc = CRC32Update(crc, bytes, used);
                used = 0;
                if (size > sizeof(bytes))
                {
                    crc = CRC32Update(crc, data, size);
                    return;
                }
            }
            memcpy(bytes + used, data, size);
            used += size;
        }
    } gather;
    const InstanceID shader = m_Shader.GetInstanceID();
    ShaderKeywordSet keywords;
    if (m_SharedData != nullptr)
        keywords = m_SharedData->keywords;
    gather.Add(&shader, sizeof(shader));
    gather.Add(keywords.words, sizeof(keywords.words));
    gather.Add(m_SavedProperties.m_TexEnvs.data(), m_SavedProperties.m_TexEnvs.size() * sizeof(TexEnvEntry));
    gather.Add(m_SavedProperties.m_Floats.data(), m_SavedProperties.m_Floats.size() * sizeof(FloatEntry));
    gather.Add(m_SavedProperties.m_Colors.data(), m_SavedProperties.m_Colors.size() * sizeof(ColorEntry));
    return CRC32End(CRC32Update(gather.crc, gather.bytes, gather.used));
}

// Reports IDs without resolving them, so nothing is loaded. Empty references and repeated textures
// are passed on as they are.
void Material::CollectDependencies(dynamic_array<InstanceID>& out) const
{
    out.push_back(m_Shader.GetInstanceID());
    for (const auto& entry : m_SavedProperties.m_TexEnvs)
        out.push_back(entry.second.m_Texture.GetInstanceID());
}

// [SECTION] Built-in materials
Material* GetBuiltinMaterialOfShader(InstanceID& cache, const char* shaderName)
{
    if (Material* material = ResolveCached(cache))
        return material;
    Shader* shader = nullptr;
    if (ScriptMapper* mapper = GetScriptMapper())
        shader = mapper->FindShader(core::string(shaderName));
    if (shader == nullptr)
        shader = GetErrorShader();
    Material* material = Material::CreateMaterial(shader, kBuiltinMaterialHideFlags);
    cache = material != nullptr ? material->GetInstanceID() : kInstanceIDNone;
    return material;
}

void Material::PostInitializeClass()
{
    GetBlankMaterial();
}

void Material::CleanupClass()
{
    ForgetBuiltinMaterials();
}

Material* GetDefaultMaterial()
{
    return GetBuiltinMaterialOfShader(s_DefaultMaterial, "Standard");
}

Material* GetStencilWriteMaterial()
{
    return GetBuiltinMaterialOfShader(s_StencilWriteMaterial, "Hidden/Internal-StencilWrite");
}

// Unlike the other two it is given no shader and no name, only hide flags.
Material* GetBlankMaterial()
{
    if (Material* material = ResolveCached(s_BlankMaterial))
        return material;
    Material* material = CreateMaterialObject(kAwakeFromCode);
    if (material != nullptr)
    {
        material->SetHideFlags(kBuiltinMaterialHideFlags);
        s_BlankMaterial = material->GetInstanceID();
    }
    return material;
}

// Clears the remembered IDs without destroying the materials; the next request for each makes a
// new one.
void ForgetBuiltinMaterials()
{
    s_DefaultMaterial = kInstanceIDNone;
    s_StencilWriteMaterial = kInstanceIDNone;
    s_BlankMaterial = kInstanceIDNone;
}

// Replaces the direct shader pointer in the blocks of materials using this shader, so that they
// don't keep it. The m_Shader reference is left alone, and a later build resolves it again.
void ReplaceShaderInMaterials(Shader* shader)
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindObjectsOfType(::TypeOf<Material>(), materials);
    // The error shader is looked up only when some material needs it.
    Shader* errorShader = nullptr;
    bool lookedUp = false;
    for (Object* object : materials)
    {
        Material* material = static_cast<Material*>(object);
        // Before the comparison, since it also creates a missing block and so makes the pointer
        // below valid.
        material->UnshareData();
        if (material->m_SharedData->shader != shader)
            continue;
        if (!lookedUp)
        {
            errorShader = GetErrorShader();
            lookedUp = true;
        }
        material->m_SharedData->shader = errorShader;
    }
}
