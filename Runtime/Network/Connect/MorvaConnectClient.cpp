/*
 * Runs the analytics client as a state machine driven by player session changes. A started session
 * leads from Start to RequestConfiguration: the stored config file is read, a download requested,
 * the file read again and ApplyConfiguration called on the main thread, which asks for the ready
 * state. BecomeReady then opens the event session and queues the start, install, update and device
 * events that are due, followed by those held in m_Pending. Pause and Stop flush the handler and
 * halt it. m_ConfigLock guards m_Config, and m_PendingLock the held records.
 */
#include "Runtime/Network/Connect/MorvaConnectClient.h"

#include <stdio.h>

#include "Platform/Host/HostDeviceFacts.h"
#include "Runtime/Core/Jobs/BackgroundWorker.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Managers/GUID.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Network/Cloud/CloudClock.h"
#include "Runtime/Network/Cloud/CloudWebServicesManager.h"
#include "Runtime/Network/Connect/AnalyticsUserId.h"
#include "Runtime/Network/Connect/ConnectPreferences.h"
#include "Runtime/Network/Connect/MorvaConnectService.h"
#include "Runtime/Network/Connect/MorvaConnectSettings.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"

namespace MorvaEngine
{
namespace Connect
{
    using namespace CloudWebService;

    const char* const kConfigFileName = "config";

    namespace
    {
        const char* const kConnectMember = "connect";
        const char* const kPrefsMember = "prefs";
        const char* const kConfigEtagKey = "config_etag";

        MorvaConnectClient* s_Client = nullptr;

        void CleanupClient(void*)
        {
            DestroyConnectClient();
        }
        // The client is created on first use, so only the cleanup half of the registration has
        // work to do.
        void NoInitialize(void*) {}
        InitializeAndCleanupRegistrar s_ClientRegistrar(&NoInitialize, &CleanupClient);

        core::string PersistentDataPath()
        {
            return CloudServiceHandler::GetPersistentFolder();
        }
    }

    // [SECTION] The client object
    MorvaConnectClient& GetConnectClient()
    {
        // Creating the client also registers its session, settings and player loop hooks, so the
        // first call here is what makes it react to sessions at all.
        if (s_Client == nullptr)
            s_Client = MORVA_NEW(MorvaConnectClient, kMemCloudService)();
        return *s_Client;
    }

    MorvaConnectClient* GetConnectClientIfExists()
    {
        return s_Client;
    }

    void DestroyConnectClient()
    {
        MorvaConnectClient* client = s_Client;
        // Cleared before the delete, so the static hooks and posted callbacks, which test
        // s_Client, find no client while the destructor runs.
        s_Client = nullptr;
        MORVA_DELETE(client, kMemCloudService);
    }

    BaseMorvaConnectClient::BaseMorvaConnectClient()
        : m_ServiceName(kConnectServiceName, kMemCloudService), m_AppId(kMemCloudService), m_CloudProjectId(kMemCloudService),
          m_LocalProjectId(kMemCloudService), m_ConfigUrlOverride(kMemCloudService), m_EventsUrlOverride(kMemCloudService),
          m_NewEventsUrlOverride(kMemCloudService), m_ConfigHandler(ConfigHandler::Create()), m_Pending(kMemCloudService)
    {
    }

    BaseMorvaConnectClient::~BaseMorvaConnectClient()
    {
        Shutdown();
        // Events that never reached a handler still carry the client's reference and give it back
        // here. m_ConfigHandler is released last because Shutdown uses it.
        for (CloudEventRecord* record : m_Pending)
            record->Release();
        m_Pending.clear();
        m_ConfigHandler->Release();
    }

    void BaseMorvaConnectClient::Shutdown()
    {
        if (m_State.load() == kClientNone || m_Handler == nullptr || m_TransitionInProgress.load())
            return;
        // The transition comes first because Stop still queues and flushes through m_Handler.
        // After it, the registration, the listener and the reference taken in Start are undone. A
        // second Shutdown finds m_Handler null and does nothing.
        Transition(kClientStopped);
        m_ConfigHandler->GetListeners(kConnectMember).Unregister(&ConnectListener, this);
        m_Handler->SetListener(nullptr);
        m_Handler->Release();
        m_Handler = nullptr;
    }

    size_t BaseMorvaConnectClient::GetPendingCount()
    {
        Mutex::AutoLock lock(m_PendingLock);
        return m_Pending.size();
    }

