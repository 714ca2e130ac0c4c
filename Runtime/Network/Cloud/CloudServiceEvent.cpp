#include "Runtime/Network/Cloud/CloudServiceEvent.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/Serialize/JsonWriteTransfer.h"

namespace MorvaEngine
{
namespace CloudWebService
{
    namespace
    {
        // The "msg" object: the event's members one level down.
        struct EventMembers
        {
            CloudServiceEvent* event;
            static const char* GetTypeString() { return "CloudServiceEventMembers"; }
            static constexpr bool kMightContainPPtr = false;
            template<class TransferFunction>
            void Transfer(TransferFunction& transfer)
            {
                event->WriteFields(transfer);
            }
        };

        struct FileReportMembers
        {
            DataErrorEvent::FileReport* report;
            static const char* GetTypeString() { return "CloudFileReport"; }
            static constexpr bool kMightContainPPtr = false;
            template<class TransferFunction>
            void Transfer(TransferFunction& transfer)
            {
                transfer.Transfer(report->name, "name");
                transfer.Transfer(report->result, "result");
                transfer.Transfer(report->locked, "locked");
            }
        };

        struct ErrorParameters
        {
            DataErrorEvent* event;
            static const char* GetTypeString() { return "CloudErrorParameters"; }
            static constexpr bool kMightContainPPtr = false;
            template<class TransferFunction>
            void Transfer(TransferFunction& transfer)
            {
                transfer.Transfer(event->path, "path");
                transfer.Transfer(event->folder, "folder");
                dynamic_array<FileReportMembers> files(kMemTempAlloc);
                for (DataErrorEvent::FileReport& report : event->files)
                    files.push_back(FileReportMembers{&report});
                transfer.Transfer(files, "files");
            }
        };
    }

    CloudServiceEvent::CloudServiceEvent(const char* name, int32_t deliveryFlags)
        : m_Name(name, kMemCloudService), m_DeliveryFlags(deliveryFlags)
    {
    }

    CloudServiceEvent::~CloudServiceEvent() = default;

    void CloudServiceEvent::WriteFields(JsonWriteTransfer& writer)
    {
        writer.Transfer(m_Timestamp, "ts");
    }

    void CloudServiceEvent::WriteRecord(CloudServiceEvent& event, CloudEventRecord& record, uint32_t version, const char* service)
    {
        JsonWriteTransfer writer;
        if (version != 0)
        {
            core::string type = service != nullptr
                ? Format("%s.%s.v%u", service, event.m_Name.c_str(), version)
                : Format("%s.v%u", event.m_Name.c_str(), version);
            writer.Transfer(type, "type");
            EventMembers members{&event};
            writer.Transfer(members, "msg");
        }
        else
        {
            writer.Transfer(event.m_Name, "type");
            event.WriteFields(writer);
        }
        writer.OutputToString(record.text, JsonWriteTransfer::kOutputCompact);
    }

    CloudEventRecord::CloudEventRecord() : text(kMemCloudService), url(kMemCloudService) {}

    CloudEventRecord* CloudEventRecord::Create()
    {
        return MORVA_NEW(CloudEventRecord, kMemCloudService)();
    }

    void CloudEventRecord::Release()
    {
        if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            MORVA_DELETE(this, kMemCloudService);
    }

    DataErrorEvent::DataErrorEvent()
        : CloudServiceEvent("error", kDeliverCloseBlock), path(kMemCloudService), folder(kMemCloudService)
    {
        files[0].name = "e";
        files[1].name = "s";
    }

    void DataErrorEvent::WriteFields(JsonWriteTransfer& writer)
    {
        CloudServiceEvent::WriteFields(writer);
        core::string name("delete_failed", kMemTempAlloc);
        writer.Transfer(name, "name");
        ErrorParameters parameters{this};
        writer.Transfer(parameters, "custom_params");
    }
}
}
