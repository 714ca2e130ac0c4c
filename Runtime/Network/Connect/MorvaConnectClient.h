#pragma once
// [SECTION] The connect client: the engine's one client of the online analytics service. It
// follows the player session (MorvaConnectService), reads the stored configuration "config",
// fetches the remote one (POST of {"common": header}), applies it, and sends the connect
// events and those of other modules through the analytics service handler. Events wait in a
// pending queue until the client is ready.
//
// States: 0 none, 1 started, 2 configuring, 3 ready, 4 paused, 5 stopped. A session start goes
// 0 -> 1 -> 2 -> 3; a pause 4; a resume in the same session with a configuration applied goes
// straight back to 3, otherwise through 2. Session stop shuts the client down to 5.
//
// Without the settings manager, without a configuration host (ConnectConfig.h) or in an
// automated run outside the settings' test mode the client stays in state 0 and keeps the
// events it is given.
//
// Threads: the handler's file reads arrive on its worker, which parses; every state change,
// the apply and ready steps and all handler calls run on the main thread (posted through the
// background worker). The pending queue has its own lock.

#include <stdint.h>

#include <atomic>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Network/Cloud/CloudServiceHandler.h"
#include "Runtime/Network/Connect/ConnectConfig.h"
#include "Runtime/Network/Connect/ConnectEvents.h"
#include "Runtime/Network/Connect/MorvaAdsManager.h"
#include "Runtime/Network/Connect/PersistentValues.h"

namespace MorvaEngine
{
namespace Connect
{
    enum ConnectClientState : int32_t
    {
        kClientNone = 0,
        kClientStarted = 1,
        kClientConfiguring = 2,
        kClientReady = 3,
        kClientPaused = 4,
        kClientStopped = 5,
    };

    enum : int32_t { kConnectPlayerLoopSlot = 8 };
    enum : uint32_t { kDefaultAppRunningInterval = 3600 };
    enum : int32_t { kQueueImmediately = 1 };

    extern const char* const kConfigFileName;  // "config"

    class BaseMorvaConnectClient : public CloudWebService::ICloudServiceHandlerListener
    {
    public:
        BaseMorvaConnectClient();
        ~BaseMorvaConnectClient() override;
        BaseMorvaConnectClient(const BaseMorvaConnectClient&) = delete;
        BaseMorvaConnectClient& operator=(const BaseMorvaConnectClient&) = delete;

        void OnFileDownloaded(const core::string& fileName, const core::string& entityTag, bool changed, int status) override;
        void OnFileRead(const CloudWebService::CloudFileReadRequest& request, const core::string& content, bool success) override;

        virtual bool QueueEventRecord(CloudWebService::CloudEventRecord* record, int32_t flags);
        virtual bool QueueEvent(CloudWebService::CloudServiceEvent& event, int32_t flags);
        // The same with the caller's service name and version.
        bool QueueEvent(CloudWebService::CloudServiceEvent& event, const char* serviceName, int32_t version, int32_t flags);
        virtual CloudWebService::CloudServiceHandler* GetServiceHandler() { return nullptr; }

        // The session service's announcement.
        void OnSessionStateChanged(int32_t state, uint64_t sessionId);
        // The player loop's "connect" phase.
        void UpdateAppRunning();
        // Stops the client (state 5) and lets the handler go.
        void Shutdown();

        int32_t GetState() const { return m_State.load(); }
        const CommonHeader& GetHeader() const { return m_Header; }
        const core::string& GetServiceName() const { return m_ServiceName; }
        int32_t GetEventProtocolVersion() const { return m_EventProtocolVersion; }
        ConfigHandler& GetConfigHandler() { return *m_ConfigHandler; }
        size_t GetPendingCount();
        uint32_t GetAppRunningInterval() const { return m_AppRunningInterval; }
        void SetAppRunningEnabled(bool enabled) { m_AppRunningEnabled = enabled; }
        bool IsConfigurationApplied() const { return m_ConfigurationApplied.load(); }
        // A copy of the applied "connect" member.
        ConnectConfig GetConnectConfig();

