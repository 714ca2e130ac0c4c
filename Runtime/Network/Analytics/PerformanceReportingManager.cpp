/*
 * Times the player's start-up and its scene loads and queues them as two analytics events on the
 * connect client. Static hooks registered in the constructor stamp milestones into an array, and
 * the scene-done hook turns that array into the start-up event. Scene-load times arrive through a
 * second callback list, joined only while the session runs, and become one event per accepted
 * load. A configuration listener, held for the same span, updates the flag that both senders test
 * before queueing.
 */
#include "Runtime/Network/Analytics/PerformanceReportingManager.h"

#include "Runtime/Core/Managers/TimeSinceStartup.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Network/Connect/MorvaConnectClient.h"
#include "Runtime/Network/Connect/MorvaConnectService.h"
#include "Runtime/Network/Connect/MorvaConnectSettings.h"
#include "Runtime/Objects/Scenes/LoadSceneOperation.h"
#include "Runtime/Objects/Serialize/JsonReadTransfer.h"
#include "Runtime/Network/Connect/JsonMember.h"
#include "Runtime/Objects/Serialize/JsonWriteTransfer.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(PerformanceReportingManager, 305);

namespace MorvaEngine
{
namespace Analytics
{
    const char* const kPerformanceServiceName = "perf";

    namespace
    {
        const char* const kPerformanceMember = "performance";
        const int32_t kPerformanceVersion = 1;
        const double kMicrosecondsPerSecond = 1000000.0;
        const float kMicrosecondsPerMillisecond = 1000.0f;

        // Zero stands for a milestone that was never stamped, so its field is left out instead of
        // being reported as a time of 0.
        void PutIfSet(JsonWriteTransfer& writer, uint64_t value, const char* name)
        {
            if (value != 0)
                Connect::PutJsonMember(writer, value, name);
        }

        // Adapter for the JSON reader: Transfer writes through the pointer, so the value lands
        // directly in the manager's flag and needs no copying back. The bool pointed to must
        // outlive the read.
        struct PerformanceMember
        {
            bool* enabled;
            static const char* GetTypeString() { return "ConfigValue"; }
            static constexpr bool kMightContainPPtr = false;
            template<class TransferFunction>
            void Transfer(TransferFunction& transfer)
            {
                transfer.Transfer(*enabled, "enabled");
            }
        };
    }

    void StartupTimeEvent::WriteFields(JsonWriteTransfer& writer)
    {
        CloudServiceEvent::WriteFields(writer);
        PutIfSet(writer, gfxDone, "gfx_done");
        PutIfSet(writer, assembliesDone, "assemblies_done");
        PutIfSet(writer, domainDone, "domain_done");
        PutIfSet(writer, firstScene, "first_scene");
        PutIfSet(writer, sceneInit, "scene_init");
        PutIfSet(writer, sceneDone, "scene_done");
    }

    // Unlike the start-up event, zeros are written here: scene index 0 is a valid build index and
    // a phase may take no measurable time.
    void SceneLoadTimeEvent::WriteFields(JsonWriteTransfer& writer)
    {
        CloudServiceEvent::WriteFields(writer);
        Connect::PutJsonMember(writer, sceneName, "scene_name");
        Connect::PutJsonMember(writer, sceneIndex, "scene_index");
        Connect::PutJsonMember(writer, backgroundTime, "background_time");
        Connect::PutJsonMember(writer, integrateTime, "integrate_time");
        Connect::PutJsonMember(writer, tsIntegrateTime, "ts_integrate_time");
        Connect::PutJsonMember(writer, totalTime, "total_time");
    }
}
}

using namespace MorvaEngine::Analytics;
using namespace MorvaEngine::Connect;

// The slot is looked up on each call and its type checked before the static cast. The hooks that
// carry no user data depend on this, and they skip their work on null.
PerformanceReportingManager* GetPerformanceReportingManager()
{
    GameManager* manager = GetGameManagerIfExists(kPerformanceReportingManagerSlot);
    return manager != nullptr && manager->Is<PerformanceReportingManager>() ? static_cast<PerformanceReportingManager*>(manager)
                                                                            : nullptr;
}

// The hooks go in at construction, not at session start, so milestones reached before the session
// starts are still recorded. SessionHook carries this as user data; the others find the manager
// through its slot.
PerformanceReportingManager::PerformanceReportingManager(MemLabelIdentifier label, CreationMode mode)
    : GlobalGameManager(label, mode)
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.playerSessionStateChanged.Register(nullptr, &SessionHook, this);
    callbacks.engineGraphicsInitialized.Register(&GraphicsHook);
    callbacks.afterAssembliesLoaded.Register(&AssembliesHook);
    callbacks.managedDomainLoaded.Register(&DomainHook);
    callbacks.beforeSceneAwake.Register(&BeforeAwakeHook);
    callbacks.afterSceneAwake.Register(&AfterAwakeHook);
    callbacks.levelWasLoaded.Register(&SceneDoneHook);
    m_HooksRegistered = true;
    GetConnectClient().ChangeEnableCount(true);
    m_HoldsClient = true;
}

