#pragma once
// [SECTION] Cloud service events and the event writer.
// Every event the engine posts to its analytics service derives from CloudServiceEvent; the
// writer turns one event into one line of compact JSON inside a CloudEventRecord, the unit
// the data producer groups into blocks (DataBlock.h) and the dispatcher posts.
//
// JSON forms (members in the order written, no blanks, no line break):
//   version v > 0, service s:   {"type":"s.name.vV","msg":{"ts":T,...own members}}
//   version v > 0, no service:  {"type":"name.vV","msg":{...}}
//   version 0:                  {"type":"name","ts":T,...own members}
// "ts" is milliseconds since 1970 as a plain unsigned integer.
//
// Delivery flags (per class): 1 closes the event's block at once, 2 saves it at once.
// Record groups: 0/1 the block's default request format, 2 format 2, 3 a raw request to the
// record's URL (DataDispatcher.h).
//
// Events are stack values of their sender's thread; records are reference counted (atomic)
// and cross threads. Everything is allocated in the label "CloudService".

#include <stdint.h>

#include <atomic>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class JsonWriteTransfer;

namespace MorvaEngine
{
namespace CloudWebService
{
    class DataProducer;
    class CloudEventRecord;

    enum CloudEventDeliveryFlags : int32_t
    {
        kDeliverWhenBlockCloses = 0,
        kDeliverCloseBlock = 1,
        kDeliverSaveBlock = 2,
    };

    enum CloudEventGroup : int32_t
    {
        kEventGroupDefault = 0,
        kEventGroupFormat2 = 2,
        kEventGroupRaw = 3,
    };

    class CloudServiceEvent
    {
    public:
        CloudServiceEvent(const char* name, int32_t deliveryFlags);
        virtual ~CloudServiceEvent();
        CloudServiceEvent(const CloudServiceEvent&) = delete;
        CloudServiceEvent& operator=(const CloudServiceEvent&) = delete;

        // The event's own members; derived classes call the base ("ts") first.
        virtual void WriteFields(JsonWriteTransfer& writer);

        // The event writer: renders event into record.text (the record's other fields are
        // the caller's). service may be null.
        static void WriteRecord(CloudServiceEvent& event, CloudEventRecord& record, uint32_t version, const char* service);

        const core::string& GetName() const { return m_Name; }
        int32_t GetDeliveryFlags() const { return m_DeliveryFlags; }
        uint64_t GetTimestamp() const { return m_Timestamp; }
        void SetTimestamp(uint64_t milliseconds) { m_Timestamp = milliseconds; }

    protected:
        core::string m_Name;
        int32_t m_DeliveryFlags;
        uint64_t m_Timestamp = 0;
    };

    // One queued event: its JSON line and how it is to be delivered.
    class CloudEventRecord
    {
    public:
        // Reference count 1.
        static CloudEventRecord* Create();

        void Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
        // Frees the record when the last reference goes.
        void Release();
        int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_relaxed); }
        ~CloudEventRecord() = default;  // Release frees it

        core::string text;       // the event's JSON, one line
        core::string url;        // group 3: where the event is posted; otherwise empty
        int32_t flags = 0;       // CloudEventDeliveryFlags
        DataProducer* owner = nullptr;
        int32_t group = kEventGroupDefault;

    private:
        CloudEventRecord();
        std::atomic<int32_t> m_ReferenceCount{1};
    };

    // The dispatcher's report of a block folder it could not delete (delivery flags 1).
    class DataErrorEvent : public CloudServiceEvent
    {
    public:
        struct FileReport
        {
            core::string name;
            int32_t result = 0;  // 1 when the file was missing or could be deleted
            int32_t locked = 0;  // the file system's answer; 0 when not asked
        };

        // Made with two file reports, "e" (events) and "s" (session header).
        DataErrorEvent();

        void WriteFields(JsonWriteTransfer& writer) override;

        core::string path;    // the archive folder
        core::string folder;  // the block folder's name
        FileReport files[2];
    };
}
}