    ConnectConfig BaseMorvaConnectClient::GetConnectConfig()
    {
        Mutex::AutoLock lock(m_ConfigLock);
        return m_Config;
    }

    // [SECTION] Transitions
    bool BaseMorvaConnectClient::Transition(int32_t requested)
    {
        bool expected = false;
        // Only one transition runs at a time: a call from inside a step, or from another thread
        // meanwhile, returns false and is not kept for later.
        if (!m_TransitionInProgress.compare_exchange_strong(expected, true))
            return false;
        const int32_t current = m_State.load();
        // Asking for ready is a request to move on: started gives configuring, configuring gives
        // ready or paused as the configuration says, and paused gives ready only if a
        // configuration was applied and the session is the same. A pair not named below keeps the
        // requested state, such as ready to paused or configuring to stopped; -1 means that no
        // step runs.
        int32_t target = requested;
        if (requested == current)
            target = -1;
        else if (current == kClientNone || current == kClientStopped)
            target = requested == kClientStarted ? kClientStarted : -1;
        else if (current == kClientStarted)
        {
            if (requested == kClientPaused)
                target = -1;
            else if (requested == kClientReady)
                target = kClientConfiguring;
        }
        else if (current == kClientConfiguring && requested == kClientReady)
            target = m_EnabledByConfiguration ? kClientReady : kClientPaused;
        else if (current == kClientPaused && requested == kClientReady)
            target = m_ConfigurationApplied.load() && !m_SessionChanged ? kClientReady : kClientConfiguring;

        switch (target)
        {
            case kClientStarted: Start(); break;
            case kClientConfiguring: RequestConfiguration(); break;
            case kClientReady: BecomeReady(); break;
            case kClientPaused: Pause(); break;
            case kClientStopped: Stop(); break;
            default: break;
        }
        m_TransitionInProgress.store(false);
        // True means that a step ran, not that the requested state was reached: a started client
        // asked for ready returns true in configuring.
        return target >= 0;
    }

    bool BaseMorvaConnectClient::Initialize()
    {
        MorvaConnectSettings* settings = GetMorvaConnectSettings();
        if (settings == nullptr)
            return false;
        // Test mode takes those service addresses from the settings that are not empty, and it
        // also runs without an interactive session.
        if (settings->m_TestMode)
        {
            if (!settings->m_TestConfigUrl.empty())
                m_ConfigUrlOverride = settings->m_TestConfigUrl;
            if (!settings->m_TestEventUrl.empty())
            {
                m_EventsUrlOverride = settings->m_TestEventUrl;
                m_NewEventsUrlOverride = settings->m_TestEventUrl;
            }
        }
        else if (!IsInteractiveSession())
            return false;
        {
            // Without a configuration host nothing is ever sent.
            Mutex::AutoLock lock(m_ConfigLock);
            if (m_ConfigUrlOverride.empty() && m_Config.configUrl.empty())
                return false;
        }
        const PlayerSettings* player = GetPlayerSettingsIfExists();
        m_CloudProjectId = player != nullptr ? player->cloudProjectId : core::string();
        m_LocalProjectId = GuidToHexText(player != nullptr ? player->productGUID : GUID());
        // A project without a cloud id gets "local." and the 32 digits of its product GUID, so the
        // id is never empty.
        m_AppId = m_CloudProjectId.empty() ? core::string("local.") + m_LocalProjectId : m_CloudProjectId;
        const int32_t mode = settings->m_TestMode ? settings->m_TestInitMode : 0;
        m_InitMode = mode >= 0 && mode <= 2 ? mode : 0;
        return Transition(kClientStarted);
    }

    void BaseMorvaConnectClient::OnSessionStateChanged(int32_t state, uint64_t sessionId)
    {
        // Compared before the next line stores the new id. The header needs that id before any
        // transition below, since it goes out with the configuration request and the event
        // session.
        m_SessionChanged = sessionId != m_Header.sessionId;
        m_Header.sessionId = sessionId;
        if (state == kSessionPaused)
        {
            Transition(kClientPaused);
            return;
        }
        if (state == kSessionStopped)
        {
            Shutdown();
            return;
        }
        if (state != kSessionStarted && state != kSessionResumed)
            return;
        const int32_t current = m_State.load();
        if ((current == kClientNone || current == kClientStopped) && !Initialize())
            return;
        // A resume within the same session asks for no new identifier. In the other case the
        // request follows an accepted transition; from a started client that means configuring, so
        // the identifier's event is held in m_Pending until ready.
        if (state == kSessionResumed && !m_SessionChanged)
            Transition(kClientReady);
        else if (Transition(kClientReady))
            RequestAdvertisingIdentifier();
    }

