/*
 * Runs realtime GI frame by frame: it creates one manager, hooks it into the player loop and,
 * through that slot, feeds materials, environment, lights and settings to the kit's update manager
 * before asking it to solve. Finished output then goes to the textures, and listeners hear of
 * changed light probes. Changes of output format, lightmaps mode or worker thread count are not
 * patched in; they rebuild the update manager while the loaded data is kept and registered again.
 * Teardown has a fixed order: registrations first, then the update manager, then the buffers.
 */
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/GIDebugDisplay.h"
#include "Runtime/GI/Enlighten/GIEnvironmentHashes.h"
#include "Runtime/GI/Enlighten/GIKitHooks.h"
#include "Runtime/GI/Enlighten/GIMetaPassSeam.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Scenes/MorvaScene.h"
#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Textures/TextureFormat.h"

// [SECTION] Output format
namespace
{
    // These hold RGBA32 until the graphics capabilities are known and SelectGIOutputFormat runs. A
    // changed entry 0 is noticed by UpdateManagerNeedsRecreation on a later Update.
    int32_t s_GIOutputFormats[3] = {kGIOutputFormatRGBA32, kGIOutputFormatRGBA32, kGIOutputFormatRGBA32};
    EnlightenRuntimeManager* s_RuntimeManager = nullptr;

    // The solve type by lightmaps mode.
    const int32_t kSolveTypeByLightmapsMode[] = {0, 1, 2};
    constexpr size_t kEnvironmentValueBytes = 16;  // four floats

    const GISettings* SceneGISettings()
    {
        const LightmapSettings* settings = GetLightmapSettingsPtr();
        return settings ? &settings->GetGISettings() : nullptr;
    }

    bool RealtimeLightmapsEnabled()
    {
        const GISettings* settings = SceneGISettings();
        return settings && settings->m_EnableRealtimeLightmaps;
    }

    int32_t SceneLightmapsMode()
    {
        const LightmapSettings* settings = GetLightmapSettingsPtr();
        return settings ? settings->GetLightmapsMode() : kLightmapsModeNonDirectional;
    }

    void CleanupRealtimeGIHook() { CleanupRealtimeGI(nullptr); }

    // The GI unit's start: no registrar clean-up, the shut-down callbacks run it.
    InitializeAndCleanupRegistrar s_RealtimeGIRegistrar(InitializeRealtimeGI, nullptr, 0);
}

void SelectGIOutputFormat()
{
    s_GIOutputFormats[0] = GetGraphicsCaps().supportsTextureFormat[kTexFormatRGB9e5Float] ? kGIOutputFormatRGB9e5 : kGIOutputFormatRGBA32;
    s_GIOutputFormats[1] = kGIOutputFormatRGBA32;
    s_GIOutputFormats[2] = kGIOutputFormatRGBA32;
}

bool IsGIOutputRGB9e5() { return s_GIOutputFormats[0] == kGIOutputFormatRGB9e5; }

int32_t GetGIOutputFormat(int index) { return index >= 0 && index < 3 ? s_GIOutputFormats[index] : kGIOutputFormatRGBA32; }

EnlightenRuntimeManager* GetEnlightenRuntimeManager() { return s_RuntimeManager; }

// [SECTION] Module start
void RealtimeGIUpdate()
{
    if (s_RuntimeManager)
        s_RuntimeManager->Update();
}

void InitializeRealtimeGI(void*)
{
    if (s_RuntimeManager)
        return;
    InstallGIKitHooks();
    s_RuntimeManager = MORVA_NEW(EnlightenRuntimeManager, kMemGI)();
    SetIEnlighten(s_RuntimeManager);
    // Registered once: the clean-up stays listed, since taking itself off the list while the
    // shut-down walks it would skip the module after it.
    if (!GetGlobalCallbacks().cleanupModules.IsRegistered(CleanupRealtimeGIHook))
        GetGlobalCallbacks().cleanupModules.Register(CleanupRealtimeGIHook);
    GetPlayerLoopSlots().slots[kPlayerLoopRealtimeGISlot] = RealtimeGIUpdate;
    GetEngineCallbacks().graphicsCapsComputed.Register(SelectGIOutputFormat);
    Camera::SetPostRenderStepHook(DrawGIDebugDisplayAfterCamera);
}

