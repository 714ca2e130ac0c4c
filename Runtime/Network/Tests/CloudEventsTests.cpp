// The cloud event writer's JSON forms and the cloud job scheduler's worker.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Network/Cloud/CloudJobScheduler.h"
#include "Runtime/Network/Cloud/CloudServiceEvent.h"
#include "Runtime/Objects/Serialize/JsonWriteTransfer.h"

namespace cloud_events_tests
{
    using namespace MorvaEngine::CloudWebService;

    class AppStart : public CloudServiceEvent
    {
    public:
        AppStart() : CloudServiceEvent("appStart", kDeliverWhenBlockCloses) {}
    };

    class WithMembers : public CloudServiceEvent
    {
    public:
        WithMembers() : CloudServiceEvent("custom", kDeliverSaveBlock) {}
        void WriteFields(JsonWriteTransfer& writer) override
        {
            CloudServiceEvent::WriteFields(writer);
            writer.Transfer(count, "count");
            writer.Transfer(label, "label");
        }
        int32_t count = -3;
        core::string label = core::string("a \"b\"");
    };

    std::string Render(CloudServiceEvent& event, uint32_t version, const char* service)
    {
        CloudEventRecord* record = CloudEventRecord::Create();
        CloudServiceEvent::WriteRecord(event, *record, version, service);
        std::string text = record->text.c_str();
        record->Release();
        return text;
    }

    struct FormCase
    {
        uint64_t ts;
        uint32_t version;
        const char* service;
        const char* expected;
    };

    TEST(CloudEventWriter, WritesTheVersionedAndFlatForms)
    {
        const FormCase cases[] = {
            {1000, 1, "analytics", "{\"type\":\"analytics.appStart.v1\",\"msg\":{\"ts\":1000}}"},
            {1000, 0, "analytics", "{\"type\":\"appStart\",\"ts\":1000}"},
            {1000, 2, nullptr, "{\"type\":\"appStart.v2\",\"msg\":{\"ts\":1000}}"},
            {1099511627776ull, 1, "analytics", "{\"type\":\"analytics.appStart.v1\",\"msg\":{\"ts\":1099511627776}}"},
        };
        for (const FormCase& c : cases)
        {
            AppStart event;
            event.SetTimestamp(c.ts);
            EXPECT_EQ(Render(event, c.version, c.service), c.expected) << c.version;
        }
    }

    TEST(CloudEventWriter, DerivedMembersFollowTheStamp)
    {
        WithMembers event;
        event.SetTimestamp(7);
        EXPECT_EQ(Render(event, 1, "analytics"),
                  "{\"type\":\"analytics.custom.v1\",\"msg\":{\"ts\":7,\"count\":-3,\"label\":\"a \\\"b\\\"\"}}");
        EXPECT_EQ(event.GetDeliveryFlags(), kDeliverSaveBlock);
    }

    TEST(CloudEventWriter, TheErrorEventCarriesBothFileReports)
    {
        DataErrorEvent event;
        event.SetTimestamp(5);
        event.path = "/archive";
        event.folder = "170000000000000.0badf00d";
        event.files[0].result = 1;
        event.files[1].locked = 1;
        EXPECT_EQ(event.GetDeliveryFlags(), kDeliverCloseBlock);
        EXPECT_EQ(Render(event, 0, nullptr),
                  "{\"type\":\"error\",\"ts\":5,\"name\":\"delete_failed\",\"custom_params\":{\"path\":\"/archive\","
                  "\"folder\":\"170000000000000.0badf00d\",\"files\":[{\"name\":\"e\",\"result\":1,\"locked\":0},"
                  "{\"name\":\"s\",\"result\":0,\"locked\":1}]}}");
    }

    TEST(CloudEventRecordTest, TheLastReleaseFreesTheRecord)
    {
        CloudEventRecord* record = CloudEventRecord::Create();
        EXPECT_EQ(record->GetReferenceCount(), 1);
        record->Retain();
        record->Release();
        EXPECT_EQ(record->GetReferenceCount(), 1);
        record->Release();  // the leak checker of the sanitizer runs sees the rest
    }

    // [SECTION] The scheduler
    struct DrainState
    {
        CloudJobScheduler* scheduler;
        std::atomic<int> ran{0};
        std::atomic<int> followUps{0};
        std::string threadName;
        size_t stackBytes = 0;
    };

    void FollowUp(void* data)
    {
        static_cast<DrainState*>(data)->followUps++;
    }

    void SlowJobThatSchedulesMore(void* data)
    {
        DrainState* state = static_cast<DrainState*>(data);
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        state->threadName = name;
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0)
        {
            pthread_attr_getstacksize(&attributes, &state->stackBytes);
            pthread_attr_destroy(&attributes);
        }
        usleep(20000);  // Stop is called meanwhile
        state->scheduler->ScheduleJob(&FollowUp, state);
        state->scheduler->ScheduleJob(&FollowUp, state);
        state->ran++;
    }

    TEST(CloudJobSchedulerTest, StopDrainsJobsAndTheirFollowUpsThenJoins)
    {
        CloudJobScheduler scheduler;
        DrainState state;
        state.scheduler = &scheduler;
        ASSERT_TRUE(scheduler.Start());
        EXPECT_FALSE(scheduler.Start());
        scheduler.ScheduleJob(&SlowJobThatSchedulesMore, &state);
        EXPECT_TRUE(scheduler.Stop());
        EXPECT_EQ(state.ran.load(), 1);
        EXPECT_EQ(state.followUps.load(), 2);
        EXPECT_EQ(state.threadName, "Worker Thread");
        EXPECT_GE(state.stackBytes, CloudJobScheduler::GetWorkerStackBytes());
        EXPECT_GT(CloudJobScheduler::GetWorkerStackBytes(), 32768u);
        EXPECT_FALSE(scheduler.Stop());
    }

    TEST(CloudJobSchedulerTest, StartsAgainAfterAStopAndANeverStartedOneStopsFalse)
    {
        CloudJobScheduler never;
        EXPECT_FALSE(never.Stop());

        CloudJobScheduler scheduler;
        DrainState state;
        for (int round = 0; round < 2; ++round)
        {
            ASSERT_TRUE(scheduler.Start());
            scheduler.ScheduleJob(&FollowUp, &state);
            ASSERT_TRUE(scheduler.Stop());
        }
        EXPECT_EQ(state.followUps.load(), 2);
        EXPECT_TRUE(scheduler.Start());  // the destructor stops it
    }
}