// Each hook registered by the constructor is removed here, SessionHook with the same function and
// user data pair, so no callback reaches a destroyed manager. Disable then drops the scene-load
// and configuration registrations, which also carry this.
PerformanceReportingManager::~PerformanceReportingManager()
{
    if (m_HooksRegistered)
    {
        EngineCallbacks& callbacks = GetEngineCallbacks();
        callbacks.playerSessionStateChanged.Unregister(&SessionHook, this);
        callbacks.engineGraphicsInitialized.Unregister(&GraphicsHook);
        callbacks.afterAssembliesLoaded.Unregister(&AssembliesHook);
        callbacks.managedDomainLoaded.Unregister(&DomainHook);
        callbacks.beforeSceneAwake.Unregister(&BeforeAwakeHook);
        callbacks.afterSceneAwake.Unregister(&AfterAwakeHook);
        callbacks.levelWasLoaded.Unregister(&SceneDoneHook);
        m_HooksRegistered = false;
    }
    Disable();
}

template<class TransferFunction>
void PerformanceReportingManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(PerformanceReportingManager)

void PerformanceReportingManager::SessionHook(void* manager, int state, unsigned long long, unsigned long long)
{
    static_cast<PerformanceReportingManager*>(manager)->OnSessionStateChanged(state);
}

// States other than started and stopped are ignored. Either of the two settings is enough to
// switch reporting on; without a settings object it stays off.
void PerformanceReportingManager::OnSessionStateChanged(int state)
{
    if (state == kSessionStopped)
    {
        Disable();
        return;
    }
    if (state != kSessionStarted)
        return;
    MorvaConnectSettings* settings = GetMorvaConnectSettings();
    if (settings != nullptr &&
        (settings->GetAnalyticsSettings().m_Enabled || settings->GetPerformanceReportingSettings().m_Enabled))
        Enable();
}

void PerformanceReportingManager::Enable()
{
    // A repeated session start returns here, so SceneLoadHook is registered once for each enabled
    // span.
    if (m_Enabled)
        return;
    m_Enabled = true;
    GetSceneLoadTimeCallbacks().Register(nullptr, &SceneLoadHook, this);
    if (m_ConfigHandler != nullptr)
        return;
    m_ConfigHandler = &GetConnectClient().GetConfigHandler();
    // This reference keeps the handler alive until Disable has unregistered the listener and calls
    // Release.
    m_ConfigHandler->AddRef();
    if (!m_Subscribed)
    {
        m_ConfigHandler->GetListeners(kPerformanceMember).Register(nullptr, &ConfigListener, this);
        m_Subscribed = true;
    }
}

// Undoes Enable and does nothing when already off, so both a session stop and the destructor may
// call it. m_StartupSent, the milestones and m_RemoteEnabled keep their values: a second session
// in the same run sends no second start-up event.
void PerformanceReportingManager::Disable()
{
    if (!m_Enabled)
        return;
    GetSceneLoadTimeCallbacks().Unregister(&SceneLoadHook, this);
    if (m_ConfigHandler != nullptr)
    {
        // The listener is removed while the reference is still held; after Release the handler may
        // no longer exist. Clearing the pointer lets the next Enable fetch and subscribe again.
        if (m_Subscribed)
            m_ConfigHandler->GetListeners(kPerformanceMember).Unregister(&ConfigListener, this);
        m_Subscribed = false;
        m_ConfigHandler->Release();
        m_ConfigHandler = nullptr;
    }
    m_Enabled = false;
}

void PerformanceReportingManager::ConfigListener(void* manager, const core::string&, JsonReadTransfer& reader)
{
    // An absent or non-object member leaves the flag as the last document set it, or true if none
    // has.
    const JsonValue* member = reader.FindChild(kPerformanceMember);
    if (member == nullptr || !member->IsObject())
        return;
    PerformanceMember performance{&static_cast<PerformanceReportingManager*>(manager)->m_RemoteEnabled};
    reader.Transfer(performance, kPerformanceMember);
}

void PerformanceReportingManager::MarkMilestone(Milestone milestone, double now)
{
    m_Milestones[milestone] = now;
}

