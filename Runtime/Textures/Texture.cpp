/*
 * Implements the state and device traffic shared by all textures. A texture takes its ID from the
 * device at construction and gives it back in CleanupBeforeDestroy; the destructor itself releases
 * nothing. Setters and anisotropy mode changes lead to ApplySettings, which fits the stored
 * sampler values to the device caps and the global limits and sends them. Streamed pixels take two
 * steps: QueueStreamedUpload hands a command to the upload manager and remembers it with its
 * generation, and UploadFromStream later has the device finish that command if it is still open.
 * The registry, limits and hooks are globals without a lock.
 */
#include "Runtime/Textures/Texture.h"
#include "Runtime/Core/Math/PowerOfTwo.h"

#include <stdio.h>
#include <string.h>

#include <map>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

// Only its type record is needed here, to tell procedural textures apart in the walk, so a
// declaration is enough.
class ProceduralTexture;

// [SECTION] Engine-wide texture state
namespace
{
    using TextureIDMap = std::map<int32_t, Texture*>;
    // Created by the first registration; null means that nothing is registered. It does not own
    // the textures it points to.
    TextureIDMap* g_TextureIDMap = nullptr;

    int g_MasterTextureLimit = 0;
    int g_AnisoMode = 1;  // 0 disabled, 1 per texture, 2 forced on
    constexpr int kForcedAnisoMin = 9;
    constexpr int kForcedAnisoMax = 16;
    // The range Apply clamps to. Both the filtering mode and SetAnisoLimits write it, so the later
    // call wins.
    int g_UserMinAniso = 1;
    int g_UserMaxAniso = 16;

    Texture::ProceduralReloadHook g_ProceduralReload = nullptr;
    Texture::SpriteStaleHook g_SpritesStale = nullptr;

    // Every loaded texture; procedural ones are left to their own reload.
    template <class Fn>
    void ForEachLoadedTexture(bool skipProcedural, Fn fn)
    {
        dynamic_array<Object*> textures(kMemTempAlloc);
        // The list is complete before fn first runs and holds plain pointers, so fn must not
        // destroy a texture that is still to be visited.
        Object::FindObjectsOfType(::TypeOf<Texture>(), textures);
        const TypeRecord* procedural = ::TypeOf<ProceduralTexture>();
        for (Object* object : textures)
        {
            if (skipProcedural && object->IsDerivedFrom(*procedural))
                continue;
            fn(static_cast<Texture*>(object));
        }
    }

    void RunReloadHooks(bool unload, bool reload)
    {
        // Procedural textures are skipped in the reload walks, so this hook is their part of the
        // reload. The sprite hook runs last, after the textures have been handled.
        if (g_ProceduralReload != nullptr)
            g_ProceduralReload(unload, reload);
        if (g_SpritesStale != nullptr)
            g_SpritesStale();
    }
}

// [SECTION] GLTextureSettings
void GLTextureSettings::Apply(GfxDevice& device, int32_t textureID, int dimension, bool hasMipMap, int colorSpace,
                              int samplingMode, bool isNPOT) const
{
    // Works on a copy: the stored wrap mode survives the clamp and is sent again when the caps or
    // the size allow it.
    int wrap = m_WrapMode;
    if (isNPOT && GetGraphicsCaps().npotSupport < 2 && dimension == kTexDim2D)
        wrap = 1;
    int aniso;
    // Point filtering or a level of 0 turns anisotropy off before the limits are looked at, so
    // even a forced minimum of 9 does not lift such a texture above 1.
    if (m_FilterMode == 0 || m_Aniso == 0)
        aniso = 1;
    else if (m_Aniso < g_UserMinAniso)
        aniso = g_UserMinAniso;
    else if (m_Aniso > g_UserMaxAniso)
        aniso = g_UserMaxAniso;
    else
        aniso = m_Aniso;
    device.SetTextureParams(textureID, dimension, m_FilterMode, wrap, aniso, m_MipBias, hasMipMap, colorSpace, samplingMode);
}