    // [SECTION] The steps
    void BaseMorvaConnectClient::Start()
    {
        m_State.store(kClientStarted);
        m_ConfigurationApplied.store(false);
        const BuildSettings* build = GetBuildSettingsPtr();
        MorvaConnectSettings* settings = GetMorvaConnectSettings();
        m_Header.appId = m_AppId;
        m_Header.localProjectId = m_LocalProjectId;
        m_Header.debugDevice = build != nullptr && build->isDebugBuild;
        m_Header.userId = settings != nullptr ? GetAnalyticsUserId(PersistentDataPath().c_str(), m_CloudProjectId.c_str())
                                              : core::string();
        // Decides where the persistent values live: in a file when there is a persistent folder,
        // otherwise in the preferences.
        m_FileStorageAvailable = !PersistentDataPath().empty();
        // Shutdown resets m_Handler, so a restart fetches it again, and the added reference keeps
        // it until the next Shutdown. Without a handler the state is still started, and the later
        // steps check for null.
        if (m_Handler == nullptr)
        {
            m_Handler = GetServiceHandler();
            if (m_Handler == nullptr)
                return;
            m_Handler->AddRef();
        }
        m_ConfigHandler->GetListeners(kConnectMember).Register(nullptr, &ConnectListener, this);
        m_Handler->Initialize(m_AppId.c_str(), m_InitMode);
        m_Handler->SetListener(this);
    }

    void BaseMorvaConnectClient::RequestConfiguration()
    {
        // The state changes even when the function returns early below: a reply still on its way
        // then finds configuring and can lead on to ready.
        const int32_t previous = m_State.exchange(kClientConfiguring);
        if (previous == kClientPaused && !m_ConfigurationApplied.load())
            return;  // a request is already under way
        m_ConfigurationApplied.store(false);
        if (m_Handler == nullptr)
            return;
        // The stored file is read ahead of the first download, as it can supply the address to
        // use; once that read is done, later requests go straight to the download.
        if (m_CachedConfigurationRead.load())
            FetchRemoteConfiguration();
        else
            m_Handler->ReadFileAsync(kConfigFileName);
    }

    void BaseMorvaConnectClient::FetchRemoteConfiguration()
    {
        if (m_Handler == nullptr)
            return;
        core::string url(kMemCloudService);
        {
            Mutex::AutoLock lock(m_ConfigLock);
            url = m_ConfigUrlOverride.empty() ? m_Config.configUrl : m_ConfigUrlOverride;
        }
        CloudWebService::WWWRestHeaderMap headers;
        headers[core::string("Accept")] = core::string("*/*");
        headers[core::string("Content-Type")] = core::string("application/json");
        const core::string& key = m_DispatcherConfig.commonKey;
        // Builds {"common":{...}} around the header's JSON object; a key set in the dispatcher
        // configuration replaces "common".
        core::string body("{\"", kMemCloudService);
        body += key.empty() ? core::string("common") : key;
        body += "\":";
        body += m_Header.ToJson();
        body += "}";
        m_Handler->DownloadFile(kConfigFileName, url.c_str(), &headers, body.c_str());
    }

    // Called for both reads of the config file, told apart by m_CachedConfigurationRead. After the
    // first, the flag is set and the download posted; after the second, which follows the
    // download, the configuration is applied. A failed read skips the parse but keeps the sequence
    // going with m_Config as it was.
    void BaseMorvaConnectClient::OnFileRead(const CloudFileReadRequest&, const core::string& content, bool success)
    {
        if (m_State.load() == kClientStopped)
            return;
        if (success)
            m_ConfigHandler->ParseConfig(content.c_str());
        BackgroundWorker* worker = GetBackgroundWorker();
        if (m_CachedConfigurationRead.load())
        {
            if (worker != nullptr)
                worker->PostToMainThread(&ApplyOnMainThread, this);
            return;
        }
        m_CachedConfigurationRead.store(true);
        // Handler calls belong to the main thread.
        if (worker != nullptr)
            worker->PostToMainThread(&FetchOnMainThread, this);
    }

