/*
 * Turns a downloaded JSON configuration into live settings. ConfigHandler::ParseConfig hands one
 * shared reader to the listeners of each member present in the document; ConnectConfig::Read and
 * RemoteSettingsStore::Read each look up their own member in such a reader. The connect values are
 * merged over defaults, while the remote settings are replaced as a whole and followed by a
 * notification posted to the main thread. The local SessionMember and ConnectMember adapters sit
 * between reader and config so that values can be checked before they are stored.
 */
#include "Runtime/Network/Connect/ConnectConfig.h"

#include <math.h>
#include <string.h>
#include <strings.h>

#include <atomic>

#include "Runtime/Core/Jobs/BackgroundWorker.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/Serialize/JsonReadTransfer.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace MorvaEngine
{
namespace Connect
{
    namespace
    {
        const int32_t kDefaultAppRunning[] = {60, 120, 120, 300, 600, 900};
        const int32_t kDefaultDispatchRetry[] = {1, 2, 30, 60, 120, 300};

        template<size_t N>
        void Fill(dynamic_array<int32_t>& list, const int32_t (&values)[N])
        {
            list.clear();
            for (int32_t value : values)
                list.push_back(value);
        }

        // MorvaEngine.RemoteSettings.CallOnUpdate in "MorvaEngine.dll".
        void CallManagedUpdate()
        {
            ManagedManager* manager = GetManagedManagerIfExists();
            if (manager == nullptr)
                return;
            // The position in this list is also the index GetAssemblyImage takes, hence the
            // counted loop.
            const std::vector<core::string>& names = manager->GetAssemblyNames();
            for (size_t i = 0; i < names.size(); ++i)
            {
                if (!(names[i] == "MorvaEngine.dll"))
                    continue;
                ScriptingImagePtr image = manager->GetAssemblyImage((int)i);
                ScriptingClassPtr klass = image != nullptr ? ScriptingClassFromImage(image, "MorvaEngine", "RemoteSettings") : nullptr;
                if (klass == nullptr)
                    return;
                ScriptingInvocation invocation(klass, "CallOnUpdate");
                ScriptingExceptionPtr exception = nullptr;
                invocation.Invoke(exception);
                return;
            }
        }

        // Never null: it starts at the managed call and SetNotifier swaps null for that call, so
        // NotifyOnMainThread can call it unchecked. Atomic because it may be set on one thread
        // while another loads it.
        std::atomic<RemoteSettingsStore::Notifier> s_Notifier{&CallManagedUpdate};

        void NotifyOnMainThread(void*)
        {
            s_Notifier.load()();
        }

        // Wraps a pointer to the session so that zero timeouts and lists can be filtered on the
        // way in, which a direct transfer into the fields would not do.
        struct SessionMember
        {
            SessionConfig* session;
            static const char* GetTypeString() { return "SessionConfig"; }
            static constexpr bool kMightContainPPtr = false;
            template<class TransferFunction>
            void Transfer(TransferFunction& transfer)
            {
                // Starting from 0 makes an absent key and an explicit 0 look the same, and both
                // keep the current timeout. Reading 900 replaces 1800; reading 0 leaves 1800.
                int32_t resume = 0;
                transfer.Transfer(resume, "resume_timeout_in_sec");
                if (resume != 0)
                    session->resumeTimeoutInSec = resume;
                dynamic_array<int32_t> retry(kMemTempAlloc);
                transfer.Transfer(retry, "dispatch_retry_in_sec");
                ConnectConfig::MergeList(session->dispatchRetryInSec, retry);
                // Grouping values go straight into their fields, so a 0 here is stored, unlike the
                // timeout above.
                transfer.Transfer(session->grouping, "grouping");
            }
        };

        // A remote events host replaces the current one only when it is https.
        void TakeHttpsHost(core::string& current, const core::string& read, const char* key)
        {
            // An absent key arrives as the unchanged current host. Leaving before the https check
            // keeps an empty default host from logging a warning for a key the document never
            // held.
            if (read == current)
                return;
            if (!IsHttpsUrl(read.c_str()))
            {
                WarningString(Format("The remote configuration's \"%s\" is not an https URL; the current host stays", key).c_str());
                return;
            }
            current = read;
        }

        // Reads one "connect" object's keys (the struct form of the member).
        struct ConnectMember
        {
            ConnectConfig* config;
            static const char* GetTypeString() { return "ConfigValue"; }
            static constexpr bool kMightContainPPtr = false;
            template<class TransferFunction>
            void Transfer(TransferFunction& transfer)
            {
                transfer.Transfer(config->enabled, "enabled");
                // The copies start as the current hosts, so absent keys read back unchanged, and a
                // refused URL never reaches the config itself.
                core::string events(config->eventsEndPoint.c_str(), kMemTempAlloc);
                core::string newEvents(config->eventsNewEndPoint.c_str(), kMemTempAlloc);
                transfer.Transfer(events, "events_end_point");
                transfer.Transfer(newEvents, "events_new_end_point");
                TakeHttpsHost(config->eventsEndPoint, events, "events_end_point");
                TakeHttpsHost(config->eventsNewEndPoint, newEvents, "events_new_end_point");
                transfer.Transfer(config->protocolVersion, "protocol_version");
                dynamic_array<int32_t> running(kMemTempAlloc);
                transfer.Transfer(running, "app_running_timeout_in_sec");
                ConnectConfig::MergeList(config->appRunningTimeoutInSec, running);
                SessionMember session{&config->session};
                transfer.Transfer(session, "session");
            }
        };
    }

    // [SECTION] The registry
    ConfigHandler* ConfigHandler::Create()
    {
        return MORVA_NEW(ConfigHandler, kMemCloudService)();
    }

    void ConfigHandler::Release()
    {
        // fetch_sub returns the count before the decrement, so 1 means this was the last
        // reference. The acquire-release order makes the other owners' writes visible before
        // destruction. The object must not be used after the final Release.
        if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            // Destroyed and freed in two steps to match the labelled allocation in Create; both
            // must name the same memory label.
            this->~ConfigHandler();
            FreeWithLabel(this, kMemCloudService);
        }
    }

    ConfigListenerArray& ConfigHandler::GetListeners(const char* name)
    {
        Mutex::AutoLock lock(m_Lock);
        // Entries are never removed and a std::map keeps its elements in place, so the returned
        // reference holds while other names are added, for as long as the handler lives.
        return m_Listeners[core::string(name, kMemCloudService)];
    }

    void ConfigHandler::ParseConfig(const char* text)
    {
        JsonReadTransfer reader(text);
        const JsonValue* root = reader.GetCurrentNode();
        if (root == nullptr || !root->IsObject())
            return;
        // Held while the listeners run, so a GetListeners call from another thread waits until the
        // whole document has been handed out.
        Mutex::AutoLock lock(m_Lock);
        for (auto& entry : m_Listeners)
            if (root->HasMember(entry.first.c_str()))
                entry.second.Invoke(entry.first, reader);
    }

    // [SECTION] "connect"
    SessionConfig::SessionConfig() : dispatchRetryInSec(kMemCloudService)
    {
        Fill(dispatchRetryInSec, kDefaultDispatchRetry);
    }

    namespace
    {
        core::string s_DefaultConfigUrl, s_DefaultEventsUrl, s_DefaultNewEventsUrl;

        const char* HttpsOnly(const char* url)
        {
            return IsHttpsUrl(url) ? url : "";
        }
    }

    bool IsHttpsUrl(const char* url)
    {
        return url != nullptr && strncasecmp(url, "https://", 8) == 0 && url[8] != 0;
    }

    // All three defaults are overwritten on each call, and a refused URL leaves its default empty
    // instead of keeping the earlier one.
    void SetConnectServiceUrls(const char* configUrl, const char* eventsUrl, const char* newEventsUrl)
    {
        s_DefaultConfigUrl = HttpsOnly(configUrl);
        s_DefaultEventsUrl = HttpsOnly(eventsUrl);
        s_DefaultNewEventsUrl = HttpsOnly(newEventsUrl);
    }

    // The default hosts are copied here, so a later SetConnectServiceUrls does not change a config
    // that already exists.
    ConnectConfig::ConnectConfig()
        : eventsEndPoint(s_DefaultEventsUrl.c_str(), kMemCloudService), eventsNewEndPoint(s_DefaultNewEventsUrl.c_str(), kMemCloudService),
          configUrl(s_DefaultConfigUrl.c_str(), kMemCloudService), appRunningTimeoutInSec(kMemCloudService)
    {
        Fill(appRunningTimeoutInSec, kDefaultAppRunning);
    }

    // Collects the usable entries first so that the list is touched only once there is something
    // to put in it. Reading {5, 0, 10} gives {5, 10}; {0, 0} or an empty list leaves the old
    // values. Zeros count towards the limit: with 25 entries read, the last five are ignored even
    // if some of the first 20 were 0. Negative entries are kept.
    void ConnectConfig::MergeList(dynamic_array<int32_t>& list, const dynamic_array<int32_t>& read)
    {
        dynamic_array<int32_t> kept(kMemTempAlloc);
        for (size_t i = 0; i < read.size() && i < kMaxListEntries; ++i)
            if (read[i] != 0)
                kept.push_back(read[i]);
        if (kept.empty())
            return;
        list.clear();
        for (int32_t value : kept)
            list.push_back(value);
    }

    void ConnectConfig::Read(JsonReadTransfer& reader)
    {
        const JsonValue* member = reader.FindChild("connect");
        if (member == nullptr || !member->IsObject())
            return;
        // The adapter points at this config, so the transfer updates it in place and keys missing
        // from the document keep what an earlier read stored.
        ConnectMember connect{this};
        reader.Transfer(connect, "connect");
    }

    // [SECTION] "prefs"
    void RemoteSettingsStore::SetNotifier(Notifier notifier)
    {
        s_Notifier.store(notifier != nullptr ? notifier : &CallManagedUpdate);
    }

    // A missing or non-object member returns early, leaving the old settings and posting nothing.
    // Otherwise the notification is posted after the lock's scope has ended, and only when a
    // background worker exists.
    void RemoteSettingsStore::Read(JsonReadTransfer& reader)
    {
        const JsonValue* prefs = reader.FindChild("prefs");
        if (prefs == nullptr || !prefs->IsObject())
            return;
        {
            // Clearing and refilling under one lock means Get sees either the old settings or the
            // complete new set. Names absent from the new document are gone afterwards.
            Mutex::AutoLock lock(m_Lock);
            m_Values.clear();
            for (auto it = prefs->MemberBegin(); it != prefs->MemberEnd(); ++it)
            {
                const JsonValue& value = it->value;
                Value entry;
                // The kind follows how the number is written: 3 is stored as an integer, 3.5 as a
                // double, and 3000000000 matches no branch and is skipped.
                if (value.IsInt())
                {
                    entry.kind = kInteger;
                    entry.integer = value.GetInt();
                }
                else if (value.IsDouble())
                {
                    entry.kind = kDouble;
                    entry.real = value.GetDouble();
                }
                else if (value.IsBool())
                {
                    entry.kind = kBoolean;
                    entry.boolean = value.GetBool();
                }
                else if (value.IsString())
                {
                    entry.kind = kText;
                    entry.text.assign(value.GetString(), value.GetStringLength());
                }
                else
                    continue;  // null, arrays, objects and integers beyond 32 bits
                // When a name occurs twice in the object, the later storable value wins.
                m_Values[core::string(it->name.GetString(), it->name.GetStringLength(), kMemCloudService)] = entry;
            }
        }
        // Managed handlers touch main-thread state.
        if (BackgroundWorker* worker = GetBackgroundWorker())
            worker->PostToMainThread(&NotifyOnMainThread, nullptr);
    }

    bool RemoteSettingsStore::Get(const char* name, Value& out)
    {
        Mutex::AutoLock lock(m_Lock);
        auto found = m_Values.find(core::string(name, kMemTempAlloc));
        if (found == m_Values.end())
            return false;
        // Copied out under the lock, so the caller's value survives a later refill. For an unknown
        // name, out is left as it was.
        out = found->second;
        return true;
    }

    size_t RemoteSettingsStore::GetCount()
    {
        Mutex::AutoLock lock(m_Lock);
        return m_Values.size();
    }
}
}