// [SECTION] Texture
Texture::Texture(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode)
{
    // Without a device the ID stays 0, the value SetName and CleanupBeforeDestroy take to mean
    // that there is no GPU texture.
    if (GfxDevice* real = GetUncheckedRealGraphicsDevice())
        m_TexID = real->CreateTextureID();
}

Texture::~Texture() {}

int Texture::GetActiveColorSpace() const
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    return settings != nullptr && settings->GetColorSpace() == 1 ? m_ColorSpace : 0;
}

void Texture::ApplySettings()
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    // Judged by the GPU size, which a subclass may report differently from the data size. One side
    // that is not a power of two is enough: 60 by 64 counts as NPOT.
    const bool isNPOT = !IsPowerOfTwo(GetGPUWidth()) || !IsPowerOfTwo(GetGPUHeight());
    m_TextureSettings.Apply(*device, GetUnscaledTextureID(), GetDimension(), HasMipMap(), GetActiveColorSpace(),
                            GetDeviceSamplingMode(), isNPOT);
}

void Texture::FillStreamedUploadRequest(void*, int) {}

namespace
{
    // The streamed path is data of the asset: it must stay below the folder it names.
    bool IsSafeStreamPath(const core::string& path)
    {
        // An empty path or one with a leading separator of either kind is refused; the loop then
        // looks for parent steps.
        if (path.empty() || path[0] == '/' || path[0] == '\\')
            return false;
        size_t start = 0;
        // Runs one step past the end so that the last component is checked as well. For "a/../b"
        // the component from 2 to 4 is ".." and the path is refused, while "a/..b" passes because
        // that component is three characters long.
        for (size_t i = 0; i <= path.size(); ++i)
        {
            if (i < path.size() && path[i] != '/' && path[i] != '\\')
                continue;
            if (i - start == 2 && path[start] == '.' && path[start + 1] == '.')
                return false;
            start = i + 1;
        }
        return true;
    }
}

void Texture::QueueStreamedUpload(int kind, int skipLevels)
{
    // No streamed path is the ordinary case of a texture without streamed data, so it returns
    // without a message.
    if (m_StreamData.path.empty())
        return;
    if (!IsSafeStreamPath(m_StreamData.path))
    {
        ErrorStringObject(Format("Texture '%s': streamed data path '%s' is refused", GetName(), m_StreamData.path.c_str()).c_str(),
                          GetInstanceID());
        return;
    }
    AsyncUploadManager* manager = GetAsyncUploadManager();
    if (manager == nullptr)
        return;
    AsyncUploadCommand* command = manager->AcquireCommand();
    command->textureID = m_TexID;
    command->textureName = GetName();
    command->imageWidth = GetDataWidth();
    command->imageHeight = GetDataHeight();
    command->width = GetDataWidth();
    command->height = GetDataHeight();
    command->depth = GetDataDepth();
    command->uploadFlags = (uint32_t)kind;
    command->imageCount = 1;
    command->mipBias = m_TextureSettings.m_MipBias;
    command->flags = PackAsyncUploadFlags(*this);
    command->texture = this;
    command->classArgument = skipLevels;
    // Called after the common fields are filled in, so an override can replace any of them as well
    // as add its own.
    FillStreamedUploadRequest(command, skipLevels);
    // Read before the command is handed over, so that the stored pair names this request even if
    // the command has moved on by the time it is stored. UploadFromStream compares against this
    // value.
    const uint32_t generation = command->GetGeneration();
    manager->QueueCommand(command);
    SetPendingUpload(command, generation);
}

core::string Texture::GetResolvedStreamPath() const
{
    FileSystem* files = GetFileSystem();
    // Without a file system the path is returned as stored.
    return files != nullptr ? files->ToAbsolutePath(m_StreamData.path.c_str()) : m_StreamData.path;
}