bool PerformanceReportingManager::OnSceneDone(double now)
{
    // While reporting is off or held back remotely, m_StartupSent stays clear, so a later
    // scene-done notification can still send the event, with that later time as its scene_done.
    if (!m_Enabled || m_StartupSent || !m_RemoteEnabled)
        return false;
    // Set before queueing, so the event is attempted once even if QueueEvent returns false.
    m_StartupSent = true;
    StartupTimeEvent event;
    // Seconds become whole microseconds, the fraction cut off: a milestone at 1.25 s is sent as
    // 1250000. A milestone never stamped stays 0 and is dropped by WriteFields.
    event.gfxDone = (uint64_t)(m_Milestones[kGraphicsReady] * kMicrosecondsPerSecond);
    event.assembliesDone = (uint64_t)(m_Milestones[kAssembliesLoaded] * kMicrosecondsPerSecond);
    event.domainDone = (uint64_t)(m_Milestones[kDomainReady] * kMicrosecondsPerSecond);
    event.firstScene = (uint64_t)(m_Milestones[kFirstSceneLoaded] * kMicrosecondsPerSecond);
    event.sceneInit = (uint64_t)(m_Milestones[kSceneInitialized] * kMicrosecondsPerSecond);
    event.sceneDone = (uint64_t)(now * kMicrosecondsPerSecond);
    return GetConnectClient().QueueEvent(event, kPerformanceServiceName, kPerformanceVersion, 0);
}

// A negative build index marks a scene that gets no event. m_Enabled is not tested because
// SceneLoadHook is registered only between Enable and Disable.
bool PerformanceReportingManager::OnSceneLoadTimes(const SceneLoadTimes& times, const char* sceneName)
{
    if (!m_RemoteEnabled || !m_HoldsClient || times.buildIndex < 0)
        return false;
    SceneLoadTimeEvent event;
    event.sceneName = sceneName != nullptr ? sceneName : "";
    event.sceneIndex = times.buildIndex;
    // The times come in milliseconds.
    event.backgroundTime = (uint64_t)(times.performMs * kMicrosecondsPerMillisecond);
    // 12.5 ms, for example, becomes 12500 microseconds, the same unit as the start-up event.
    event.integrateTime = (uint64_t)(times.integrateMs * kMicrosecondsPerMillisecond);
    event.tsIntegrateTime = (uint64_t)(times.incrementalIntegrateMs * kMicrosecondsPerMillisecond);
    event.totalTime = (uint64_t)(times.totalMs * kMicrosecondsPerMillisecond);
    return GetConnectClient().QueueEvent(event, kPerformanceServiceName, kPerformanceVersion, 0);
}

// [SECTION] Hooks
void PerformanceReportingManager::GraphicsHook()
{
    if (PerformanceReportingManager* manager = GetPerformanceReportingManager())
        manager->MarkMilestone(kGraphicsReady, GetTimeSinceStartup());
}

void PerformanceReportingManager::AssembliesHook()
{
    if (PerformanceReportingManager* manager = GetPerformanceReportingManager())
        manager->MarkMilestone(kAssembliesLoaded, GetTimeSinceStartup());
}

void PerformanceReportingManager::DomainHook()
{
    if (PerformanceReportingManager* manager = GetPerformanceReportingManager())
        manager->MarkMilestone(kDomainReady, GetTimeSinceStartup());
}

void PerformanceReportingManager::BeforeAwakeHook(int, AwakeFromLoadQueue&, int mode)
{
    PerformanceReportingManager* manager = GetPerformanceReportingManager();
    // Only the first scene's load mode counts; without this test, later loads would overwrite the
    // start-up times.
    if (manager != nullptr && mode == MorvaConnectService::kFirstSceneLoadMode)
        manager->MarkMilestone(kFirstSceneLoaded, GetTimeSinceStartup());
}

void PerformanceReportingManager::AfterAwakeHook(int, AwakeFromLoadQueue&, int mode)
{
    PerformanceReportingManager* manager = GetPerformanceReportingManager();
    if (manager != nullptr && mode == MorvaConnectService::kFirstSceneLoadMode)
        manager->MarkMilestone(kSceneInitialized, GetTimeSinceStartup());
}

// Runs at each levelWasLoaded notification; OnSceneDone does the filtering down to one event.
void PerformanceReportingManager::SceneDoneHook()
{
    if (PerformanceReportingManager* manager = GetPerformanceReportingManager())
        manager->OnSceneDone(GetTimeSinceStartup());
}

void PerformanceReportingManager::SceneLoadHook(void* manager, const SceneLoadTimes* times, const char* sceneName)
{
    if (times != nullptr)
        static_cast<PerformanceReportingManager*>(manager)->OnSceneLoadTimes(*times, sceneName);
}
