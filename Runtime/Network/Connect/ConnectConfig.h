#pragma once
// [SECTION] The remote configuration of the online services: the connect client downloads a
// JSON document ("config") whose top-level members go to the listeners registered under
// their names in the ConfigHandler. This file holds the registry, the "connect" member with
// its defaults, and the "prefs" member kept as remote settings.
//
// "connect": "enabled", "events_end_point", "events_new_end_point", "protocol_version" (-1),
// "app_running_timeout_in_sec" (60, 120, 120, 300, 600, 900), "session":
// {"resume_timeout_in_sec" (1800; 0 keeps it), "dispatch_retry_in_sec" (1, 2, 30, 60, 120,
// 300), "grouping": {"max_num_in_queue" 300, "max_num_in_group" 30, "min_wait_num_in_group"
// 1, "max_timeout_in_sec" 300, "archived_session_expiry_time_in_sec" 2592000,
// "max_continuous_request" 20, "max_continuous_request_timeout_in_sec" 60}}. Absent keys keep
// their values; a "connect" that is not an object is ignored. Lists: the non-zero entries
// among the first 20 replace the list, when there is any.
//
// "prefs": an object; each member becomes a setting (integer fitting 32 bits, double,
// boolean or text; anything else is not stored). Every "prefs" object, even an empty one,
// ends with the managed MorvaEngine.RemoteSettings.CallOnUpdate on the main thread.
//
// Threads: documents are parsed (and listeners called) on the analytics handler's worker;
// listeners are registered on the main thread. The registry's count and the settings map
// are thread-safe.

#include <stdint.h>

#include <atomic>
#include <map>

#include "Runtime/Core/Startup/CallbackArray.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class JsonReadTransfer;

namespace MorvaEngine
{
namespace Connect
{
    typedef CallbackArray<const core::string&, JsonReadTransfer&> ConfigListenerArray;

    class ConfigHandler
    {
    public:
        // Reference count 1.
        static ConfigHandler* Create();
        ConfigHandler() = default;
        void AddRef() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
        void Release();

        // The listeners of a top-level member name (made empty on first request).
        ConfigListenerArray& GetListeners(const char* name);
        // Parses text and calls, in name order, the listeners of each member the root holds.
        // Text that is not a JSON object calls none.
        void ParseConfig(const char* text);

    private:
        ~ConfigHandler() = default;
        std::map<core::string, ConfigListenerArray> m_Listeners;
        Mutex m_Lock;
        std::atomic<int32_t> m_ReferenceCount{1};
    };

    struct GroupingConfig
    {
        int32_t maxNumInQueue = 300;
        int32_t maxNumInGroup = 30;
        int32_t minWaitNumInGroup = 1;
        int32_t maxTimeoutInSec = 300;
        int32_t archivedSessionExpiryTimeInSec = 2592000;
        int32_t maxContinuousRequest = 20;
        int32_t maxContinuousRequestTimeoutInSec = 60;

        static const char* GetTypeString() { return "GroupingConfig"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(maxNumInQueue, "max_num_in_queue");
            transfer.Transfer(maxNumInGroup, "max_num_in_group");
            transfer.Transfer(minWaitNumInGroup, "min_wait_num_in_group");
            transfer.Transfer(maxTimeoutInSec, "max_timeout_in_sec");
            transfer.Transfer(archivedSessionExpiryTimeInSec, "archived_session_expiry_time_in_sec");
            transfer.Transfer(maxContinuousRequest, "max_continuous_request");
            transfer.Transfer(maxContinuousRequestTimeoutInSec, "max_continuous_request_timeout_in_sec");
        }
    };

    struct SessionConfig
    {
        SessionConfig();
        int32_t resumeTimeoutInSec = 1800;
        dynamic_array<int32_t> dispatchRetryInSec;
        GroupingConfig grouping;
    };

    // The default hosts of the configuration and the two events services: https URLs (the
    // events ones with their path); anything else is taken as none. Empty by default. The
    // program sets them from the bundle's shell settings before the engine makes the client.
    void SetConnectServiceUrls(const char* configUrl, const char* eventsUrl, const char* newEventsUrl);
    // Whether a URL names https (the scheme in any case) and something after it.
    bool IsHttpsUrl(const char* url);

    struct ConnectConfig
    {
        enum : size_t { kMaxListEntries = 20 };

        ConnectConfig();
        // The "connect" member of the document the reader holds; nothing when it is absent
        // or not an object. An events host that is not https is refused (logged): the one
        // before stays.
        void Read(JsonReadTransfer& reader);
        // The list rule.
        static void MergeList(dynamic_array<int32_t>& list, const dynamic_array<int32_t>& read);

        bool enabled = true;
        core::string eventsEndPoint;
        core::string eventsNewEndPoint;
        core::string configUrl;
        int32_t protocolVersion = -1;
        dynamic_array<int32_t> appRunningTimeoutInSec;
        SessionConfig session;
        bool listenerRegistered = false;
    };

    class RemoteSettingsStore
    {
    public:
        enum Kind : int32_t { kInteger = 0, kDouble = 1, kBoolean = 2, kText = 3 };
        struct Value
        {
            int32_t kind = kInteger;
            union
            {
                int32_t integer;
                double real;
                bool boolean;
            };
            core::string text;
            Value() : real(0.0) {}
        };

        // The "prefs" listener: refills the map from an object, then posts the notification.
        void Read(JsonReadTransfer& reader);
        bool Get(const char* name, Value& out);
        size_t GetCount();

        // What runs on the main thread after an update (null restores the managed call).
        typedef void (*Notifier)();
        static void SetNotifier(Notifier notifier);

        bool listenerRegistered = false;

    private:
        std::map<core::string, Value> m_Values;
        Mutex m_Lock;
    };
}
}
