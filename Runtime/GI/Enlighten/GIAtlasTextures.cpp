// The realtime lightmap atlases: one record per atlas with three textures the kit writes
// into through texel pointers, their upload, release and hand-over to the lightmap settings.
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Utilities/HashStrings.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GITextures.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
    // Indices into the arrays of GIAtlasTextures. The kit writes the first two; the third is
    // copied from loaded data while the directionality output is prepared.
    enum : int { kAtlasIrradiance = 0, kAtlasDirectionality = 1, kAtlasRGBX = 2 };

    const EnlightenSceneMapping* Mapping()
    {
        const LightmapSettings* settings = GetLightmapSettingsPtr();
        return settings ? &settings->GetEnlightenSceneMapping() : nullptr;
    }

    // The system's placement; false when the mapping has no system or atlas for it.
    bool FindPlacement(const gikit::Guid& guid, const EnlightenSystemInformation*& system, const EnlightenSystemAtlasInformation*& atlas)
    {
        // The kit GUID of a system holds the same two words as its hash, so converting it back
        // gives the mapping key without a table. Both out pointers are null or set on return, and
        // they point into the scene mapping.
        const EnlightenSceneMapping* mapping = Mapping();
        system = mapping ? mapping->FindSystem(HashFromGuid(guid)) : nullptr;
        atlas = system ? mapping->GetAtlasOfSystem(system) : nullptr;
        return system && atlas;
    }

    // The sums are 64-bit so that a large offset plus a size cannot wrap round and pass. In an
    // atlas of 128, offset 96 with width 32 ends at 128 and fits; width 33 does not. A zero size
    // fits.
    bool FitsAtlas(const EnlightenSystemInformation& system, const EnlightenSystemAtlasInformation& atlas, int32_t width, int32_t height)
    {
        return system.atlasOffsetX >= 0 && system.atlasOffsetY >= 0 && width >= 0 && height >= 0 &&
               int64_t(system.atlasOffsetX) + width <= atlas.atlasSize && int64_t(system.atlasOffsetY) + height <= atlas.atlasSize;
    }

    int BytesPerPixel(Texture2D& texture)
    {
        // The format of the pixel data comes first, because that is the memory the callers
        // address. The texture's own format is the fallback, and a format of 0 or less counts as
        // RGBA32.
        const SharedTextureData* data = texture.GetPixelData();
        const int format = data ? int(data->GetFormat()) : texture.GetTextureFormat();
        return GetBytesFromTextureFormat(TextureFormat(format > 0 ? format : kTexFormatRGBA32));
    }

    void ReportMisfit(const Hash128& hash)
    {
        ErrorString(Format("GI system %s does not fit its lightmap atlas; its output is not written.", Hash128ToString(&hash).c_str()).c_str());
    }
}

Texture2D* GIAtlasTextures::Resolve(int i) const
{
    // Slot value 0 means no texture. The record keeps instance IDs and not pointers, so callers
    // look the texture up at each use and must accept null.
    if (i < 0 || i >= kTextureCount || textures[i] == 0)
        return nullptr;
    return PPtr<Texture2D>::FromInstanceID(textures[i]).Get();
}

// [SECTION] AtlasedSystem
AtlasedSystem::~AtlasedSystem()
{
    // PrepareAtlasTexture counts one use per call, and a system with outputs 0 and 1 prepared has
    // made two calls, so both go back here. The record is not freed at this point: that is left to
    // ReleaseUnusedAtlasTextures.
    if (m_Atlas)
        m_Atlas->useCount.fetch_sub(2);
}

void AtlasedSystem::Destroy(AtlasedSystem* system)
{
    if (!system)
        return;
    // The memory goes back through the kit's aligned allocator, so the destructor is called by
    // hand; a plain delete would hand the block to the wrong heap.
    system->~AtlasedSystem();
    gikit::FreeAligned(system);
}

