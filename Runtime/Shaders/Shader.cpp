/*
 * Turns a shader's serialized form into a runtime shader that can be drawn with, and falls back to
 * one shared default when that fails. Transfer reads the parsed form and unpacks the blob part for
 * the current renderer, AwakeAfterLoadThreaded marks the shader for building, and EnsureBuilt then
 * builds it, frees the parsed data and looks for a shadow caster pass. The default comes from the
 * error shader through GetErrorShader and is held in a file static that many shaders may point to.
 * Ownership therefore depends on a pointer comparison: a shader deletes its runtime shader unless
 * it is that default. ReleaseDefaultRuntimeShader ends the default's life at shut-down.
 */
#include "Runtime/Shaders/Shader.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/BuiltinResourceManager.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Serialize/SerializedShader.h"
#include "Runtime/Shaders/ShaderBuild.h"
#include "Runtime/Shaders/ShaderTags.h"

MORVA_ATTACH_CLASS(Shader, 48);

namespace
{
    // Shared by every shader that has no runtime shader of its own. It stays null until
    // GetErrorShader has built the error shader, so code here has to cope with a null default.
    constinit Pictrix::RuntimeShader* s_DefaultRuntimeShader = nullptr;
    constinit Shader* s_ErrorShader = nullptr;
    constinit Shader* s_ClearShader = nullptr;
    constinit bool s_PictrixGlobalsInitialized = false;

    void InitializePictrixGlobalsOnce()
    {
        if (s_PictrixGlobalsInitialized)
            return;
        s_PictrixGlobalsInitialized = true;
        // This is the largest signed 32-bit value, so no int LOD lies above the maximum.
        Pictrix::SetGlobalMaximumLOD(2147483647);
    }

    void PrintShaderLoadWarning(const core::string& line)
    {
        PrintfConsole("WARNING: Shader ");
        // The text goes through "%s" because it contains a shader name, and a percent sign in that
        // name must not be read as a format.
        PrintfConsole("%s", line.c_str());
    }
}

// A new shader starts out borrowing the default, which may still be null. Off the main thread
// FinishBuild is skipped, and the analysis waits until EnsureBuilt runs.
Shader::Shader(MemLabelIdentifier label, CreationMode mode)
    : NamedObject(label, mode), m_RuntimeShader(nullptr), m_ShadowCasterPass(nullptr), m_ShadowCasterPassIndex(0),
      m_NeedsBuild(false), m_ParsedName(label), m_PlatformBlob(kMemDynamicArray), m_ShaderIsBaked(false),
      m_WarningsGiven(0), m_ParsedForm(MORVA_NEW(SerializedShader, kMemShader)())
{
    if (s_DefaultRuntimeShader == nullptr)
        InitializePictrixGlobalsOnce();
    m_RuntimeShader = s_DefaultRuntimeShader;
    if (mode != kCreateObjectFromNonMainThread)
        FinishBuild();
}

// Clearing the cached pointers makes the next GetErrorShader or GetClearShader search again
// instead of returning a dead object. The two release calls do nothing if CleanupBeforeDestroy has
// already run, since both leave null behind.
Shader::~Shader()
{
    if (s_ErrorShader == this)
        s_ErrorShader = nullptr;
    if (s_ClearShader == this)
        s_ClearShader = nullptr;
    FreeOwnRuntimeShader();
    ReleaseParsedForm();
}

// Null is stored as an empty name. A later build overwrites the name when the parsed form carries
// a non-empty one.
void Shader::SetName(const char* name)
{
    m_ParsedName = name != nullptr ? name : "";
}

// Deletes the runtime shader only when this object owns it; the shared default is merely let go.
// Shadow caster fields may point into the deleted shader, so callers that live on must reset them.
void Shader::FreeOwnRuntimeShader()
{
    if (m_RuntimeShader != nullptr && m_RuntimeShader != s_DefaultRuntimeShader)
        MORVA_DELETE(m_RuntimeShader, kMemShader);
    m_RuntimeShader = nullptr;
}

void Shader::AwakeAfterLoadThreaded()
{
    // A shader that already has its own runtime shader keeps it and is not marked for building.
    // One that holds the default, or null while the default is null, goes on to be built.
    if (m_RuntimeShader != s_DefaultRuntimeShader)
        return;
    m_RuntimeShader = nullptr;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    m_NeedsBuild = true;
}