void CleanupRealtimeGI(void*)
{
    // Runs from the registrar and the shut-down callbacks: the second call finds nothing.
    if (GetIEnlighten() == s_RuntimeManager)
        SetIEnlighten(nullptr);
    if (s_RuntimeManager)
    {
        MORVA_DELETE(s_RuntimeManager, kMemGI);
        s_RuntimeManager = nullptr;
        gikit::SetAllocator(nullptr);
    }
    // The slot and the camera hook are cleared only if they still hold our function, so one that
    // something else has put there stays.
    if (GetPlayerLoopSlots().slots[kPlayerLoopRealtimeGISlot] == RealtimeGIUpdate)
        GetPlayerLoopSlots().slots[kPlayerLoopRealtimeGISlot] = nullptr;
    GetEngineCallbacks().graphicsCapsComputed.Unregister(SelectGIOutputFormat);
    if (Camera::GetPostRenderStepHook() == DrawGIDebugDisplayAfterCamera)
        Camera::SetPostRenderStepHook(nullptr);
}

// [SECTION] Construction and destruction
EnlightenRuntimeManager::EnlightenRuntimeManager() : m_ProcessorCount(GetProcessorCount()) {}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    // The probes may hold a pointer into m_ProbeOutput, which dies with this object. It is taken
    // back only if it is ours.
    if (LightProbes* probes = GetSceneLightProbes())
        if (probes->GetRealtimeCoefficients() == reinterpret_cast<const SphericalHarmonicsL2*>(m_ProbeOutput.data()))
            probes->SetRealtimeCoefficients(nullptr, 0);
    Clear();
    DestroyUpdateManager();
    ReleaseEnvironmentBuffer();
    if (m_LightFalloffTable)
    {
        m_LightFalloffTable->~LightFalloffTable();
        MORVA_FREE(kMemGI, m_LightFalloffTable);
    }
}

void EnlightenRuntimeManager::ReleaseEnvironmentBuffer()
{
    if (m_EnvironmentValues)
        MORVA_FREE(kMemGI, m_EnvironmentValues);
    m_EnvironmentValues = nullptr;
    m_EnvironmentValuesSize = 0;
}

void EnlightenRuntimeManager::DestroyUpdateManager()
{
    if (!m_UpdateManager)
        return;
    // Queued commands run first, then the worker stops, and only then is the manager released. The
    // systems' destructors hand back their atlas uses, so the unused textures are collected last.
    m_UpdateManager->FlushCommands();
    m_UpdateManager->ShutdownWorker();
    m_UpdateManager->Release();
    m_UpdateManager = nullptr;
    ReleaseUnusedAtlasTextures();
}

void EnlightenRuntimeManager::FlushUpdateManager()
{
    if (m_UpdateManager)
        m_UpdateManager->FlushCommands();
}

Hash128 EnlightenRuntimeManager::GetGuidHash(const gikit::Guid& guid) const
{
    auto it = m_GuidToHash.find(guid);
    return it != m_GuidToHash.end() ? it->second : Hash128();
}

const std::pair<gikit::BaseProbeSet*, int32_t>* EnlightenRuntimeManager::FindProbeSetEntry(const gikit::Guid& guid) const
{
    auto it = m_ProbeSetsByGuid.find(guid);
    // The pointer leads into the map, so it must not be kept across a change of the registered
    // probe sets.
    return it != m_ProbeSetsByGuid.end() ? &it->second : nullptr;
}

