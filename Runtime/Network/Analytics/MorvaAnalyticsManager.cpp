/*
 * Reports scene loads as custom analytics events and keeps the analytics settings up to date from
 * received configuration. The manager listens for session changes and creates the analytics module
 * when a session first starts. The module's Start hooks scene loading and the configuration
 * listeners; a loaded scene then becomes a UserCustomEvent, which is queued with the connect
 * client. Hooks carry raw object pointers, so each object unregisters its own in its destructor.
 */
#include "Runtime/Network/Analytics/MorvaAnalyticsManager.h"

#include <string.h>

#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Network/Connect/MorvaConnectClient.h"
#include "Runtime/Network/Connect/MorvaConnectService.h"
#include "Runtime/Objects/Scenes/MorvaScene.h"
#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"
#include "Runtime/Objects/Serialize/JsonReadTransfer.h"
#include "Runtime/Network/Connect/JsonMember.h"
#include "Runtime/Objects/Serialize/JsonWriteTransfer.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(MorvaAnalyticsManager, 303);

namespace MorvaEngine
{
namespace Analytics
{
    const char* const kSceneLoadEventName = "morva.sceneLoad";

    namespace
    {
        // Names both the listener list the module joins and the JSON member that Read looks for,
        // so the two stay in step.
        const char* const kAnalyticsMember = "analytics";
        const char* const kCustomEventName = "custom";
        // Size counted for a numeric parameter, whatever its digits come to as text.
        const int32_t kNumberSize = 4;

        // These wrappers hold a pointer to the flat config and mirror the nesting of the JSON, so
        // values land directly in it. The item limit, for instance, is read from analytics,
        // events, custom_event, max_num_of_items.
        struct CustomEventMember
        {
            CustomEventConfig* config;
            static const char* GetTypeString() { return "CustomEventConfig"; }
            static constexpr bool kMightContainPPtr = false;
            template<class TransferFunction>
            void Transfer(TransferFunction& transfer)
            {
                transfer.Transfer(config->maxNameSize, "max_name_size");
                transfer.Transfer(config->maxEventPerHour, "max_event_per_hour");
                transfer.Transfer(config->maxNumOfItems, "max_num_of_items");
                transfer.Transfer(config->maxTotalItemsSize, "max_total_items_size");
            }
        };

        struct EventsMember
        {
            CustomEventConfig* config;
            static const char* GetTypeString() { return "EventsConfig"; }
            static constexpr bool kMightContainPPtr = false;
            template<class TransferFunction>
            void Transfer(TransferFunction& transfer)
            {
                CustomEventMember custom{config};
                transfer.Transfer(custom, "custom_event");
            }
        };

        struct AnalyticsMember
        {
            AnalyticsConfig* config;
            static const char* GetTypeString() { return "ConfigValue"; }
            static constexpr bool kMightContainPPtr = false;
            template<class TransferFunction>
            void Transfer(TransferFunction& transfer)
            {
                transfer.Transfer(config->enabled, "enabled");
                EventsMember events{&config->customEvent};
                transfer.Transfer(events, "events");
            }
        };
    }

    // The parameters as one JSON object, in the order they were added.
    struct UserCustomEvent::ParametersInOrder
    {
        const UserCustomEvent* event;
        static const char* GetTypeString() { return "CustomParams"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // m_Order supplies the names and m_Parameters the values. Add writes both together, so
            // the lookup finds an entry for each name.
            for (const auto& entry : event->m_Order)
            {
                const Value& value = event->m_Parameters.at(entry.second);
                const char* name = entry.second.c_str();
                switch (value.kind)
                {
                    case kInt32: Connect::PutJsonMember(transfer, value.int32, name); break;
                    case kUInt32: Connect::PutJsonMember(transfer, value.uint32, name); break;
                    case kUInt64: Connect::PutJsonMember(transfer, value.uint64, name); break;
                    case kDouble: Connect::PutJsonMember(transfer, value.real, name); break;
                    case kBoolean: Connect::PutJsonMember(transfer, value.boolean, name); break;
                    default: Connect::PutJsonMember(transfer, value.text, name); break;
                }
            }
        }
    };

