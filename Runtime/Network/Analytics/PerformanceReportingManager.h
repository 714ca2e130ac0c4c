#pragma once
// [SECTION] PerformanceReportingManager (class 305, game-manager slot 24; nothing stored of
// its own): start-up and scene-load times as analytics events of the service "perf",
// version 1, through the connect client: perf.startupTime.v1 once per run at the first
// scene done, perf.sceneLoadingTime.v1 per scene of the build list. On while the session is
// started and the analytics or the performance settings are enabled; the remote
// configuration's "performance": {"enabled": false} holds both back.
//
// Milestones (seconds since start-up, each notification overwriting its time): graphics
// ready (engineGraphicsInitialized), assemblies loaded (afterAssembliesLoaded), domain ready
// (managedDomainLoaded), first scene loaded and initialised (before and after the first
// scene's awake), scene done (levelWasLoaded).
//
// Main thread.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Network/Cloud/CloudServiceEvent.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

class AwakeFromLoadQueue;
class JsonReadTransfer;
struct SceneLoadTimes;

namespace MorvaEngine
{
namespace Connect
{
    class ConfigHandler;
}

namespace Analytics
{
    extern const char* const kPerformanceServiceName;  // "perf"

    class StartupTimeEvent : public CloudWebService::CloudServiceEvent
    {
    public:
        StartupTimeEvent() : CloudServiceEvent("startupTime", CloudWebService::kDeliverCloseBlock) {}
        void WriteFields(JsonWriteTransfer& writer) override;
        uint64_t gfxDone = 0, assembliesDone = 0, domainDone = 0, firstScene = 0, sceneInit = 0, sceneDone = 0;
    };

    class SceneLoadTimeEvent : public CloudWebService::CloudServiceEvent
    {
    public:
        SceneLoadTimeEvent() : CloudServiceEvent("sceneLoadingTime", CloudWebService::kDeliverWhenBlockCloses) {}
        void WriteFields(JsonWriteTransfer& writer) override;
        core::string sceneName;
        int32_t sceneIndex = 0;
        uint64_t backgroundTime = 0, integrateTime = 0, tsIntegrateTime = 0, totalTime = 0;
    };
}
}

class PerformanceReportingManager : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(PerformanceReportingManager, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 305 };
    enum { kMilestoneCount = 5 };
    enum Milestone { kGraphicsReady = 0, kAssembliesLoaded, kDomainReady, kFirstSceneLoaded, kSceneInitialized };

    PerformanceReportingManager(MemLabelIdentifier label, CreationMode mode);

    void OnSessionStateChanged(int state);
    void MarkMilestone(Milestone milestone, double now);
    // The start-up event at a scene-done notification; false when nothing was sent.
    bool OnSceneDone(double now);
    bool OnSceneLoadTimes(const SceneLoadTimes& times, const char* sceneName);

    bool IsEnabled() const { return m_Enabled; }
    bool IsRemoteEnabled() const { return m_RemoteEnabled; }
    bool IsSubscribed() const { return m_Subscribed; }

protected:
    ~PerformanceReportingManager() override;

private:
    void Enable();
    void Disable();

    static void SessionHook(void* manager, int state, unsigned long long, unsigned long long);
    static void GraphicsHook();
    static void AssembliesHook();
    static void DomainHook();
    static void BeforeAwakeHook(int sceneHandle, AwakeFromLoadQueue& queue, int mode);
    static void AfterAwakeHook(int sceneHandle, AwakeFromLoadQueue& queue, int mode);
    static void SceneDoneHook();
    static void SceneLoadHook(void* manager, const SceneLoadTimes* times, const char* sceneName);
    static void ConfigListener(void* manager, const core::string& name, JsonReadTransfer& reader);

    bool m_Enabled = false;
    bool m_HooksRegistered = false;
    bool m_HoldsClient = false;
    bool m_StartupSent = false;
    double m_Milestones[kMilestoneCount] = {};
    MorvaEngine::Connect::ConfigHandler* m_ConfigHandler = nullptr;
    bool m_Subscribed = false;
    bool m_RemoteEnabled = true;
};

// The manager in slot 24, or null.
PerformanceReportingManager* GetPerformanceReportingManager();