// [SECTION] IEnlighten
bool EnlightenRuntimeManager::QueueRendererMaterialUpdate(int32_t rendererInstanceID)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (!settings)
        return false;
    const Hash128 system = settings->GetEnlightenSceneMapping().GetRendererSystemHash(rendererInstanceID);
    if (system == Hash128())
        return false;
    // The GUID is derived from the hash, with no look at the registered systems: true means
    // queued, not that the kit holds the system.
    m_PendingMaterialUpdates.Insert(GuidFromHash(system));
    return true;
}

void EnlightenRuntimeManager::LoadSceneGI(int sceneHandle)
{
    MorvaScene* scene = GetSceneManager().FindSceneByHandle(sceneHandle);
    if (!scene)
        return;
    core::string path;
    // Index -1 marks a scene that is not in the build list and is found by its own path. Any other
    // index is checked against the list, so -2 or one past the end loads nothing.
    if (scene->GetBuildIndex() == -1)
        path = scene->GetPath();
    else
    {
        const BuildSettings* build = GetBuildSettingsPtr();
        const int index = scene->GetBuildIndex();
        if (!build || index < 0 || size_t(index) >= build->scenes.size())
            return;
        path = build->scenes[size_t(index)];
    }
    UpdateSceneGI(BuildSceneGIFolder(path));
}

// "Levels/Cave.scene" becomes "Levels/GI/Cave": the folder of the scene, then GI, then the scene's
// file name without its extension.
core::string BuildSceneGIFolder(const core::string& scenePath)
{
    return AppendPathName(AppendPathName(DeleteLastPathNameComponent(scenePath), "GI"),
                          DeletePathNameExtension(GetLastPathNameComponent(scenePath)));
}

int EnlightenRuntimeManager::GetRealtimeLightmapFormat() const { return GetGIOutputFormat(0); }

void EnlightenRuntimeManager::QueueAllMaterialUpdates()
{
    for (const auto& entry : m_SystemsByGuid)
        m_PendingMaterialUpdates.Insert(entry.first);
}

// [SECTION] The frame
void EnlightenRuntimeManager::Update()
{
    if (!RealtimeLightmapsEnabled() || !m_UpdateManager)
        return;
    if (UpdateManagerNeedsRecreation())
        RecreateUpdateManager();
    // While the kit is busy the frame is skipped and the pending sets wait for a later one.
    // Synchronous mode goes on, because it flushes the commands itself.
    if (!m_UpdateManager->CanStartUpdate() && !m_SynchronousMode)
        return;

    ProcessMaterialUpdates();
    UpdateEnvironment();
    UpdateLights();
    ApplyGISettings(false);

    if (!m_PendingAlbedoUpdates.empty())
    {
        // A GUID that fails is logged and dropped with the rest, as the set is cleared after one
        // pass. The counter goes up once for the batch, not once for each system.
        for (const gikit::Guid& guid : m_PendingAlbedoUpdates)
            if (!IssueAlbedoUpdate(guid))
                ErrorString("Failed to issue albedo update.");
        ++m_AlbedoUpdateCount;
        m_PendingAlbedoUpdates.Clear();
    }

    if (!m_SynchronousMode)
    {
        m_UpdateManager->Update();
        ++m_UpdateCount;
    }
    else
    {
        m_UpdateManager->FlushCommands();
        // Each system is given one outstanding update, and the loop below runs until no counter is
        // above zero. With two systems at 1, a step that finishes only one of them leads to
        // another step. Flushing in each round lets the commands take effect before the counters
        // are read.
        for (auto& entry : m_SystemsByGuid)
            entry.second->SetUpdateCounter(1);
        auto anyPending = [this] {
            for (auto& entry : m_SystemsByGuid)
                if (entry.second->GetUpdateCounter() > 0)
                    return true;
            return false;
        };
        do
        {
            m_UpdateManager->Update();
            ++m_UpdateCount;
            m_UpdateManager->FlushCommands();
        }
        while (!m_SystemsByGuid.empty() && anyPending());
        // The last step's output is written by one more update's write phase.
        m_UpdateManager->Update();
        ++m_UpdateCount;
        m_UpdateManager->FlushCommands();
    }

    bool texturesChanged = false;
    bool probesChanged = false;
    // With texture updates off, the stored versions stay behind, so a probe change made meanwhile
    // is reported once they are on again.
    if (m_ApplyTextureUpdates)
    {
        if (UploadChangedTextures())
        {
            texturesChanged = true;
            ++m_TextureUpdateCount;
        }
        // The pair holds the probe set and the output version last seen. The loop does not stop at
        // the first change, since each stored version has to catch up; otherwise a second set at
        // version 4 against a stored 3 would be reported again next frame.
        for (auto& entry : m_ProbeSetsByGuid)
        {
            const int32_t version = entry.second.first->GetOutputVersion();
            if (version != entry.second.second)
                probesChanged = true;
            entry.second.second = version;
        }
    }
    ReleaseUnusedAtlasTextures();
    // No GI-change listener module is published in this engine.
    (void)texturesChanged;
    if (probesChanged)
        GetEngineCallbacks().lightProbesUpdated.Invoke();
}

