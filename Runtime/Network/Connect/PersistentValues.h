#pragma once
// [SECTION] What the connect client remembers between runs, as one JSON object: "config_etag",
// "app_info_hash", "app_installed", "engine_ver", "app_ver" (BasePersistentValues), then
// "custom_event_time" and "custom_event_count" (stored and reset only). Kept in the analytics
// handler's file "values", or in the preference "morva.analytics_values" when there is no
// persistent data folder. Reading leaves absent keys as they were; an empty or unreadable
// text leaves every value.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"

class JsonReadTransfer;
class JsonWriteTransfer;

namespace MorvaEngine
{
namespace Connect
{
    extern const char* const kAnalyticsValuesKey;  // "morva.analytics_values"
    extern const char* const kAnalyticsValuesFile; // "values"

    class BasePersistentValues
    {
    public:
        BasePersistentValues();
        virtual ~BasePersistentValues() {}
        // Hash, install flag and entity tag cleared; the versions stay.
        virtual void Reset();
        virtual void Read(JsonReadTransfer& reader);
        virtual void Write(JsonWriteTransfer& writer);

        // The JSON object text; parsing one (a text that does not parse changes nothing).
        core::string ToJson();
        void FromJson(const core::string& text);

        core::string configEtag;
        uint32_t appInfoHash = 0;
        bool appInstalled = false;
        core::string engineVersion;
        core::string appVersion;
    };

    class PersistentValues : public BasePersistentValues
    {
    public:
        void Reset() override;
        void Read(JsonReadTransfer& reader) override;
        void Write(JsonWriteTransfer& writer) override;

        uint64_t customEventTime = 0;
        uint32_t customEventCount = 0;
    };
}
}
