#pragma once
// [SECTION] OcclusionCullingData (class 363) and OcclusionCullingSettings (class 29).
// The data asset holds one or more scenes' baked visibility data, loaded into the occlusion
// module (IUmbra) from its stored "m_PVSData" block, and the table of which slice of the
// baked object numbering belongs to which scene: all scenes' static renderers first, then
// portal k of the combined portal list as object (renderer total + k).
// The settings are the per-scene level manager (game-manager slot 25): the scene's GUID,
// its data asset and its static renderers and portals in baked order. Loading or dropping
// either asks the renderer scene to rebuild its occlusion set-up.
//
// Stored forms: data: "m_Name", "m_PVSData" (bytes, aligned), "m_Scenes" (OcclusionScene:
// "indexRenderers", "sizeRenderers", "indexPortals", "sizePortals", "scene"); settings
// (version 2): "m_SceneGUID", "m_OcclusionCullingData", "m_StaticRenderers", "m_Portals".
// Main thread.

#include <stdint.h>

#include "Runtime/Core/Managers/GUID.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

class OcclusionPortal;
class Renderer;
struct OcclusionTome;

struct OcclusionScene
{
    int32_t indexRenderers;
    int32_t sizeRenderers;
    int32_t indexPortals;
    int32_t sizePortals;
    GUID scene;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(indexRenderers, "indexRenderers");
        transfer.Transfer(sizeRenderers, "sizeRenderers");
        transfer.Transfer(indexPortals, "indexPortals");
        transfer.Transfer(sizePortals, "sizePortals");
        transfer.Transfer(scene, "scene");
    }
    static const char* GetTypeString() { return "OcclusionScene"; }
};

// [SECTION] OcclusionCullingData
class OcclusionCullingData : public NamedObject
{
    MORVA_OBJECT_CLASS(OcclusionCullingData, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 363 };
    OcclusionCullingData(MemLabelIdentifier label, CreationMode mode);

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int) override {}

    // Frees the loaded data; a renderer scene using it drops it and rebuilds.
    void UnloadVisibilityData();
    const OcclusionTome* GetVisibilityData() const { return m_VisibilityData; }
    // The first scene of that GUID, or null.
    const OcclusionScene* FindScene(const GUID& scene) const;
    // All scenes' static renderers: the first portal's object number.
    int GetStaticRendererCount() const;
    dynamic_array<OcclusionScene>& GetScenes() { return m_Scenes; }
    const dynamic_array<OcclusionScene>& GetScenes() const { return m_Scenes; }

private:
    // Loads a stored block (unloading what was loaded first); empty: no data.
    void LoadVisibilityData(const dynamic_array<uint8_t>& bytes);

    const OcclusionTome* m_VisibilityData;
    dynamic_array<OcclusionScene> m_Scenes;
};

// [SECTION] OcclusionCullingSettings
class OcclusionCullingSettings : public LevelGameManager
{
    MORVA_OBJECT_CLASS(OcclusionCullingSettings, LevelGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 29 };
    OcclusionCullingSettings(MemLabelIdentifier label, CreationMode mode);

    // Both ask the renderer scene to rebuild its occlusion set-up.
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    // Only with a data asset.
    bool HasContent() const override;

    GUID m_SceneGUID;
    PPtr<OcclusionCullingData> m_OcclusionCullingData;
    dynamic_array<PPtr<Renderer>> m_StaticRenderers;
    dynamic_array<PPtr<OcclusionPortal>> m_Portals;

protected:
    ~OcclusionCullingSettings() override {}
};

// Game-manager slot 25; null when none is loaded.
OcclusionCullingSettings* GetOcclusionCullingSettingsIfExists();