bool EnlightenRuntimeManager::UpdateManagerNeedsRecreation() const
{
    // Compares with the values RecreateUpdateManager recorded, so a change in any of the three
    // leads to a rebuild.
    return m_WorkerThreadCount != CalculateWorkerThreadCount(m_ProcessorCount) || m_OutputFormat != GetGIOutputFormat(0) ||
           m_LightmapsModeInUse != SceneLightmapsMode();
}

void EnlightenRuntimeManager::RecreateUpdateManager()
{
    // The data stays loaded here, since SyncAll at the end registers the same systems and probe
    // sets with the new manager.
    UnregisterAll(false);
    // The old systems go with the manager and their atlases with them, so the new systems
    // get textures in the format the new manager writes.
    DestroyUpdateManager();
    // The new manager knows no lights and no environment, so the record of what was sent is
    // emptied and the next Update sends what the scene has.
    m_Lights.Clear();
    m_EnvironmentHash = Hash128();

    gikit::UpdateManagerProperties properties;
    properties.m_WorkerProperties = m_WorkerProperties;
    properties.m_IrradianceOutputFormat = GetGIOutputFormat(0) == kGIOutputFormatRGB9e5 ? gikit::kIrradianceOutputRGB9E5 : gikit::kIrradianceOutputRGBM;
    properties.m_OutputFormatByteOrder = 1;
    const int32_t mode = SceneLightmapsMode();
    properties.m_SolveType = mode >= 0 && mode < 3 ? kSolveTypeByLightmapsMode[mode] : 0;
    properties.m_SolveTypeParameter = 4;
    properties.m_WorkerThreadAffinity = -1;
    m_OutputFormat = GetGIOutputFormat(0);
    m_LightmapsModeInUse = mode;
    m_WorkerThreadCount = CalculateWorkerThreadCount(m_ProcessorCount);
    properties.m_ThreadGroup = CreateThreadGroup(m_WorkerThreadCount);
    m_UpdateManager = HLRTManager::Create(properties);
    if (!m_UpdateManager)
    {
        if (properties.m_ThreadGroup)
            properties.m_ThreadGroup->Release();
        return;
    }
    // Forced, because the stored properties may already equal the scene's settings while this
    // manager has not been given them through SetWorkerProperties.
    ApplyGISettings(true);
    ProbeSetIndexMap indexMap;
    if (LightProbes* probes = GetSceneLightProbes())
        BuildProbeSetIndexMap(probes->GetData(), indexMap);
    SyncAll(indexMap);
}