void Shader::AwakeAfterLoad(int)
{
    EnsureBuilt();
}

// Safe to call repeatedly: it returns at once when no build is pending and a runtime shader is
// present. A null runtime shader triggers a build even without the flag.
void Shader::EnsureBuilt()
{
    if (!m_NeedsBuild && m_RuntimeShader != nullptr)
        return;
    BuildRuntimeShader();
    FinishBuild();
}

// Replaces the current runtime shader with one made from the parsed form. The parsed form is used
// up whether or not this succeeds, so a second call without new data ends at the default.
void Shader::BuildRuntimeShader()
{
    m_NeedsBuild = false;
    FreeOwnRuntimeShader();
    Pictrix::RuntimeShader* built = nullptr;
    if (m_ParsedForm != nullptr)
    {
        // The name is copied out before ReleaseParsedForm deletes its source; the warning below
        // still needs it.
        if (!m_ParsedForm->m_Name.empty())
            m_ParsedName = m_ParsedForm->m_Name;
        built = BuildRuntimeShaderFromParsedForm(*m_ParsedForm, m_Dependencies, m_ShaderIsBaked, this);
    }
    ReleaseParsedForm();
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (built != nullptr)
    {
        m_RuntimeShader = built;
        return;
    }
    PrintShaderLoadWarning(Format("Unsupported: '%s' - Setting to default shader.\n", m_ParsedName.c_str()));
    m_RuntimeShader = s_DefaultRuntimeShader;
}

void Shader::FinishBuild()
{
    // Reset here as well as in FindShadowCasterPass, because the null return below would otherwise
    // leave a pass of an earlier runtime shader in place.
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (m_RuntimeShader == nullptr)
        return;
    Pictrix::AnalyseShader(*m_RuntimeShader, this);
    FindShadowCasterPass();
}

// Keeps the first pass whose light mode tag equals the shadow caster value, going through
// sub-shaders in order. The index counts within that sub-shader: a match in the third pass of the
// second sub-shader gives 2, however many passes the first one has.
void Shader::FindShadowCasterPass()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (m_RuntimeShader == nullptr)
        return;
    const int32_t lightMode = Pictrix::GetWellKnownShaderTag(Pictrix::kTagLightMode);
    const int32_t caster = Pictrix::GetWellKnownShaderTag(Pictrix::kTagShadowCaster);
    for (const Pictrix::SubShader* sub : m_RuntimeShader->subShaders)
    {
        for (int i = 0; i < sub->passCount; ++i)
        {
            if (sub->passes[i]->FindTag(lightMode) == caster)
            {
                m_ShadowCasterPass = sub->passes[i];
                m_ShadowCasterPassIndex = i;
                return;
            }
        }
    }
}

void Shader::CleanupBeforeDestroy()
{
    FreeOwnRuntimeShader();
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    ReleaseParsedForm();
    ReplaceShaderInMaterials(this);
    Super::CleanupBeforeDestroy();
}

bool Shader::IsSupported() const
{
    return m_RuntimeShader != s_DefaultRuntimeShader;
}

int Shader::GetActiveSubShaderIndex() const
{
    return m_RuntimeShader != nullptr ? m_RuntimeShader->activeSubShader : 0;
}

// Returns null with passIndex 0 for a bad sub-shader index or one that casts no shadows. A
// sub-shader's own caster is preferred; otherwise the shader-wide one is returned, and that pass
// and its index may belong to a different sub-shader.
Pictrix::Pass* Shader::GetShadowCasterPass(int subShader, int& passIndex) const
{
    passIndex = 0;
    if (m_RuntimeShader == nullptr || subShader < 0 || subShader >= m_RuntimeShader->GetSubShaderCount())
        return nullptr;
    const Pictrix::SubShader& sub = m_RuntimeShader->GetSubShader(subShader);
    if (!sub.castsShadows)
        return nullptr;
    if (sub.shadowCasterPass >= 0)
    {
        passIndex = sub.shadowCasterPass;
        return sub.passes[sub.shadowCasterPass];
    }
    passIndex = m_ShadowCasterPassIndex;
    return m_ShadowCasterPass;
}