    void BaseMorvaConnectClient::FetchOnMainThread(void* client)
    {
        BaseMorvaConnectClient* self = static_cast<BaseMorvaConnectClient*>(client);
        // The pointer is compared before it is used, so a client destroyed after the post is not
        // touched.
        if (s_Client != self || self->m_State.load() != kClientConfiguring)
            return;
        // Loaded ahead of the ready step, which compares the device, the versions and the install
        // flag with these values.
        self->LoadPersistentValues();
        self->FetchRemoteConfiguration();
    }

    // The last two arguments are not looked at, so the file is read again and the sequence goes on
    // whatever they report. An empty entity tag leaves the stored one in place.
    void BaseMorvaConnectClient::OnFileDownloaded(const core::string&, const core::string& entityTag, bool, int)
    {
        if (m_State.load() == kClientStopped || m_Handler == nullptr)
            return;
        if (!entityTag.empty() && m_PersistentValues != nullptr)
            m_PersistentValues->configEtag = entityTag;
        m_Handler->ReadFileAsync(kConfigFileName);
    }

    void BaseMorvaConnectClient::ApplyOnMainThread(void* client)
    {
        BaseMorvaConnectClient* self = static_cast<BaseMorvaConnectClient*>(client);
        if (s_Client == self)
            self->ApplyConfiguration();
    }

    void BaseMorvaConnectClient::ApplyConfiguration()
    {
        if (m_State.load() == kClientStopped)
            return;
        ConnectConfig config = GetConnectConfig();
        m_EnabledByConfiguration = config.enabled;
        if (!m_EnabledByConfiguration)
        {
            // A disabling configuration drops the events held so far, giving back the client's
            // reference to each.
            Mutex::AutoLock lock(m_PendingLock);
            for (CloudEventRecord* record : m_Pending)
                record->Release();
            m_Pending.clear();
        }
        if (config.protocolVersion >= 0)
            m_EventProtocolVersion = config.protocolVersion;
        m_AppRunningIndex = 0;
        m_AppRunningInterval = config.appRunningTimeoutInSec.empty() ? (uint32_t)kDefaultAppRunningInterval
                                                                     : (uint32_t)config.appRunningTimeoutInSec[0];
        // Set before the transition. If the client was paused during the wait, the state is left
        // alone, and a later resume in the same session goes straight to ready because of this
        // flag.
        m_ConfigurationApplied.store(true);
        if (m_State.load() == kClientConfiguring)
            Transition(kClientReady);
    }

    void BaseMorvaConnectClient::ConnectListener(void* client, const core::string&, JsonReadTransfer& reader)
    {
        // The cast must match the pointer type registered in Start, which is the base class and
        // not the derived one.
        BaseMorvaConnectClient* self = static_cast<BaseMorvaConnectClient*>(client);
        Mutex::AutoLock lock(self->m_ConfigLock);
        self->m_Config.Read(reader);
    }

    DeviceLightFacts BaseMorvaConnectClient::CurrentDeviceFacts() const
    {
        DeviceLightFacts facts;
        const char* version = HostDeviceSystemVersion();
        facts.osVersion = version != nullptr ? version : "";
        const PlayerSettings* player = GetPlayerSettingsIfExists();
        if (player != nullptr)
            facts.appVersion = player->bundleVersion;
        facts.engineVersion = GetEngineVersionText();
        const BuildSettings* build = GetBuildSettingsPtr();
        facts.debugBuild = build != nullptr && build->isDebugBuild;
        return facts;
    }