void EnlightenRuntimeManager::ApplyGISettings(bool force)
{
    float bounce = 1.0f, indirect = 1.0f, coherence = 1.0f;
    if (const GISettings* settings = SceneGISettings())
    {
        bounce = settings->m_BounceScale;
        indirect = settings->m_IndirectOutputScale;
        coherence = settings->m_TemporalCoherenceThreshold;
    }
    gikit::UpdateManagerWorkerProperties& p = m_WorkerProperties;
    // Nothing is sent if the three settings match, the reapply flag is not set and m_State is
    // already 2, the value this function leaves behind. The reapply flag works once, as it is
    // cleared below.
    if (!force && p.m_BounceScale == bounce && p.m_IndirectOutputScale == indirect && p.m_TemporalCoherenceThreshold == coherence &&
        (p.m_Flags & gikit::kWorkerPropertiesReapply) == 0 && p.m_State == 2)
        return;
    p.m_IndirectOutputScale = indirect;
    p.m_BounceScale = bounce;
    p.m_TemporalCoherenceThreshold = coherence;
    p.m_ProbeThreshold = 0.2f;
    p.m_Flags = uint16_t(p.m_Flags & ~gikit::kWorkerPropertiesReapply);
    p.m_State = 2;
    if (!m_UpdateManager)
        return;
    m_UpdateManager->SetWorkerProperties(p);
    m_UpdateManager->SetUpdateCounter(-1);
}

void EnlightenRuntimeManager::UpdateEnvironment()
{
    const GISettings* settings = SceneGISettings();
    // The default hash stands for no environment, either for lack of settings or because they need
    // no realtime GI.
    const Hash128 hash = settings && settings->NeedsRealtimeGI() ? ComputeEnvironmentHash() : Hash128();
    if (hash == m_EnvironmentHash || !m_UpdateManager)
        return;
    if (hash == Hash128())
        m_UpdateManager->ClearEnvironment(m_EnvironmentGuid);
    else
    {
        // Six square faces with four floats a texel: a resolution of 8 gives 8 * 8 * 6 * 16 = 6144
        // bytes.
        const size_t size = size_t(m_EnvironmentResolution) * size_t(m_EnvironmentResolution) * 6 * kEnvironmentValueBytes;
        if (size != m_EnvironmentValuesSize)
        {
            ReleaseEnvironmentBuffer();
            m_EnvironmentValues = static_cast<float*>(MORVA_MALLOC_ALIGNED(kMemGI, size, 16));
            m_EnvironmentValuesSize = m_EnvironmentValues ? size : 0;
        }
        if (m_EnvironmentValues && CallCaptureEnvironment(m_EnvironmentResolution, m_EnvironmentValues))
            m_UpdateManager->UpdateEnvironment(m_EnvironmentGuid, m_EnvironmentResolution, m_EnvironmentValues);
        else
            m_UpdateManager->ClearEnvironment(m_EnvironmentGuid);
    }
    m_UpdateManager->RefreshEnvironment();
    // Stored after a failed capture too, so the same environment is not captured again each frame.
    m_EnvironmentHash = hash;
}

void EnlightenRuntimeManager::Clear()
{
    dynamic_array<Hash128> unregistered;
    // UnregisterAll reaches registered systems only, so data without a system in the kit is
    // collected here first. Unloading inside this loop would erase from the map being walked.
    for (const auto& entry : m_DataStore.m_SystemData)
        if (!HasRegisteredSystem(entry.first))
            unregistered.push_back(entry.first);
    for (const Hash128& hash : unregistered)
        UnloadSystemData(hash);
    UnregisterAll(true);
    if (m_UpdateManager)
    {
        // One more update and a flush let the removals run through before the atlas textures go,
        // as systems write into those textures.
        m_UpdateManager->Update();
        m_UpdateManager->FlushCommands();
    }
    m_PendingMaterialUpdates.Clear();
    m_PendingAlbedoUpdates.Clear();
    ReleaseAllAtlasTextures();
    m_Lights.Clear();
    m_EnvironmentHash = Hash128();
}