void AtlasedSystem::UpdateGpuTextures()
{
    gikit::SolutionSpace* space = GetSolutionSpace(0);
    if (!space || !space->HasNewOutput())
        return;
    // The output is written even when no atlas is attached; only the flags below depend on the
    // atlas.
    space->WriteOutput();
    if (!m_Atlas)
        return;
    // Only flags change here; the upload itself waits for UploadChangedTextures. The third texture
    // is left out because the kit does not write it. An output the solution space lacks is marked
    // as having no content.
    for (int t = 0; t < 2; ++t)
    {
        m_Atlas->needsUpload[t] = 1;
        m_Atlas->hasContent[t] = space->HasOutput(t) ? 1 : 0;
    }
}

// [SECTION] Preparing outputs
uint8_t* EnlightenRuntimeManager::PrepareAtlasTexture(const gikit::Guid& systemGuid, AtlasedSystem& system, int index)
{
    const int t = index == 1 ? kAtlasDirectionality : kAtlasIrradiance;
    const EnlightenSystemInformation* info = nullptr;
    const EnlightenSystemAtlasInformation* atlas = nullptr;
    // A system the mapping no longer places loses its atlas, which makes AreOutputsReady skip the
    // atlas check for it.
    if (!FindPlacement(systemGuid, info, atlas))
    {
        system.SetAtlas(nullptr);
        return nullptr;
    }
    // Systems placed in the same atlas share one record, found by the atlas hash. A new record
    // starts with a use count of 1, which stands for this call; later calls add 1. Two systems
    // with two outputs each reach 4, and destroying one system brings the count to 2.
    GIAtlasTextures* record;
    auto it = m_AtlasTextures.find(atlas->atlasHash);
    if (it == m_AtlasTextures.end())
    {
        record = MORVA_NEW(GIAtlasTextures, kMemGI)();
        m_AtlasTextures[atlas->atlasHash] = record;
    }
    else
    {
        record = it->second;
        record->useCount.fetch_add(1);
    }
    // Reached for a new record and also when a stored ID no longer resolves. If the build fails
    // the ID is 0, and the call returns null further down.
    if (!record->Resolve(t))
    {
        Texture2D* texture = BuildSystemTexture(atlas->atlasSize, atlas->atlasSize, t == 0 ? kGITextureIrradiance : kGITextureDirectionality);
        record->textures[t] = texture ? texture->GetInstanceID() : 0;
        record->needsUpload[t] = 1;
        record->hasContent[t] = 0;
    }
    const Hash128 hash = info->radiositySystemHash;
    auto data = m_DataStore.m_SystemData.find(info->radiositySystemHash);
    // The RGBX texels are static loaded data, so they are copied on the directionality call only
    // and not a second time for irradiance.
    if (t == kAtlasDirectionality)
    {
        Texture2D* rgbx = record->Resolve(kAtlasRGBX);
        if (!rgbx)
        {
            rgbx = BuildSystemTexture(atlas->atlasSize, atlas->atlasSize, kGITextureDirectionality);
            record->textures[kAtlasRGBX] = rgbx ? rgbx->GetInstanceID() : 0;
        }
        const gikit::RGBXTexture* source = data != m_DataStore.m_SystemData.end() ? data->second.rgbxTexture : nullptr;
        ImageView image;
        if (rgbx && source && source->GetTexels() && rgbx->GetWritableImage(image, 0, 0))
        {
            if (FitsAtlas(*info, *atlas, source->GetWidth(), source->GetHeight()))
            {
                const int bpp = BytesPerPixel(*rgbx);
                const size_t pitch = size_t(atlas->atlasSize) * size_t(bpp);
                uint8_t* base = static_cast<uint8_t*>(rgbx->GetPixelData()->GetImageData(0));
                // Copied row by row because the source is packed to its own width while the target
                // rows are a whole atlas wide. With an atlas of 256, 4 bytes per pixel and offset
                // (64, 32), the first row lands at 32 * 1024 + 64 * 4 = 33024.
                for (int32_t y = 0; y < source->GetHeight(); ++y)
                    memcpy(base + size_t(info->atlasOffsetY + y) * pitch + size_t(info->atlasOffsetX) * size_t(bpp),
                           source->GetTexels() + size_t(y) * size_t(source->GetWidth()), size_t(source->GetWidth()) * 4);
            }
            else
                ReportMisfit(hash);
            // Set after a misfit as well: UpdateGpuTextures never marks this texture, so
            // AreOutputsReady would otherwise keep waiting for it.
            record->needsUpload[kAtlasRGBX] = 1;
            record->hasContent[kAtlasRGBX] = 1;
        }
    }
    // Attached before the checks that can still return null, because the use is already counted
    // and the system's destructor gives it back through this pointer.
    system.SetAtlas(record);
    Texture2D* texture = record->Resolve(t);
    if (!texture || !texture->GetPixelData())
        return nullptr;
    int32_t width = 0, height = 0;
    const gikit::RadSystemCore* core = data != m_DataStore.m_SystemData.end() ? data->second.systemCore : nullptr;
    // The size comes from the loaded system core, not from the mapping. A rectangle that leaves
    // the atlas gets no pointer, since writing its rows would run into neighbouring systems or
    // past the image.
    if (!gikit::GetTextureSize(core, 0, width, height) || !FitsAtlas(*info, *atlas, width, height))
    {
        ReportMisfit(hash);
        return nullptr;
    }
    const int bpp = BytesPerPixel(*texture);
    const size_t pitch = size_t(atlas->atlasSize) * size_t(bpp);
    // Address of the system's first texel inside the shared image. With an atlas of 512, 4 bytes
    // per pixel and offset (16, 8) it is 8 * 2048 + 16 * 4 = 16448 bytes in.
    return static_cast<uint8_t*>(texture->GetPixelData()->GetImageData(0)) + size_t(info->atlasOffsetY) * pitch +
           size_t(info->atlasOffsetX) * size_t(bpp);
}