    void BaseMorvaConnectClient::BecomeReady()
    {
        // Set first, because QueueEventRecord passes events without the immediate flag to the
        // handler only in the ready state.
        m_State.store(kClientReady);
        if (m_Handler == nullptr)
            return;
        if (m_SessionChanged)
            m_Handler->ResetRetryDelay();
        const ConnectConfig config = GetConnectConfig();
        const GroupingConfig& grouping = config.session.grouping;
        m_Handler->StartEventSession(m_Header.ToJson().c_str(), grouping.maxNumInQueue, grouping.maxTimeoutInSec);

        CloudWebService::WWWRestHeaderMap extra;
        if (m_Header.debugDevice)
            extra[core::string("debug_device")] = core::string("true");
        m_DispatcherConfig.format = kRequestFormatJsonObject;
        m_DispatcherConfig.maxEventsPerRequest = grouping.maxNumInGroup;
        m_DispatcherConfig.archivedBlockExpiry = grouping.archivedSessionExpiryTimeInSec;
        m_DispatcherConfig.maxContinuousRequests = grouping.maxContinuousRequest;
        m_DispatcherConfig.continuousRequestPause = grouping.maxContinuousRequestTimeoutInSec;
        m_DispatcherConfig.format1Url = m_EventsUrlOverride.empty() ? config.eventsEndPoint : m_EventsUrlOverride;
        m_DispatcherConfig.otherFormatsUrl = m_NewEventsUrlOverride.empty() ? config.eventsNewEndPoint : m_NewEventsUrlOverride;
        // This step runs again on each return to ready and would otherwise append the same delays
        // once more.
        m_DispatcherConfig.retryDelays.clear();
        for (int32_t delay : config.session.dispatchRetryInSec)
            m_DispatcherConfig.retryDelays.push_back(delay);
        m_Handler->ConfigureDispatcher(m_DispatcherConfig, extra);

        BasePersistentValues* values = m_PersistentValues;
        // Read before the install step sets appInstalled. On a first run the device check thus
        // gets false and stores the versions without reporting an update next to the install
        // event.
        const bool installed = values != nullptr && values->appInstalled;
        // The start and install events belong to a new session; a resume of the same one skips
        // them but still runs the device check.
        if (m_SessionChanged)
        {
            AppStartEvent start;
            QueueEvent(start, kQueueImmediately);
            if (!installed && values != nullptr)
            {
                AppInstallEvent install;
                install.engineVersion = GetEngineVersionText();
                const PlayerSettings* player = GetPlayerSettingsIfExists();
                if (player != nullptr)
                    install.appVersion = player->bundleVersion;
                QueueEvent(install, kQueueImmediately);
                values->appInstalled = true;
            }
        }
        if (values != nullptr)
        {
            const DeviceLightFacts facts = CurrentDeviceFacts();
            const DeviceCheckResult check = RunDeviceCheck(facts, m_DeviceCache, m_DeviceCacheValid, *values, installed);
            if (check.sendUpdate)
            {
                AppUpdateEvent update;
                update.engineVersion = check.updatedEngineVersion;
                update.appVersion = check.updatedAppVersion;
                QueueEvent(update, kQueueImmediately);
            }
            if (check.sendDeviceInfo)
            {
                DeviceInfoEvent info;
                info.light = facts;
                info.hash = check.hash;
                info.hasHeavy = true;
                info.heavy = CollectDeviceHeavyFacts();
                QueueEvent(info, kQueueImmediately);
            }
        }
        // Keeps the install flag, hash and versions changed above, so that a later run can tell
        // they were already reported.
        SavePersistentValues();

        // Events held before ready are taken out in one swap and delivered without the lock. They
        // follow the start events in the queue but keep the timestamps of their creation. The
        // client's reference to each record ends after the handler call.
        dynamic_array<CloudEventRecord*> pending(kMemCloudService);
        {
            Mutex::AutoLock lock(m_PendingLock);
            pending.swap(m_Pending);
        }
        for (CloudEventRecord* record : pending)
        {
            m_Handler->QueueEvent(record);
            record->Release();
        }
        m_SessionChanged = false;
    }

    void BaseMorvaConnectClient::LoadPersistentValues()
    {
        if (m_PersistentValues == nullptr)
            return;
        core::string text(kMemCloudService);
        // The same test as in SavePersistentValues, so that values are read back from where they
        // were written.
        if (m_FileStorageAvailable && m_Handler != nullptr)
            m_Handler->ReadFile(kAnalyticsValuesFile, text);
        else
            text = GetPreferenceText(kAnalyticsValuesKey);
        m_PersistentValues->FromJson(text);
    }

    void BaseMorvaConnectClient::SavePersistentValues()
    {
        if (m_PersistentValues == nullptr)
            return;
        const core::string text = m_PersistentValues->ToJson();
        if (m_FileStorageAvailable && m_Handler != nullptr)
            m_Handler->WriteFile(kAnalyticsValuesFile, text.c_str(), text.size());
        else
            SetPreferenceText(kAnalyticsValuesKey, text.c_str());
    }

    void BaseMorvaConnectClient::SendAppRunningAndSave()
    {
        SendAppRunning();
        SavePersistentValues();
    }

    void BaseMorvaConnectClient::Pause()
    {
        // Must come before the state change: outside ready, the running event goes to m_Pending
        // and would miss the flush below.
        SendAppRunningAndSave();
        m_State.store(kClientPaused);
        if (m_Handler == nullptr)
            return;
        m_Handler->Flush();
        m_Handler->PauseEvents(true);
    }

