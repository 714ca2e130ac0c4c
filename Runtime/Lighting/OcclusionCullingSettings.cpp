/*
 * Keeps baked occlusion data and ties it to the renderer scene. OcclusionCullingData passes its
 * stored bytes to the Umbra module and holds only the loaded tome, from which the bytes are copied
 * again on writing. OcclusionCullingSettings refers to that asset and lists static renderers and
 * portals. Loading or destroying the settings, or unloading the tome in use, asks the renderer
 * scene to rebuild.
 */
#include "Runtime/Lighting/OcclusionCullingSettings.h"

#include <string.h>

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Lighting/OcclusionPortal.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/UmbraModule/IUmbra.h"

MORVA_ATTACH_CLASS(OcclusionCullingData, 363);
MORVA_ATTACH_CLASS(OcclusionCullingSettings, 29);

namespace
{
    const char* const kOutOfDateMessage = "Occlusion culling data is out of date. Please rebake";
}

// [SECTION] OcclusionCullingData
OcclusionCullingData::OcclusionCullingData(MemLabelIdentifier label, CreationMode mode)
    : NamedObject(label, mode), m_VisibilityData(nullptr), m_Scenes(kMemRenderer)
{
}

void OcclusionCullingData::CleanupBeforeDestroy()
{
    // Must run before the base clean-up, while the members are still usable.
    UnloadVisibilityData();
    Super::CleanupBeforeDestroy();
}

void OcclusionCullingData::UnloadVisibilityData()
{
    // Makes repeated calls harmless, as both loading and destruction come through here.
    if (m_VisibilityData == nullptr)
        return;
    if (IUmbra* umbra = GetIUmbra())
        umbra->UnloadTome(const_cast<OcclusionTome*>(m_VisibilityData));
    if (RendererScene* scene = GetRendererScenePtr())
        if (scene->GetUmbraTome() == m_VisibilityData)
        {
            scene->ClearOcclusionData();
            scene->RequestRebuild();
        }
    m_VisibilityData = nullptr;
}

void OcclusionCullingData::LoadVisibilityData(const dynamic_array<uint8_t>& bytes)
{
    // The old tome goes first, so empty bytes or a missing module leave the pointer null.
    UnloadVisibilityData();
    IUmbra* umbra = GetIUmbra();
    if (!bytes.empty() && umbra != nullptr)
        m_VisibilityData = umbra->LoadTome(bytes.data(), bytes.size());
}

const OcclusionScene* OcclusionCullingData::FindScene(const GUID& scene) const
{
    // The result points into m_Scenes and is valid only until that array changes.
    for (const OcclusionScene& entry : m_Scenes)
        if (entry.scene == scene)
            return &entry;
    return nullptr;
}

int OcclusionCullingData::GetStaticRendererCount() const
{
    // Sums the scenes' renderer counts: entries of 120 and 80 give 200.
    int count = 0;
    for (const OcclusionScene& entry : m_Scenes)
        count += entry.sizeRenderers;
    return count;
}

template<class TransferFunction>
void OcclusionCullingData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The block lives in the module's loaded data, not as an array of its own.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if constexpr (TransferFunction::IsWriting())
    {
        IUmbra* umbra = GetIUmbra();
        if (m_VisibilityData != nullptr && umbra != nullptr)
        {
            const int32_t size = umbra->GetTomeSize(m_VisibilityData);
            if (size > 0)
            {
                bytes.resize_without_fill((size_t)size);
                // Reads the tome as one contiguous block starting at its pointer, with the length
                // the module reports.
                memcpy(bytes.data(), m_VisibilityData, (size_t)size);
            }
        }
    }
    transfer.Transfer(bytes, "m_PVSData");
    transfer.Align();
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // A converting read may lack the field; the current tome is then kept and not replaced by
        // an empty one.
        if (transfer.DidReadLastField())
            LoadVisibilityData(bytes);
    }
    else if constexpr (TransferFunction::IsReading())
        LoadVisibilityData(bytes);
    transfer.Transfer(m_Scenes, "m_Scenes");
}

MORVA_IMPLEMENT_TRANSFERS(OcclusionCullingData)

// [SECTION] OcclusionCullingSettings
OcclusionCullingSettings::OcclusionCullingSettings(MemLabelIdentifier label, CreationMode mode)
    : LevelGameManager(label, mode), m_StaticRenderers(kMemRenderer), m_Portals(kMemRenderer)
{
}

template<class TransferFunction>
void OcclusionCullingSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_SceneGUID, "m_SceneGUID");
    transfer.Transfer(m_OcclusionCullingData, "m_OcclusionCullingData");
    transfer.Transfer(m_StaticRenderers, "m_StaticRenderers");
    transfer.Transfer(m_Portals, "m_Portals");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Version 1 kept the baked block itself; it cannot be used any more.
        if (transfer.IsStoredVersionAtMost(1))
        {
            dynamic_array<uint8_t> old(kMemTempAlloc);
            transfer.Transfer(old, "m_PVSData");
            // The old block is read only to find out whether there was one. An empty block passes
            // silently, as nothing was baked.
            if (!old.empty())
                ErrorString(kOutOfDateMessage);
        }
    }
}

MORVA_IMPLEMENT_TRANSFERS(OcclusionCullingSettings)

void OcclusionCullingSettings::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    GetRendererScene().RequestRebuild();
}

void OcclusionCullingSettings::CleanupBeforeDestroy()
{
    // Uses the pointer form, unlike AwakeAfterLoad, because the renderer scene may already be gone
    // at destruction.
    if (RendererScene* scene = GetRendererScenePtr())
        scene->RequestRebuild();
    Super::CleanupBeforeDestroy();
}

bool OcclusionCullingSettings::HasContent() const
{
    // A reference whose object cannot be found counts as no content, even if its ID is set.
    return PPtr<Object>::FromInstanceID(m_OcclusionCullingData.GetInstanceID()).Get() != nullptr;
}

OcclusionCullingSettings* GetOcclusionCullingSettingsIfExists()
{
    GameManager* manager = GetGameManagerIfExists(kOcclusionCullingSettingsSlot);
    // The slot's type is checked before the cast, so an empty slot or another manager type gives
    // null.
    return manager != nullptr && manager->Is<OcclusionCullingSettings>() ? static_cast<OcclusionCullingSettings*>(manager)
                                                                          : nullptr;
}

