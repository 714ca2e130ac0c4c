#include "Runtime/Network/Connect/PersistentValues.h"

#include "Runtime/Objects/Serialize/JsonReadTransfer.h"
#include "Runtime/Objects/Serialize/JsonWriteTransfer.h"

namespace MorvaEngine
{
namespace Connect
{
    const char* const kAnalyticsValuesKey = "morva.analytics_values";
    const char* const kAnalyticsValuesFile = "values";

    namespace
    {
        template<class TransferFunction>
        void TransferBase(BasePersistentValues& values, TransferFunction& transfer)
        {
            transfer.Transfer(values.configEtag, "config_etag");
            transfer.Transfer(values.appInfoHash, "app_info_hash");
            transfer.Transfer(values.appInstalled, "app_installed");
            transfer.Transfer(values.engineVersion, "engine_ver");
            transfer.Transfer(values.appVersion, "app_ver");
        }
    }

    BasePersistentValues::BasePersistentValues()
        : configEtag(kMemCloudService), engineVersion(kMemCloudService), appVersion(kMemCloudService)
    {
    }

    void BasePersistentValues::Reset()
    {
        appInfoHash = 0;
        appInstalled = false;
        configEtag.resize(0);
    }

    void BasePersistentValues::Read(JsonReadTransfer& reader)
    {
        TransferBase(*this, reader);
    }

    void BasePersistentValues::Write(JsonWriteTransfer& writer)
    {
        TransferBase(*this, writer);
    }

    core::string BasePersistentValues::ToJson()
    {
        JsonWriteTransfer writer;
        Write(writer);
        core::string text(kMemCloudService);
        writer.OutputToString(text, JsonWriteTransfer::kOutputCompact);
        return text;
    }

    void BasePersistentValues::FromJson(const core::string& text)
    {
        if (text.empty())
            return;
        JsonReadTransfer reader(text.c_str());
        Read(reader);
    }

    void PersistentValues::Reset()
    {
        BasePersistentValues::Reset();
        customEventTime = 0;
        customEventCount = 0;
    }

    void PersistentValues::Read(JsonReadTransfer& reader)
    {
        BasePersistentValues::Read(reader);
        reader.Transfer(customEventTime, "custom_event_time");
        reader.Transfer(customEventCount, "custom_event_count");
    }

    void PersistentValues::Write(JsonWriteTransfer& writer)
    {
        BasePersistentValues::Write(writer);
        writer.Transfer(customEventTime, "custom_event_time");
        writer.Transfer(customEventCount, "custom_event_count");
    }
}
}