    void BaseMorvaConnectClient::Stop()
    {
        // The running time is sent only from ready. The stop event has the immediate flag, so it
        // reaches the handler from paused or configuring too, and the flush comes before the two
        // stop calls so that these events are not left behind.
        if (m_State.load() == kClientReady)
            SendAppRunningAndSave();
        AppStopEvent stop;
        QueueEvent(stop, kQueueImmediately);
        if (m_Handler != nullptr)
            m_Handler->Flush();
        m_State.store(kClientStopped);
        if (m_Handler == nullptr)
            return;
        m_Handler->StopEvents();
        m_Handler->StopDispatcher();
    }

    // [SECTION] Events
    bool BaseMorvaConnectClient::QueueEvent(CloudServiceEvent& event, int32_t flags)
    {
        return QueueEvent(event, m_ServiceName.c_str(), m_EventProtocolVersion, flags);
    }

    bool BaseMorvaConnectClient::QueueEvent(CloudServiceEvent& event, const char* serviceName, int32_t version, int32_t flags)
    {
        event.SetTimestamp(GetMillisecondsSince1970());
        CloudEventRecord* record = CloudEventRecord::Create();
        CloudServiceEvent::WriteRecord(event, *record, (uint32_t)version, serviceName);
        record->flags = event.GetDeliveryFlags();
        // A version other than the base one moves the record to another group. This can also
        // affect the client's own events, since the configuration may change
        // m_EventProtocolVersion.
        if (version != m_BaseProtocolValue)
            record->group = kEventGroupFormat2;
        return QueueEventRecord(record, flags);
    }

    // Takes over the caller's reference to record: it is released after the handler call even if
    // queuing failed, or stays with m_Pending. True can therefore mean held and not yet queued.
    bool BaseMorvaConnectClient::QueueEventRecord(CloudEventRecord* record, int32_t flags)
    {
        if (m_Handler != nullptr && ((flags & kQueueImmediately) != 0 || m_State.load() == kClientReady))
        {
            const bool queued = m_Handler->QueueEvent(record);
            record->Release();
            return queued;
        }
        Mutex::AutoLock lock(m_PendingLock);
        m_Pending.push_back(record);
        return true;
    }

    void BaseMorvaConnectClient::UpdateAppRunning()
    {
        if (!m_AppRunningEnabled || m_State.load() != kClientReady)
            return;
        const uint32_t now = GetWholeSecondsSinceStartup();
        // 0 means not started, so the first call only notes the time. A clock still at 0 leaves it
        // so, and the next call tries again.
        if (m_AppRunningLast == 0)
        {
            m_AppRunningLast = now;
            return;
        }
        if (now - m_AppRunningLast < m_AppRunningInterval)
            return;
        const ConnectConfig config = GetConnectConfig();
        const dynamic_array<int32_t>& list = config.appRunningTimeoutInSec;
        // With the list {60, 120, 300} the first event comes after 60 seconds, the next 120 later
        // and the rest 300 apart, as the index stops at the last entry.
        if (m_AppRunningIndex + 1 < list.size())
            ++m_AppRunningIndex;
        m_AppRunningInterval = list.empty() ? (uint32_t)kDefaultAppRunningInterval : (uint32_t)list[m_AppRunningIndex];
        m_AppRunningLast = now;
        SendAppRunning();
    }

    // [SECTION] MorvaConnectClient
    MorvaConnectClient::MorvaConnectClient()
    {
        m_PersistentValues = &m_Values;
        GetEngineCallbacks().playerSessionStateChanged.Register(&SessionHook);
        m_ConfigHandler->GetListeners(kPrefsMember).Register(nullptr, &PrefsListener, this);
        m_RemoteSettings.listenerRegistered = true;
        GetPlayerLoopSlots().slots[kConnectPlayerLoopSlot] = &AppRunningHook;
        m_HooksRegistered = true;
    }