    // [SECTION] UserCustomEvent
    UserCustomEvent::UserCustomEvent(const char* name)
        : CloudServiceEvent(kCustomEventName, CloudWebService::kDeliverWhenBlockCloses), m_EventName(name, kMemCloudService)
    {
    }

    // The first value under a name wins: a duplicate returns false and changes neither the order
    // nor the size. The total grows by name length plus value size, so "level_num" with a number
    // adds 9 + 4 = 13.
    bool UserCustomEvent::Add(const char* name, const Value& value, int32_t size)
    {
        const core::string key(name, kMemCloudService);
        if (m_Parameters.find(key) != m_Parameters.end())
            return false;
        m_Parameters[key] = value;
        m_Order[++m_LastSequence] = key;
        m_TotalSize += (int32_t)strlen(name) + size;
        return true;
    }

    // Both strings must be non-null, as their lengths are measured. The text counts in bytes
    // without its terminator: "level_name" with "Intro" adds 15.
    bool UserCustomEvent::AddParameter(const char* name, const char* text)
    {
        Value value;
        value.kind = kText;
        value.text = text;
        return Add(name, value, (int32_t)strlen(text));
    }

    bool UserCustomEvent::AddParameter(const char* name, int32_t number)
    {
        Value value;
        value.kind = kInt32;
        value.int32 = number;
        return Add(name, value, kNumberSize);
    }

    bool UserCustomEvent::AddParameter(const char* name, uint32_t number)
    {
        Value value;
        value.kind = kUInt32;
        value.uint32 = number;
        return Add(name, value, kNumberSize);
    }

    // The base class's fields come first. An event without parameters has no custom_params member
    // at all, not an empty object.
    void UserCustomEvent::WriteFields(JsonWriteTransfer& writer)
    {
        CloudServiceEvent::WriteFields(writer);
        Connect::PutJsonMember(writer, m_EventName, "name");
        if (m_Parameters.empty())
            return;
        ParametersInOrder params{this};
        writer.Transfer(params, "custom_params");
    }

    // A missing member, or one that isn't an object, leaves the current settings as they are.
    void AnalyticsConfig::Read(JsonReadTransfer& reader)
    {
        const JsonValue* member = reader.FindChild(kAnalyticsMember);
        if (member == nullptr || !member->IsObject())
            return;
        AnalyticsMember analytics{this};
        reader.Transfer(analytics, kAnalyticsMember);
    }

    // [SECTION] The module
    MorvaAnalytics::MorvaAnalytics() : m_Client(&Connect::GetConnectClient()), m_ServiceName(m_Client->GetServiceName())
    {
        SetEnabled(true);
    }

    // A module that wasn't started has no hooks and no handler reference to give back. Otherwise
    // the listener is removed while the handler is still held, and the handler is released last.
    MorvaAnalytics::~MorvaAnalytics()
    {
        if (!m_Started)
            return;
        GetEngineCallbacks().afterSceneAwake.Unregister(&SceneHook, this);
        m_ConfigHandler->GetListeners(kAnalyticsMember).Unregister(&ConfigListener, this);
        m_Config.listenerRegistered = false;
        m_ConfigHandler->Release();
    }

    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The object must have been allocated under the same memory label.
    void MorvaAnalytics::Release()
    {
        if (m_ReferenceCount.fetch_sub(1) == 1)
            MORVA_DELETE(this, kMemCloudService);
    }

    // Passes on changes only, so repeating a state doesn't shift the client's shared count a
    // second time.
    void MorvaAnalytics::SetEnabled(bool enabled)
    {
        if (enabled == m_Enabled)
            return;
        m_Enabled = enabled;
        m_Client->ChangeEnableCount(enabled);
    }