    protected:
        virtual void Start();
        virtual void RequestConfiguration();
        virtual void BecomeReady();
        virtual void SendAppRunningAndSave();
        virtual void Pause();
        virtual void Stop();
        virtual void SendAppRunning() {}
        virtual void RequestAdvertisingIdentifier() {}

        bool Initialize();
        // Runs the transition the table gives; false when it was refused or one is under way.
        bool Transition(int32_t requested);
        void LoadPersistentValues();
        void SavePersistentValues();
        void FetchRemoteConfiguration();
        void ApplyConfiguration();
        DeviceLightFacts CurrentDeviceFacts() const;

        static void ConnectListener(void* client, const core::string& name, JsonReadTransfer& reader);
        static void ApplyOnMainThread(void* client);
        static void FetchOnMainThread(void* client);

        std::atomic<int32_t> m_State{kClientNone};
        int32_t m_BaseProtocolValue = 0;
        int32_t m_EventProtocolVersion = 1;
        core::string m_ServiceName;
        core::string m_AppId;
        core::string m_CloudProjectId;
        core::string m_LocalProjectId;
        uint64_t m_FocusDuration = 0, m_PlayDuration = 0, m_UserDuration = 0;
        uint32_t m_AppRunningLast = 0;
        uint32_t m_AppRunningIndex = 0;
        uint32_t m_AppRunningInterval = kDefaultAppRunningInterval;
        bool m_AppRunningEnabled = false;
        bool m_SessionChanged = false;
        bool m_FileStorageAvailable = false;
        std::atomic<bool> m_ConfigurationApplied{false};
        std::atomic<bool> m_CachedConfigurationRead{false};
        bool m_EnabledByConfiguration = true;
        std::atomic<bool> m_TransitionInProgress{false};
        core::string m_ConfigUrlOverride, m_EventsUrlOverride, m_NewEventsUrlOverride;
        CloudWebService::DispatcherConfig m_DispatcherConfig;
        CloudWebService::CloudServiceHandler* m_Handler = nullptr;
        Mutex m_PendingLock;
        DeviceLightFacts m_DeviceCache;
        bool m_DeviceCacheValid = false;
        CommonHeader m_Header;
        ConfigHandler* m_ConfigHandler;
        Mutex m_ConfigLock;  // the "connect" member is read on the handler's worker
        ConnectConfig m_Config;
        int32_t m_InitMode = 0;
        BasePersistentValues* m_PersistentValues = nullptr;
        dynamic_array<CloudWebService::CloudEventRecord*> m_Pending;
    };

    class MorvaConnectClient : public BaseMorvaConnectClient, public IAdsIdListener
    {
    public:
        MorvaConnectClient();
        ~MorvaConnectClient() override;

        using BaseMorvaConnectClient::QueueEvent;
        bool QueueEvent(CloudWebService::CloudServiceEvent& event, int32_t flags) override;
        CloudWebService::CloudServiceHandler* GetServiceHandler() override;
        void OnAdsIdReceived(const core::string& advertisingId, bool trackingEnabled, const core::string& error) override;

        // The analytics and performance modules hold the client open while they are enabled.
        void ChangeEnableCount(bool up);
        int32_t GetEnableCount() const { return m_EnableCount.load(); }
        RemoteSettingsStore& GetRemoteSettings() { return m_RemoteSettings; }
        PersistentValues& GetPersistentValues() { return m_Values; }

    protected:
        void Start() override;
        void SendAppRunning() override;
        void RequestAdvertisingIdentifier() override;

    private:
        static void SessionHook(int state, unsigned long long sessionId, unsigned long long elapsed);
        static void PrefsListener(void* client, const core::string& name, JsonReadTransfer& reader);
        static void AppRunningHook();

        PersistentValues m_Values;
        RemoteSettingsStore m_RemoteSettings;
        bool m_HooksRegistered = false;
        std::atomic<int32_t> m_EnableCount{1};
    };

    // The one client, made on first use; IfExists gives null before that.
    MorvaConnectClient& GetConnectClient();
    MorvaConnectClient* GetConnectClientIfExists();
    // Destroys the client (the engine's clean-up pass; tests between cases).
    void DestroyConnectClient();
}
}