bool Texture::UploadFromStream()
{
    // False tells the caller that there is no streamed data here. Past this point the answer is
    // true, even when no upload was queued and only an error is logged.
    if (m_StreamData.path.empty())
        return false;
    RegisterTextureID(m_TexID, this);
    if (m_PendingUpload == nullptr)
    {
        ErrorStringObject("No texture data available. Please mark the texture readable or don't instantiate it.",
                          GetInstanceID());
        return true;
    }
    // Needed before the frame passes got to it: the device uploads it (and what was queued
    // before it) now.
    if (!AsyncUploadManager::IsFinished(static_cast<const AsyncUploadCommand*>(m_PendingUpload), m_PendingUploadValue))
        if (GfxDevice* device = GetUncheckedGraphicsDevice())
            device->SyncAsyncResourceUpload(m_PendingUpload, m_PendingUploadValue, GetAsyncUploadBufferSize());
    return true;
}

void Texture::CheckConsistency()
{
    GLTextureSettings& s = m_TextureSettings;
    // Limits values that were loaded or written directly; the setters store what they are given.
    // Nothing is sent to the device here.
    s.m_FilterMode = s.m_FilterMode < 0 ? 0 : s.m_FilterMode > 2 ? 2 : s.m_FilterMode;
    s.m_WrapMode = s.m_WrapMode < 0 ? 0 : s.m_WrapMode > 1 ? 1 : s.m_WrapMode;
}