    MorvaConnectClient::~MorvaConnectClient()
    {
        if (m_HooksRegistered)
        {
            GetEngineCallbacks().playerSessionStateChanged.Unregister(&SessionHook);
            m_ConfigHandler->GetListeners(kPrefsMember).Unregister(&PrefsListener, this);
            m_RemoteSettings.listenerRegistered = false;
            // Cleared only if the slot still holds this hook, so that one installed there later by
            // other code stays.
            if (GetPlayerLoopSlots().slots[kConnectPlayerLoopSlot] == &AppRunningHook)
                GetPlayerLoopSlots().slots[kConnectPlayerLoopSlot] = nullptr;
            m_HooksRegistered = false;
        }
        // Called while the derived part is still whole, since Stop may need this class's
        // SendAppRunning. The base destructor's own Shutdown then finds no handler and returns.
        Shutdown();
    }

    void MorvaConnectClient::SessionHook(int state, unsigned long long sessionId, unsigned long long)
    {
        if (s_Client != nullptr)
            s_Client->OnSessionStateChanged(state, sessionId);
    }

    void MorvaConnectClient::PrefsListener(void* client, const core::string&, JsonReadTransfer& reader)
    {
        static_cast<MorvaConnectClient*>(client)->m_RemoteSettings.Read(reader);
    }

    void MorvaConnectClient::AppRunningHook()
    {
        if (s_Client != nullptr)
            s_Client->UpdateAppRunning();
    }

    CloudServiceHandler* MorvaConnectClient::GetServiceHandler()
    {
        CloudWebServicesManager* manager = GetCloudWebServicesManager();
        return manager != nullptr ? manager->GetService(kCloudServiceAnalytics) : nullptr;
    }

    bool MorvaConnectClient::QueueEvent(CloudServiceEvent& event, int32_t flags)
    {
        // While the enable count is 0 the event is dropped: it is neither written to a record nor
        // held for later.
        if (m_EnableCount.load() <= 0)
            return false;
        return BaseMorvaConnectClient::QueueEvent(event, flags);
    }

    void MorvaConnectClient::ChangeEnableCount(bool up)
    {
        if (up)
        {
            m_EnableCount.fetch_add(1);
            return;
        }
        // The count never drops below 0. A failed exchange reloads count, so if two threads lower
        // a count of 1, one writes 0 and the other then sees 0 and stops.
        int32_t count = m_EnableCount.load();
        while (count > 0 && !m_EnableCount.compare_exchange_weak(count, count - 1))
        {
        }
    }

    void MorvaConnectClient::Start()
    {
        const char* device = HostDeviceUniqueIdentifier();
        // This id and the build GUID are part of the common header, so they are filled in before
        // the configuration request sends it.
        m_Header.deviceId = device != nullptr ? device : "";
        const BuildSettings* build = GetBuildSettingsPtr();
        m_Header.buildGuid = build != nullptr ? GuidToHexText(build->buildGUID) : core::string();
        BaseMorvaConnectClient::Start();
    }

    void MorvaConnectClient::SendAppRunning()
    {
        AppRunningEvent running;
        const MorvaConnectService* service = MorvaConnectService::Get();
        // Milliseconds become whole seconds, rounded down: 61999 gives 61. Below 1000 the result
        // is 0, which leaves the three optional durations out of the JSON.
        running.duration = service != nullptr ? (uint32_t)(service->GetCurrentElapsedTime() / 1000u) : 0u;
        running.focusDuration = (uint32_t)(m_FocusDuration / 1000u);
        running.playDuration = (uint32_t)(m_PlayDuration / 1000u);
        running.userDuration = (uint32_t)(m_UserDuration / 1000u);
        running.localTimeOffset = ComputeLocalTimeOffsetMilliseconds((int64_t)GetWholeSecondsSince1970());
        QueueEvent(running, 0);
    }

    void MorvaConnectClient::RequestAdvertisingIdentifier()
    {
        MorvaConnectSettings* settings = GetMorvaConnectSettings();
        if (settings == nullptr || !settings->GetAdsSettings().m_Enabled || !IsInteractiveSession())
            return;
        // The answer arrives through OnAdsIdReceived before this call returns.
        GetAdsIdRequester().Request(this);
    }

    void MorvaConnectClient::OnAdsIdReceived(const core::string& advertisingId, bool trackingEnabled, const core::string& error)
    {
        // A device without an identifier sends no advertising event. Otherwise the event is queued
        // with flag 0, so it waits in m_Pending unless the client is ready.
        if (!error.empty() || advertisingId.empty())
            return;
        DeviceInfoEvent info;
        info.advertisingForm = true;
        info.advertisingId = advertisingId;
        info.adsTracking = trackingEnabled;
        QueueEvent(info, 0);
    }
}
}