int32_t EnlightenRuntimeManager::GetAtlasRowPitch(const gikit::Guid& systemGuid, int index) const
{
    const EnlightenSystemInformation* info = nullptr;
    const EnlightenSystemAtlasInformation* atlas = nullptr;
    if (!FindPlacement(systemGuid, info, atlas))
        return 0;
    // The bytes from one row to the next are those of the whole atlas, not of the system: 512
    // texels of 4 bytes give 2048. This must agree with the pitch PrepareAtlasTexture takes from
    // the texture's format, or rows would land in the wrong place.
    return atlas->atlasSize * GetBytesFromTextureFormat(TextureFormat(GetGIOutputFormat(index)));
}

Texture2D* EnlightenRuntimeManager::GetSystemOutputTexture(const Hash128& systemHash, int index)
{
    // Goes from hash to kit GUID to system to atlas record, with null at the first missing step.
    // The result is the whole atlas texture, shared with the other systems in it.
    gikit::Guid guid;
    if (!GetRegisteredGuid(systemHash, guid))
        return nullptr;
    auto it = m_SystemsByGuid.find(guid);
    if (it == m_SystemsByGuid.end() || !it->second->GetAtlas())
        return nullptr;
    return it->second->GetAtlas()->Resolve(index);
}

// [SECTION] Readiness, upload and release
bool EnlightenRuntimeManager::AreOutputsReady() const
{
    for (const auto& entry : m_SystemsByGuid)
    {
        const AtlasedSystem* system = entry.second;
        const gikit::SolutionSpace* space = system->GetSolutionSpace(system->GetCurrentSolutionSpaceIndex());
        if (space && !gikit::IsOutputReady(space))
            return false;
        const GIAtlasTextures* atlas = system->GetAtlas();
        if (!atlas)
            continue;
        for (int t = 0; t < GIAtlasTextures::kTextureCount; ++t)
        {
            // In the non-directional mode the directionality output may stay without content, so
            // waiting for it could block readiness for good.
            if (t == kAtlasDirectionality && m_LightmapsModeInUse == kLightmapsModeNonDirectional)
                continue;
            // A texture counts as ready once it has content and its upload is done; a slot without
            // a texture does not hold anything back.
            if (atlas->Resolve(t) && (atlas->needsUpload[t] || !atlas->hasContent[t]))
                return false;
        }
    }
    return true;
}