    // Runs once; later calls return at the flag, which prevents duplicate registrations.
    void MorvaAnalytics::Start()
    {
        if (m_Started)
            return;
        m_Started = true;
        GetEngineCallbacks().afterSceneAwake.Register(nullptr, &SceneHook, this);
        // The reference taken here is held until the destructor, which needs the handler to remove
        // the listener.
        m_ConfigHandler = &m_Client->GetConfigHandler();
        m_ConfigHandler->AddRef();
        m_Client->SetAppRunningEnabled(true);
        m_ConfigHandler->GetListeners(kAnalyticsMember).Register(nullptr, &ConfigListener, this);
        m_Config.listenerRegistered = true;
    }

    // Static entry point for the callback list; the pointer is the module that Start registered.
    void MorvaAnalytics::SceneHook(void* module, int sceneHandle, AwakeFromLoadQueue&, int)
    {
        static_cast<MorvaAnalytics*>(module)->OnSceneLoaded(sceneHandle);
    }

    void MorvaAnalytics::ConfigListener(void* module, const core::string&, JsonReadTransfer& reader)
    {
        static_cast<MorvaAnalytics*>(module)->m_Config.Read(reader);
    }

    // Without a scene manager, or when the handle matches no scene, nothing is sent.
    void MorvaAnalytics::OnSceneLoaded(int sceneHandle)
    {
        RuntimeSceneManager* scenes = GetSceneManagerPtr();
        MorvaScene* scene = scenes != nullptr ? scenes->FindSceneByHandle(sceneHandle) : nullptr;
        if (scene != nullptr)
            SendSceneLoad(scene->GetName(), scene->GetBuildIndex());
    }

    // Returns false without queuing anything when the module is inactive, the build index is
    // negative or the name is empty; otherwise the result is the client's. For a scene called
    // "Intro" the parameters add up to 15 + 13 + 16 = 44.
    bool MorvaAnalytics::SendSceneLoad(const core::string& sceneName, int32_t buildIndex)
    {
        if (!IsActive() || buildIndex < 0 || sceneName.empty())
            return false;
        const BuildSettings* build = GetBuildSettingsPtr();
        UserCustomEvent event(kSceneLoadEventName);
        event.AddParameter("level_name", sceneName.c_str());
        event.AddParameter("level_num", buildIndex);
        // The cast picks the unsigned overload. Without build settings the count is sent as 0.
        event.AddParameter("total_levels", (uint32_t)(build != nullptr ? build->scenes.size() : 0));
        // The enable count does not hold this one back.
        return m_Client->QueueEvent(event, m_ServiceName.c_str(), m_Client->GetEventProtocolVersion(), 0);
    }
}
}

using namespace MorvaEngine::Analytics;

// The module isn't created here; the manager only listens until a session starts.
MorvaAnalyticsManager::MorvaAnalyticsManager(MemLabelIdentifier label, CreationMode mode) : GlobalGameManager(label, mode)
{
    GetEngineCallbacks().playerSessionStateChanged.Register(nullptr, &SessionHook, this);
    m_HookRegistered = true;
}

// The hook goes first, so no session change can reach the manager during the rest of its teardown.
// Release gives up only the manager's reference.
MorvaAnalyticsManager::~MorvaAnalyticsManager()
{
    if (m_HookRegistered)
        GetEngineCallbacks().playerSessionStateChanged.Unregister(&SessionHook, this);
    if (m_Analytics != nullptr)
        m_Analytics->Release();
}

// Only the base class's data is serialized; the module and the hook flag are runtime state.
template<class TransferFunction>
void MorvaAnalyticsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(MorvaAnalyticsManager)

void MorvaAnalyticsManager::SessionHook(void* manager, int state, unsigned long long, unsigned long long)
{
    static_cast<MorvaAnalyticsManager*>(manager)->OnSessionStateChanged(state);
}

// Other states are ignored, and a later session start keeps the existing module along with its
// settings and hooks.
void MorvaAnalyticsManager::OnSessionStateChanged(int state)
{
    if (state != MorvaEngine::Connect::kSessionStarted || m_Analytics != nullptr)
        return;
    m_Analytics = MORVA_NEW(MorvaAnalytics, kMemCloudService)();
    m_Analytics->Start();
}
