#pragma once
// [SECTION] LightmapSettings: a scene's baked lighting data.
// Level game manager, class ID 157, slot 27 of the game-manager table (GetLightmapSettings):
// the scene's lightmaps (colour, direction and shadow-mask texture each), the lightmap
// mode, the light probe set, the GI settings, the shadow-mask mode and the GI scene
// mapping (EnlightenSceneMapping.h). Render jobs read a reference-counted copy of what
// rendering needs (SharedLightmapSettingsData); the manager copies it before any change
// while a job holds it (MakeSharedDataUnique), so a job never sees its data change.
//
// Renderers keep a baked and a realtime lightmap index (16 bits each); 0xFFFE and 0xFFFF
// are markers and never shifted, so a list holds at most 65533 lightmaps. Additive scene
// loads append their lightmaps and shift the new renderers' indices; unloading a scene
// removes its lightmaps and shifts the renderers of later scenes back; an active-scene
// change moves the merged data to the new scene's manager (the scene hooks, installed with
// the class).
//
// Serialized (version 9): m_EnlightenSceneMapping, m_LightProbes, m_Lightmaps (LightmapData,
// version 2), m_LightmapsMode, alignment, m_GISettings (version 2), m_ShadowMaskMode. Older
// data is converted (see the Transfer). Main thread; the shared data is read by jobs.
//
// Index: [SECTION] Records, Shared data, LightmapSettings.

#include <stdint.h>

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Renderers/EnlightenSceneMapping.h"

class AwakeFromLoadQueue;
class MorvaScene;
class LightProbes;
class Texture2D;
struct LightProbeData;

