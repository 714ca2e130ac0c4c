#pragma once
// [SECTION] The analytics module: MorvaAnalyticsManager (class 303, game-manager slot 21;
// nothing stored of its own) makes the module at the first session start. The module turns
// the connect client's app-running events on, reads the remote configuration's "analytics"
// member ("enabled", "events": {"custom_event": limits, stored only}) and, while enabled,
// sends "morva.sceneLoad" after each scene of the build list loads, with "level_name",
// "level_num" and "total_levels".
//
// UserCustomEvent ("custom", record flags 0) writes "name", then "custom_params" (when it
// has any) in the order the parameters were added; a name is taken once.
//
// Main thread, except the "analytics" member, read on the analytics handler's worker.

#include <stdint.h>

#include <atomic>
#include <map>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Network/Cloud/CloudServiceEvent.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

class AwakeFromLoadQueue;
class JsonReadTransfer;

namespace MorvaEngine
{
namespace Connect
{
    class ConfigHandler;
    class MorvaConnectClient;
}

namespace Analytics
{
    extern const char* const kSceneLoadEventName;  // "morva.sceneLoad"

    class UserCustomEvent : public CloudWebService::CloudServiceEvent
    {
    public:
        enum Kind : int32_t { kInt32 = 0, kUInt32 = 1, kUInt64 = 2, kDouble = 3, kBoolean = 4, kText = 5 };
        struct Value
        {
            int32_t kind = kInt32;
            union
            {
                int32_t int32;
                uint32_t uint32;
                uint64_t uint64;
                double real;
                bool boolean;
            };
            core::string text;
            Value() : uint64(0) {}
        };

        explicit UserCustomEvent(const char* name);
        void WriteFields(JsonWriteTransfer& writer) override;

        // False, adding nothing, when the name is taken.
        bool AddParameter(const char* name, const char* text);
        bool AddParameter(const char* name, int32_t value);
        bool AddParameter(const char* name, uint32_t value);

        const core::string& GetEventName() const { return m_EventName; }
        int32_t GetTotalSize() const { return m_TotalSize; }

        struct ParametersInOrder;

    private:
        bool Add(const char* name, const Value& value, int32_t size);

        core::string m_EventName;
        std::map<core::string, Value> m_Parameters;
        std::map<int32_t, core::string> m_Order;
        int32_t m_LastSequence = 0;
        int32_t m_TotalSize = 0;
    };

    struct CustomEventConfig
    {
        int32_t maxNameSize = 100;
        int32_t maxEventPerHour = 100;
        int32_t maxNumOfItems = 10;
        int32_t maxTotalItemsSize = 500;
    };

    struct AnalyticsConfig
    {
        bool listenerRegistered = false;
        bool enabled = true;
        CustomEventConfig customEvent;
        // The "analytics" member of the document the reader holds; nothing when it is absent
        // or not an object.
        void Read(JsonReadTransfer& reader);
    };

    class MorvaAnalytics
    {
    public:
        MorvaAnalytics();
        virtual ~MorvaAnalytics();
        MorvaAnalytics(const MorvaAnalytics&) = delete;
        MorvaAnalytics& operator=(const MorvaAnalytics&) = delete;

        void AddRef() { m_ReferenceCount.fetch_add(1); }
        void Release();
        void Start();
        virtual bool IsActive() const { return m_Config.enabled && m_Enabled; }
        void SetEnabled(bool enabled);

        // The scene-load event of a loaded scene.
        void OnSceneLoaded(int sceneHandle);
        // The same for a scene's name and build index; false when nothing was sent.
        bool SendSceneLoad(const core::string& sceneName, int32_t buildIndex);
        const AnalyticsConfig& GetConfig() const { return m_Config; }

    private:
        static void SceneHook(void* module, int sceneHandle, AwakeFromLoadQueue& queue, int mode);
        static void ConfigListener(void* module, const core::string& name, JsonReadTransfer& reader);

        Connect::MorvaConnectClient* m_Client;
        core::string m_ServiceName;
        std::atomic<int32_t> m_ReferenceCount{1};
        bool m_Started = false;
        bool m_Enabled = false;
        Connect::ConfigHandler* m_ConfigHandler = nullptr;
        AnalyticsConfig m_Config;
    };
}
}

class MorvaAnalyticsManager : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(MorvaAnalyticsManager, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 303 };

    MorvaAnalyticsManager(MemLabelIdentifier label, CreationMode mode);
    void OnSessionStateChanged(int state);
    MorvaEngine::Analytics::MorvaAnalytics* GetAnalytics() const { return m_Analytics; }

protected:
    ~MorvaAnalyticsManager() override;

private:
    static void SessionHook(void* manager, int state, unsigned long long, unsigned long long);

    bool m_HookRegistered = false;
    MorvaEngine::Analytics::MorvaAnalytics* m_Analytics = nullptr;
};