bool EnlightenRuntimeManager::UploadChangedTextures()
{
    bool any = false;
    for (auto& entry : m_AtlasTextures)
    {
        GIAtlasTextures& record = *entry.second;
        for (int t = 0; t < GIAtlasTextures::kTextureCount; ++t)
        {
            if (!record.needsUpload[t])
                continue;
            // Cleared before the texture is looked up, so a texture that is gone is not tried
            // again on the next call. It still counts towards the result.
            record.needsUpload[t] = 0;
            any = true;
            if (Texture2D* texture = record.Resolve(t))
                texture->UpdateImageDataKeepMipmaps();
        }
    }
    return any;
}

void EnlightenRuntimeManager::ReleaseUnusedAtlasTextures()
{
    for (auto it = m_AtlasTextures.begin(); it != m_AtlasTextures.end();)
    {
        GIAtlasTextures* record = it->second;
        // Both counts must be 0, since systems keep a raw pointer to the record.
        if (record->useCount.load() == 0 && record->secondCount.load() == 0)
        {
            ReleaseAtlasTextures(*record);
            MORVA_DELETE(record, kMemGI);
            it = m_AtlasTextures.erase(it);
        }
        else
            ++it;
    }
}

void EnlightenRuntimeManager::ReleaseAtlasTextures(GIAtlasTextures& record)
{
    // Only the first count is tested here. Callers decide on the second one before they free the
    // record.
    if (record.useCount.load() > 0)
    {
        ErrorString("Attempting to release atlas texture that is in use. Cannot release texture.");
        return;
    }
    for (int t = 0; t < GIAtlasTextures::kTextureCount; ++t)
    {
        if (Texture2D* texture = record.Resolve(t))
            DestroyObjectImmediate(texture);
        // With the IDs at 0, a record that outlives its textures resolves to null, and
        // PrepareAtlasTexture builds new ones for it.
        record.textures[t] = 0;
    }
}

void EnlightenRuntimeManager::ReleaseAllAtlasTextures()
{
    // A record a system still points to stays until ReleaseUnusedAtlasTextures finds it unused.
    for (auto it = m_AtlasTextures.begin(); it != m_AtlasTextures.end();)
    {
        GIAtlasTextures* record = it->second;
        ReleaseAtlasTextures(*record);
        if (record->useCount.load() == 0 && record->secondCount.load() == 0)
        {
            MORVA_DELETE(record, kMemGI);
            it = m_AtlasTextures.erase(it);
        }
        else
            ++it;
    }
}

void EnlightenRuntimeManager::UpdateLightmapOutputs()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (!settings)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const int32_t black = GetBuiltinBlackTextureID();
    dynamic_array<LightmapTextureIDs> ids;
    // One entry per atlas in mapping order, so the position in the list is the atlas index. An
    // atlas without output is still added, with black textures, to keep later indices in place.
    for (const EnlightenSystemAtlasInformation& atlas : mapping.GetSystemAtlases())
    {
        LightmapTextureIDs entry = {black, black, black};
        // The first system can stand for the atlas because its systems share one record.
        if (atlas.firstSystemId >= 0 && atlas.firstSystemId < mapping.GetSystemCount())
        {
            const EnlightenSystemInformation& first = mapping.GetSystems()[size_t(atlas.firstSystemId)];
            Texture2D* textures[3];
            for (int t = 0; t < 3; ++t)
                textures[t] = GetSystemOutputTexture(first.radiositySystemHash, t);
            if (!textures[0])
                WarningString(Format("GI output for inputsystem: %s (%s) is missing.", Hash128ToString(&first.inputSystemHash).c_str(),
                                     Hash128ToString(&first.radiositySystemHash).c_str()).c_str());
            // The draws bind device texture IDs, as the black stand-in is.
            if (textures[0])
                entry.color = textures[0]->GetTextureID();
            if (textures[1])
                entry.direction = textures[1]->GetTextureID();
            // The third texture travels in the shadow mask slot of the lightmap entry.
            if (textures[2])
                entry.shadowMask = textures[2]->GetTextureID();
        }
        ids.push_back(entry);
    }
    settings->SetRealtimeLightmapTextureIDs(ids.data(), int(ids.size()));
}