int Shader::FindSubShaderWithTag(int32_t tag, int32_t value) const
{
    if (m_RuntimeShader == nullptr)
        return -1;
    for (int i = 0; i < m_RuntimeShader->GetSubShaderCount(); ++i)
        if (m_RuntimeShader->GetSubShader(i).tags.Find(tag) == value)
            return i;
    return -1;
}

// When the shader is not baked, the lookup may append the found shader to m_Dependencies, which is
// why this method is not const.
Shader* Shader::FindDependency(const core::string& name)
{
    if (m_RuntimeShader == nullptr)
        return nullptr;
    const core::string* to = Pictrix::FindDependency(*m_RuntimeShader, name);
    if (to == nullptr || to->empty())
        return nullptr;
    return FindShaderByNameForLoad(*to, m_Dependencies, m_ShaderIsBaked);
}

ShaderPropertySheet* Shader::CreateDefaultPropertySheet(MemLabelIdentifier label) const
{
    if (m_RuntimeShader == nullptr)
        return nullptr;
    return Pictrix::CreatePropertySheetCopy(*m_RuntimeShader, label);
}

// Returns true when pruning has left no sub-shader at all. A null or default runtime shader is
// never pruned here and gives false.
bool Shader::RecheckSupport()
{
    if (m_RuntimeShader == nullptr || m_RuntimeShader == s_DefaultRuntimeShader)
        return false;
    Pictrix::PruneUnsupported(*m_RuntimeShader, false);
    // Pruning can change the sub-shader list, so the remembered pass is searched for again rather
    // than kept.
    if (m_ShadowCasterPass != nullptr)
        FindShadowCasterPass();
    return m_RuntimeShader->subShaders.empty();
}

void Shader::ResetToDefaultRuntimeShader()
{
    if (m_RuntimeShader == nullptr || m_RuntimeShader == s_DefaultRuntimeShader)
        return;
    FreeOwnRuntimeShader();
    m_RuntimeShader = s_DefaultRuntimeShader;
    // The old pass belonged to the runtime shader just freed, and no search is made in the
    // default.
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
}

// [SECTION] The error and clear shaders
namespace
{
    // The built-in resource when the table lists it (so a missing row logs nothing), else the
    // build's shader of that name through the name registry; built once found.
    Shader* FindBuiltinShader(const char* resourceName, const char* shaderName)
    {
        Shader* shader = nullptr;
        if (BuiltinResourceManager* resources = GetBuiltinResourceManager())
        {
            if (resources->GetResourceInstanceID(::TypeOf<Shader>(), resourceName) != kInstanceIDNone)
            {
                Object* object = resources->GetResource(::TypeOf<Shader>(), resourceName);
                shader = object != nullptr && object->Is<Shader>() ? static_cast<Shader*>(object) : nullptr;
            }
        }
        if (shader == nullptr)
        {
            if (ScriptMapper* mapper = GetScriptMapper())
                shader = mapper->FindShader(core::string(shaderName));
        }
        // Built before it is handed out, because GetErrorShader reads its runtime shader straight
        // away.
        if (shader != nullptr)
            shader->EnsureBuilt();
        return shader;
    }

}

// Found once and then cached; a failed search is repeated on the next call. The first success also
// provides the default runtime shader and the error pass.
Shader* GetErrorShader()
{
    if (s_ErrorShader != nullptr)
        return s_ErrorShader;
    s_ErrorShader = FindBuiltinShader("Internal-ErrorShader.shader", "Hidden/InternalErrorShader");
    if (s_ErrorShader != nullptr)
    {
        Pictrix::RuntimeShader* runtime = s_ErrorShader->GetRuntimeShader();
        // A default kept from an error shader destroyed earlier stays: other shaders may
        // still draw with it, and it is freed only at shut-down.
        if (runtime != nullptr && s_DefaultRuntimeShader == nullptr)
            s_DefaultRuntimeShader = runtime;
        const Pictrix::SubShader* sub = s_DefaultRuntimeShader != nullptr ? s_DefaultRuntimeShader->GetActiveSubShader() : nullptr;
        Pictrix::SetErrorPass(sub != nullptr && sub->passCount > 0 ? sub->passes[0] : nullptr);
    }
    return s_ErrorShader;
}

Shader* GetClearShader()
{
    if (s_ClearShader == nullptr)
        s_ClearShader = FindBuiltinShader("Internal-Clear.shader", "Hidden/InternalClear");
    return s_ClearShader;
}

