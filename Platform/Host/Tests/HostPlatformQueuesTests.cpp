// The engine-side platform queues: platform events, native messages, Game Center results
// and the motion values.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Platform/Host/HostPlatformQueues.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace
{
    // What the queued functions did, in order.
    std::vector<int> s_Delivered;

    void DeliverInt(void* data)
    {
        s_Delivered.push_back((int)(intptr_t)data);
    }

    void* Tag(int value)
    {
        return (void*)(intptr_t)value;
    }

    // Queues another event while being delivered.
    void QueueFollowUp(void* data)
    {
        DeliverInt(data);
        PlatformEventQueueAdd(DeliverInt, Tag(99));
    }

    void QueueFollowUpResult(void* data)
    {
        DeliverInt(data);
        GameCenterResultQueueAdd(DeliverInt, Tag(99));
    }

    // Leaves every queue empty on both sides of a test.
    class HostPlatformQueues : public ::testing::Test
    {
    protected:
        void SetUp() override { Drain(); }
        void TearDown() override { Drain(); }

        static void Drain()
        {
            PlatformEventQueueDeliver();
            while (GameCenterResultQueueGetCount() != 0)
                GameCenterResultQueueDeliverOne();
            GetNativeMessageQueue().Clear();
            GetHostMotionValues() = HostMotionValues();
            s_Delivered.clear();
        }
    };

}

// [SECTION] Platform events
TEST_F(HostPlatformQueues, PlatformEventsAreDeliveredOnceInOrder)
{
    for (int i = 1; i <= 3; ++i)
        PlatformEventQueueAdd(DeliverInt, Tag(i));
    EXPECT_EQ(PlatformEventQueueGetCount(), 3u);
    EXPECT_TRUE(s_Delivered.empty()) << "nothing runs before delivery";

    PlatformEventQueueDeliver();
    EXPECT_EQ(s_Delivered, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(PlatformEventQueueGetCount(), 0u);
    PlatformEventQueueDeliver();
    EXPECT_EQ(s_Delivered.size(), 3u);
}

TEST_F(HostPlatformQueues, AnEventQueuedDuringDeliveryWaitsForTheNextOne)
{
    PlatformEventQueueAdd(QueueFollowUp, Tag(1));
    PlatformEventQueueAdd(DeliverInt, Tag(2));
    PlatformEventQueueDeliver();
    EXPECT_EQ(s_Delivered, (std::vector<int>{1, 2}));
    EXPECT_EQ(PlatformEventQueueGetCount(), 1u);
    PlatformEventQueueDeliver();
    EXPECT_EQ(s_Delivered, (std::vector<int>{1, 2, 99}));
}

TEST_F(HostPlatformQueues, NullFunctionsAreRefused)
{
    threads_test::LogCapture log;
    PlatformEventQueueAdd(nullptr, Tag(1));
    GameCenterResultQueueAdd(nullptr, Tag(1));
    EXPECT_EQ(log.Messages().size(), 2u);
    EXPECT_EQ(PlatformEventQueueGetCount(), 0u);
    EXPECT_EQ(GameCenterResultQueueGetCount(), 0u);
}

// [SECTION] Game Center results
TEST_F(HostPlatformQueues, GameCenterDeliversExactlyOneResultPerCall)
{
    for (int i = 1; i <= 3; ++i)
        GameCenterResultQueueAdd(DeliverInt, Tag(i));

    GameCenterResultQueueDeliverOne();
    EXPECT_EQ(s_Delivered, (std::vector<int>{1}));
    EXPECT_EQ(GameCenterResultQueueGetCount(), 2u);
    GameCenterResultQueueDeliverOne();
    GameCenterResultQueueDeliverOne();
    EXPECT_EQ(s_Delivered, (std::vector<int>{1, 2, 3}));
    GameCenterResultQueueDeliverOne();
    EXPECT_EQ(s_Delivered.size(), 3u) << "an empty queue delivers nothing";
}

TEST_F(HostPlatformQueues, AResultQueuedDuringDeliveryGoesLast)
{
    GameCenterResultQueueAdd(QueueFollowUpResult, Tag(1));
    GameCenterResultQueueAdd(DeliverInt, Tag(2));
    GameCenterResultQueueDeliverOne();
    EXPECT_EQ(s_Delivered, (std::vector<int>{1}));
    GameCenterResultQueueDeliverOne();
    GameCenterResultQueueDeliverOne();
    EXPECT_EQ(s_Delivered, (std::vector<int>{1, 2, 99}));
}

// [SECTION] Native messages
TEST_F(HostPlatformQueues, NativeMessagesComeOutFirstInFirstOut)
{
    NativeMessageQueue& queue = GetNativeMessageQueue();
    EXPECT_EQ(&queue, &GetNativeMessageQueue());
    SendMessage("Main", "OnPurchase", "receipt-1");
    queue.Push("Canvas", "OnLayout", "");
    SendMessage(nullptr, nullptr, nullptr);
    EXPECT_EQ(queue.GetCount(), 3u);

    core::string object, method, text;
    const struct { const char* object; const char* method; const char* text; } expected[] = {
        {"Main", "OnPurchase", "receipt-1"}, {"Canvas", "OnLayout", ""}, {"", "", ""},
    };
    for (const auto& e : expected)
    {
        ASSERT_TRUE(queue.Pop(object, method, text));
        EXPECT_STREQ(object.c_str(), e.object);
        EXPECT_STREQ(method.c_str(), e.method);
        EXPECT_STREQ(text.c_str(), e.text);
    }
    EXPECT_FALSE(queue.Pop(object, method, text));
    EXPECT_STREQ(object.c_str(), "") << "an empty queue leaves the outputs";
    EXPECT_EQ(queue.GetCount(), 0u);

    queue.Push("A", "B", "C");
    queue.Clear();
    EXPECT_FALSE(queue.Pop(object, method, text));
}

TEST_F(HostPlatformQueues, NativeMessagesFromSeveralThreadsKeepEachThreadsOrder)
{
    const int kThreads = 4, kPerThread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i)
                SendMessage(std::to_string(t).c_str(), "M", std::to_string(i).c_str());
        });
    for (std::thread& thread : threads)
        thread.join();

    NativeMessageQueue& queue = GetNativeMessageQueue();
    EXPECT_EQ(queue.GetCount(), (size_t)(kThreads * kPerThread));
    std::vector<int> next(kThreads, 0);
    core::string object, method, text;
    while (queue.Pop(object, method, text))
    {
        const int t = std::stoi(object.c_str());
        ASSERT_EQ(std::stoi(text.c_str()), next[t]) << "thread " << t;
        ++next[t];
    }
    EXPECT_EQ(next, std::vector<int>(kThreads, kPerThread));
}

// [SECTION] Motion values
TEST_F(HostPlatformQueues, MotionValuesStartAtRest)
{
    const HostMotionValues& values = GetHostMotionValues();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(values.gyroRotationRate[i], 0.0f);
        EXPECT_EQ(values.deviceMotionRotationRate[i], 0.0f);
        EXPECT_EQ(values.gravity[i], 0.0f);
        EXPECT_EQ(values.userAcceleration[i], 0.0f);
        EXPECT_EQ(values.attitude[i], 0.0);
    }
    EXPECT_EQ(values.attitude[3], 1.0) << "identity attitude";
}