void Texture::Reset()
{
    Super::Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

void Texture::SetName(const char* name)
{
    // Compared before the base class stores the new name, since afterwards the two would be equal
    // and the device would miss the rename. With a texture ID present, name must not be null.
    if (m_TexID != 0 && strcmp(name, GetName()) != 0)
        if (GfxDevice* device = GetUncheckedGraphicsDevice())
            device->SetTextureName(m_TexID, name);
    Super::SetName(name);
}

void Texture::CleanupBeforeDestroy()
{
    // The ID is withdrawn from the registry and the global shader properties before the device
    // gets it back, so neither still refers to it once it is free.
    Super::CleanupBeforeDestroy();
    if (m_TexID == 0)
        return;
    UnregisterTextureID(m_TexID);
    if (GlobalShaderState* global = GetGlobalShaderState())
        global->properties.ClearTextureReferences(m_TexID);
    if (GfxDevice* real = GetUncheckedRealGraphicsDevice())
        real->FreeTextureID(m_TexID);
    // Makes a repeated call stop at the check above instead of freeing the ID twice.
    m_TexID = 0;
}

// Each setter compares, stores and applies, without checking the range. The usage mode setter
// applies too, although that value is not among the arguments sent.
#define TEXTURE_SETTER(Name, Type, field)    \
    void Texture::Name(Type value)           \
    {                                        \
        if (field == value)                  \
            return;                          \
        field = value;                       \
        ApplySettings();                     \
    }
TEXTURE_SETTER(SetFilterMode, int, m_TextureSettings.m_FilterMode)
TEXTURE_SETTER(SetAnisoLevel, int, m_TextureSettings.m_Aniso)
TEXTURE_SETTER(SetMipMapBias, float, m_TextureSettings.m_MipBias)
TEXTURE_SETTER(SetWrapMode, int, m_TextureSettings.m_WrapMode)
TEXTURE_SETTER(SetUsageMode, int, m_LightmapFormat)
TEXTURE_SETTER(SetStoredColorSpace, int, m_ColorSpace)
#undef TEXTURE_SETTER

bool Texture::CanReloadFromFile() const
{
    PersistentManager* pm = GetPersistentManager();
    // The cheap tests come first, so the manager is asked only about a persistent object.
    return IsPersistent() && pm != nullptr && pm->IsObjectAvailableOnDisk(GetInstanceID());
}

bool Texture::TryReloadFromFile(const void* cpuData, bool readable)
{
    if (cpuData != nullptr || readable)
        return false;
    // Loading from disk can overwrite the settings, so those in use are kept aside and put back
    // afterwards. If level 4 was set at run time, 4 is what the device gets, whatever the file
    // holds.
    const GLTextureSettings saved = m_TextureSettings;
    if (CanReloadFromFile())
        GetPersistentManager()->ReloadFromDisk(this);
    m_TextureSettings = saved;
    ApplySettings();
    // True means that the texture was eligible, not that data was read: one that cannot be found
    // on disk only has its settings applied again.
    return true;
}

Texture* Texture::FindTextureByID(int32_t textureID)
{
    if (g_TextureIDMap == nullptr)
        return nullptr;
    const TextureIDMap::const_iterator it = g_TextureIDMap->find(textureID);
    return it != g_TextureIDMap->end() ? it->second : nullptr;
}

void Texture::RegisterTextureID(int32_t textureID, Texture* texture)
{
    if (g_TextureIDMap == nullptr)
        g_TextureIDMap = new TextureIDMap();
    // insert leaves an existing entry alone, so registering a second texture under a used ID has
    // no effect until the first is unregistered.
    g_TextureIDMap->insert(TextureIDMap::value_type(textureID, texture));
}

void Texture::UnregisterTextureID(int32_t textureID)
{
    // Removes the entry whichever texture it names; an unknown ID is ignored.
    if (g_TextureIDMap != nullptr)
        g_TextureIDMap->erase(textureID);
}

void Texture::DestroyTextureIDRegistry()
{
    delete g_TextureIDMap;
    // Back to null, so lookups answer null and a later registration starts a new map.
    g_TextureIDMap = nullptr;
}

void Texture::SetMasterTextureLimit(int limit, bool reloadTextures)
{
    if (limit == g_MasterTextureLimit)
        return;
    // Stored before the walk, so that a ReloadToGPU that reads the limit sees the new one.
    g_MasterTextureLimit = limit;
    if (reloadTextures)
        ForEachLoadedTexture(true, [](Texture* texture) {
            // A texture without uploadable data is left on the GPU, because nothing could refill
            // it after an unload.
            if (texture->HasUploadableData())
            {
                texture->UnloadFromGPU(false);
                texture->ReloadToGPU();
            }
        });
    // Runs for every changed limit, even when the caller asked for no texture reload.
    RunReloadHooks(true, true);
}

int Texture::GetMasterTextureLimit() { return g_MasterTextureLimit; }

void Texture::ReloadAll(bool unload, bool reload, bool force)
{
    // Unlike a limit change, this does not ask for uploadable data; each step runs as the caller's
    // flags say.
    ForEachLoadedTexture(true, [&](Texture* texture) {
        if (unload)
            texture->UnloadFromGPU(force);
        if (reload)
            texture->ReloadToGPU();
    });
    RunReloadHooks(unload, reload);
}

void Texture::SetAnisotropicFilteringMode(int mode, bool force)
{
    // force also sets the limits again for an unchanged mode, which matters after SetAnisoLimits
    // has replaced them.
    if (mode == g_AnisoMode && !force)
        return;
    g_AnisoMode = mode;
    if (mode == 2)
        g_UserMinAniso = kForcedAnisoMin, g_UserMaxAniso = kForcedAnisoMax;
    else if (mode == 0)
        g_UserMinAniso = 1, g_UserMaxAniso = 1;
    else
        g_UserMinAniso = 1;
    // Procedural textures are included here, because their sampler settings depend on the limits
    // too and nothing is reloaded.
    ForEachLoadedTexture(false, [](Texture* texture) { texture->ApplySettings(); });
}

int Texture::GetAnisotropicFilteringMode() { return g_AnisoMode; }

void Texture::SetAnisoLimits(int minimum, int maximum)
{
    // Stored before the checks, which only report. Loaded textures are not sent anything; the new
    // limits show at their next ApplySettings.
    g_UserMinAniso = minimum;
    g_UserMaxAniso = maximum;
    if (minimum <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maximum > 16)
        ErrorString("gUserMaxAniso > 16");
}

void Texture::GetAnisoLimits(int& minimum, int& maximum)
{
    minimum = g_UserMinAniso;
    maximum = g_UserMaxAniso;
}

void Texture::SetProceduralReloadHook(ProceduralReloadHook procedural)
{
    g_ProceduralReload = procedural;
}

void Texture::SetSpriteStaleHook(SpriteStaleHook sprites)
{
    g_SpritesStale = sprites;
}