Pictrix::RuntimeShader* GetDefaultRuntimeShader()
{
    return s_DefaultRuntimeShader;
}

void ReleaseDefaultRuntimeShader()
{
    // Every live shader drawing with it lets go first: a later destroy would free it again.
    if (s_DefaultRuntimeShader != nullptr)
    {
        dynamic_array<Object*> shaders(kMemTempAlloc);
        Object::FindObjectsOfType(::TypeOf<Shader>(), shaders);
        for (Object* object : shaders)
        {
            Shader* shader = static_cast<Shader*>(object);
            if (shader->m_RuntimeShader == s_DefaultRuntimeShader)
                shader->m_RuntimeShader = nullptr;
        }
    }
    // The error pass may be a pass of the default, so it is withdrawn before the default is
    // deleted.
    Pictrix::SetErrorPass(nullptr);
    if (s_DefaultRuntimeShader != nullptr)
        MORVA_DELETE(s_DefaultRuntimeShader, kMemShader);
    s_DefaultRuntimeShader = nullptr;
    // Lets the next shader constructed without a default set the global maximum LOD again.
    s_PictrixGlobalsInitialized = false;
}

// A baked shader resolves names from its dependency list alone, while an unbaked one asks the name
// registry and records what it finds. That record is what later serves the baked lookup, since
// Transfer writes both the list and a true baked flag.
Shader* FindShaderByNameForLoad(const core::string& name, std::vector<PPtr<Shader>>& dependencies, bool baked)
{
    Shader* found = nullptr;
    if (baked)
    {
        const char* alternative = GetAlternativeShaderName(name.c_str());
        for (const PPtr<Shader>& dependency : dependencies)
        {
            Shader* shader = dependency.Get();
            if (shader == nullptr)
                continue;
            // Building comes before the comparison because it can set the parsed name from the
            // parsed form.
            if (shader->NeedsBuild())
                shader->EnsureBuilt();
            // The first match in list order wins, so an entry with the alternative name is taken
            // even if an exact match follows it.
            if (shader->GetParsedName() == name || (alternative != nullptr && shader->GetParsedName() == alternative))
            {
                found = shader;
                break;
            }
        }
        return found;
    }
    ScriptMapper* mapper = GetScriptMapper();
    found = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    if (found == nullptr)
        return nullptr;
    if (found->NeedsBuild())
        found->EnsureBuilt();
    // Compared by instance ID so that repeated lookups of one shader add a single entry.
    for (const PPtr<Shader>& dependency : dependencies)
        if (dependency.GetInstanceID() == found->GetInstanceID())
            return found;
    dependencies.push_back(PPtr<Shader>(found));
    return found;
}

void Shader::ReleaseParsedForm()
{
    if (m_ParsedForm != nullptr)
    {
        MORVA_DELETE(m_ParsedForm, kMemShader);
        m_ParsedForm = nullptr;
    }
    // Freed even when the parsed form is already gone, as the blob can be filled separately by a
    // read.
    m_PlatformBlob.free_memory();
}

// The result points into this object's strings, so it must not be kept across a rename or a
// rebuild.
const char* Shader::GetMessageName() const
{
    const char* name = GetName();
    return name != nullptr && name[0] != '\0' ? name : m_ParsedName.c_str();
}

// Each bit of the mask stands for one kind already reported. With 1 stored, kind 4 gives true and
// stores 5; a second call with 4 gives false.
bool Shader::TakeFirstWarning(uint32_t kind)
{
    if ((m_WarningsGiven & kind) != 0)
        return false;
    m_WarningsGiven |= kind;
    return true;
}

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    // The order of the transfers below is the order of the serialized data, so reading and writing
    // must keep it alike. A PPtr remap skips everything but the base class and m_Dependencies.
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        // A built shader has freed its parsed form: an empty one stands in.
        SerializedShader empty;
        SerializedShader& form = m_ParsedForm != nullptr ? *m_ParsedForm : empty;
        transfer.Transfer(form, "m_ParsedForm");
        if constexpr (TransferFunction::IsReading())
        {
            if (m_ParsedForm != nullptr)
                m_ParsedName = m_ParsedForm->m_Name;
        }
        {
            ShaderPlatformLists lists;
            lists.TransferFields(transfer);
            if constexpr (TransferFunction::IsReading())
                ReadPlatformPart(lists);
        }
    }
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        bool baked = m_ShaderIsBaked;
        // Written data is always marked baked, through a local copy, so that saving does not
        // change how this object looks up names.
        if constexpr (TransferFunction::IsWriting())
            baked = true;
        transfer.Transfer(baked, "m_ShaderIsBaked");
        if constexpr (TransferFunction::IsReading())
            m_ShaderIsBaked = baked;
        transfer.Align();
    }
}