// [SECTION] Records
struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_DirLightmap;
    PPtr<Texture2D> m_ShadowMask;

    static const char* GetTypeString() { return "LightmapData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct GISettings
{
    float m_BounceScale = 1.0f;
    float m_IndirectOutputScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    float m_TemporalCoherenceThreshold = 1.0f;
    uint32_t m_EnvironmentLightingMode = 0;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    // Realtime lightmaps on, and the environment lit by them (mode 0) or no baked lightmaps.
    bool NeedsRealtimeGI() const
    {
        return m_EnableRealtimeLightmaps && (m_EnvironmentLightingMode == 0 || !m_EnableBakedLightmaps);
    }

    static const char* GetTypeString() { return "GISettings"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The lightmap modes.
enum LightmapsMode : int32_t
{
    kLightmapsModeNonDirectional = 0,
    kLightmapsModeDirectional = 1,
};

// Three texture IDs per lightmap: colour, direction, shadow mask.
struct LightmapTextureIDs
{
    int32_t color;
    int32_t direction;
    int32_t shadowMask;
};

// What an unload asks of the renderers' indices: LightmapIndexShift (EnlightenSceneMapping.h).

// [SECTION] Shared data: what render jobs read of the lightmaps.
class SharedLightmapSettingsData : public ThreadSharedObject
{
public:
    SharedLightmapSettingsData();
    // The mode, the flag and both arrays copied; one reference.
    explicit SharedLightmapSettingsData(const SharedLightmapSettingsData& other);

    int32_t lightmapsMode;  // LightmapsMode
    bool hasShadowMasks;    // some lightmap has a shadow-mask texture
    dynamic_array<LightmapTextureIDs> bakedLightmapIDs;
    dynamic_array<LightmapTextureIDs> realtimeLightmapIDs;  // the realtime GI runtime's

    // The baked lightmap of an index; null for no lightmap (a marker, or an index at or
    // beyond the list: a renderer whose scene's append was refused).
    const LightmapTextureIDs* GetBakedLightmap(int index) const
    {
        return index >= 0 && (size_t)index < bakedLightmapIDs.size() ? &bakedLightmapIDs[(size_t)index] : nullptr;
    }
    const LightmapTextureIDs* GetRealtimeLightmap(int index) const
    {
        return index >= 0 && (size_t)index < realtimeLightmapIDs.size() ? &realtimeLightmapIDs[(size_t)index] : nullptr;
    }
};

// [SECTION] LightmapSettings
class LightmapSettings : public LevelGameManager
{
    MORVA_OBJECT_CLASS(LightmapSettings, LevelGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum
    {
        kClassID = 157,
        kMaxLightmaps = 65533,          // below the two marker indices
        kLightmapIndexStatic = 0xFFFE,  // markers, never shifted
        kLightmapIndexNone = 0xFFFF,
    };

    LightmapSettings(MemLabelIdentifier label, CreationMode mode);

    // The scene hooks (scene loaded after its objects woke, unloaded, active scene changed)
    // on the engine callbacks, and their removal.
    static void InitializeClass();
    static void CleanupClass();

    // Shadow-mask mode 2 and the default GI settings.
    void Reset() override;
    // RebuildSharedData.
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override {}

    // [SECTION] Shared data
    // The current shared data (made with the defaults when missing).
    SharedLightmapSettingsData& GetSharedData();
    // The same with one more reference, which the caller releases.
    SharedLightmapSettingsData* AcquireSharedData();
    // A copy replaces the shared data while anyone else holds it.
    void MakeSharedDataUnique();
    // The baked texture IDs from the lightmaps; an unresolved reference gives the ID of
    // the built-in black texture "MorvaBlack".
    void RebuildSharedData();
    // count entries of three texture IDs (the realtime GI runtime's lightmaps).
    void SetRealtimeLightmapTextureIDs(const LightmapTextureIDs* entries, int count);
    int GetLightmapsMode() const { return m_SharedData != nullptr ? m_SharedData->lightmapsMode : kLightmapsModeDirectional; }
    void SetLightmapsMode(int mode);

    // [SECTION] Lightmaps
    const dynamic_array<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    // Replaces the list (the scene's own, one range for scene 0 when not empty) and rebuilds.
    void SetLightmaps(const dynamic_array<LightmapData>& lightmaps);
    const dynamic_array<LightmapSceneRange>& GetLightmapRanges() const { return m_LightmapRanges; }
    // Appends a loaded scene's lightmaps with their range; refused with an error when the
    // list would hold more than 65533.
    bool AppendLightmaps(int sceneHandle, const dynamic_array<LightmapData>& lightmaps);
    // Removes the scene's lightmaps; the shift the later scenes' renderers need.
    LightmapIndexShift RemoveLightmaps(int sceneHandle);
    // The decode values of the first lightmap's encoding (encoding 0 without one).
    Vector4f GetLightmapDecodeValues() const;
    Vector4f GetRealtimeLightmapDecodeValues() const;

    // [SECTION] Settings
    const GISettings& GetGISettings() const { return m_GISettings; }
    GISettings& GetGISettingsForEditing() { return m_GISettings; }
    int GetShadowMaskMode() const { return m_ShadowMaskMode; }
    void SetShadowMaskMode(int mode) { m_ShadowMaskMode = mode; }
    EnlightenSceneMapping& GetEnlightenSceneMapping() { return m_EnlightenSceneMapping; }
    const EnlightenSceneMapping& GetEnlightenSceneMapping() const { return m_EnlightenSceneMapping; }

    // [SECTION] Light probes (through the lighting area)
    InstanceID GetLightProbesID() const { return m_LightProbes.GetInstanceID(); }
    void SetLightProbesID(InstanceID probes) { m_LightProbes.SetInstanceID(probes); }
    // The resolved probe set; null when none.
    Object* GetLightProbes() const;
    // Its probe data as the lighting area answers it; null without probes.
    const LightProbeData* GetLightProbeData() const;
    bool HasLightProbes() const;
    bool HasLightProbeTetrahedra() const;

    // [SECTION] Scene changes (the scene hooks call these)
    // mode 1 and 5 (additive) merge the scene's manager into the current one; any other
    // mode gives the scene's lists their single ranges.
    void OnSceneLoaded(int sceneHandle, const AwakeFromLoadQueue& loaded, int loadMode);
    void OnSceneUnloaded(int sceneHandle);
    // This manager takes over previous's lightmaps, probes, ranges and mapping.
    void TakeOverFrom(LightmapSettings& previous);

protected:
    ~LightmapSettings() override;

private:
    void MergeLoadedScene(int sceneHandle, const AwakeFromLoadQueue& loaded);
    static void OnSceneAwake(int sceneHandle, AwakeFromLoadQueue& loaded, int loadMode);
    static void OnSceneUnload(int sceneHandle);
    static void OnActiveSceneChange(MorvaScene* previous, MorvaScene* next);

    SharedLightmapSettingsData* m_SharedData;
    PPtr<LightProbes> m_LightProbes;
    dynamic_array<LightmapData> m_Lightmaps;
    dynamic_array<LightmapSceneRange> m_LightmapRanges;
    GISettings m_GISettings;
    EnlightenSceneMapping m_EnlightenSceneMapping;
    int32_t m_ShadowMaskMode;
};

// The manager in slot 27; GetLightmapSettingsPtr answers null when none is loaded.
LightmapSettings& GetLightmapSettings();
LightmapSettings* GetLightmapSettingsPtr();