MORVA_IMPLEMENT_TRANSFERS(Shader)

void Shader::ReadPlatformPart(const ShaderPlatformLists& lists)
{
    if (lists.platforms.empty())
        return;
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4HC, kMemTempAlloc);
    if (decompressor == nullptr)
        return;
    const uint32_t index = FindShaderPlatformIndex(lists.platforms);
    // The lists are separate arrays and may differ in length, so the index is checked against all
    // three before use.
    if (index < lists.decompressedLengths.size() && index < lists.compressedLengths.size() &&
        index < lists.offsets.size())
    {
        DecompressShaderPlatformData(*decompressor, lists.compressedBlob, m_PlatformBlob,
                                     lists.decompressedLengths[index], lists.compressedLengths[index],
                                     lists.offsets[index]);
    }
    MORVA_DELETE(decompressor, kMemTempAlloc);
}

uint32_t GetShaderCompilerPlatformOfRenderer(int renderer)
{
    // Indexed by renderer code, so its length and the bound below must change together. Code 11
    // gives 9, codes 2 and 18 both give 4, and a code outside 0 to 22 gives 20.
    static const uint8_t kPlatforms[23] = {20, 1, 4, 20, 20, 20, 20, 20, 5, 20, 20, 9,
                                           10, 11, 12, 20, 14, 15, 4, 16, 17, 18, 19};
    return renderer >= 0 && renderer < 23 ? kPlatforms[renderer] : 20u;
}

// Returns a position in the list, not a platform number. It is 0 without a device or when nothing
// matches, even for an empty list, so callers must still check it against their arrays.
uint32_t FindShaderPlatformIndex(const dynamic_array<uint32_t>& platforms)
{
    const GfxDevice* device = GetUncheckedRealGraphicsDevice();
    const int renderer = device != nullptr ? device->GetRendererCode() : kGfxRendererNone;
    if (renderer == kGfxRendererNone)
        return 0;
    const uint32_t wanted = GetShaderCompilerPlatformOfRenderer(renderer);
    for (size_t i = 0; i < platforms.size(); ++i)
    {
        if (platforms[i] == wanted)
            return (uint32_t)i;
    }
    ErrorString(Format("Desired shader compiler platform %u is not available in shader blob", wanted).c_str());
    return 0;
}

bool DecompressShaderPlatformData(IDecompressor& decompressor, const dynamic_array<uint8_t>& compressedBlob,
                                  dynamic_array<uint8_t>& platformBlob, uint32_t decompressedLength,
                                  uint32_t compressedLength, uint32_t offset)
{
    // Nothing to unpack counts as success and leaves platformBlob as it was, including any earlier
    // content.
    if (compressedLength == 0 || decompressedLength == 0 || offset >= compressedBlob.size())
        return true;
    // The part must lie inside the blob and fill exactly the announced length: anything
    // else would read outside the blob or leave bytes undefined. A length no LZ4 block of
    // that size can make (each byte expands at most 255 times) is refused before anything
    // is reserved for it.
    if ((uint64_t)offset + compressedLength > (uint64_t)compressedBlob.size() ||
        (uint64_t)decompressedLength > (uint64_t)compressedLength * 255u + 255u)
    {
        platformBlob.clear();
        return false;
    }
    if (platformBlob.capacity() < decompressedLength)
        platformBlob.reserve(decompressedLength);
    // The new bytes are not initialised, which is why a short or failed decompression below
    // empties the array instead of leaving it partly filled.
    platformBlob.resize_without_fill(decompressedLength, true);
    size_t sourceSize = compressedLength;
    size_t produced = decompressedLength;
    const bool ok = decompressor.Decompress(compressedBlob.data() + offset, sourceSize, platformBlob.data(), produced);
    if (!ok || produced != decompressedLength)
    {
        platformBlob.clear();
        return false;
    }
    return true;
}
