// The engine-side platform queues: platform events, native messages, touches, acceleration
// samples, Game Center results and the motion values.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Platform/Host/HostInputStandIn.h"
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

    TouchRecord Touch(int finger, int phase, float x = 0, float dx = 0)
    {
        TouchRecord touch = {};
        touch.fingerId = finger;
        touch.phase = phase;
        touch.position[0] = x;
        touch.deltaPosition[0] = dx;
        return touch;
    }

    struct PublishedTouch
    {
        int finger;
        int phase;
        float delta;
        bool operator==(const PublishedTouch& o) const { return finger == o.finger && phase == o.phase && delta == o.delta; }
    };

    std::vector<PublishedTouch> Published()
    {
        std::vector<PublishedTouch> touches;
        for (int i = 0; i < GetTouchCount(); ++i)
        {
            TouchRecord touch;
            EXPECT_TRUE(GetTouchRecord(i, touch));
            touches.push_back({touch.fingerId, touch.phase, touch.deltaPosition[0]});
        }
        return touches;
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
            TouchInputShutdown();
            AccelerationEvent sink[kMaxQueuedAccelerationEvents];
            TakeAccelerationEvents(sink, kMaxQueuedAccelerationEvents);
            GetHostMotionValues() = HostMotionValues();
            s_Delivered.clear();
        }
    };

    std::vector<PublishedTouch> Touches(std::initializer_list<PublishedTouch> list)
    {
        return std::vector<PublishedTouch>(list);
    }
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

// [SECTION] Touch input
TEST_F(HostPlatformQueues, TouchesWaitUntilTouchInputStarts)
{
    EXPECT_FALSE(TouchInputIsStarted());
    TouchInputQueueTouch(Touch(1, TouchRecord::kBegan));
    TouchInputProcessQueued();
    EXPECT_EQ(GetTouchCount(), 0);

    TouchInputStart();
    EXPECT_TRUE(TouchInputIsStarted());
    TouchInputProcessQueued();
    EXPECT_EQ(Published(), Touches({{1, TouchRecord::kBegan, 0}}));
}

TEST_F(HostPlatformQueues, AFrameWithoutTouchesHoldsTheFingersThatAreDown)
{
    TouchInputStart();
    TouchInputQueueTouch(Touch(1, TouchRecord::kMoved, 10, 4));
    TouchInputQueueTouch(Touch(2, TouchRecord::kEnded));
    TouchInputQueueTouch(Touch(3, TouchRecord::kCancelled));
    TouchInputQueueTouch(Touch(4, TouchRecord::kBegan));
    TouchInputProcessQueued();
    EXPECT_EQ(Published(), Touches({{1, TouchRecord::kMoved, 4}, {2, TouchRecord::kEnded, 0},
                                    {3, TouchRecord::kCancelled, 0}, {4, TouchRecord::kBegan, 0}}));

    TouchInputProcessQueued();
    EXPECT_EQ(Published(), Touches({{1, TouchRecord::kStationary, 0}, {4, TouchRecord::kStationary, 0}}));
    TouchRecord held;
    ASSERT_TRUE(GetTouchRecord(0, held));
    EXPECT_EQ(held.position[0], 10.0f);

    // The next queued frame replaces them.
    TouchInputQueueTouch(Touch(4, TouchRecord::kEnded));
    TouchInputProcessQueued();
    EXPECT_EQ(Published(), Touches({{4, TouchRecord::kEnded, 0}}));
    TouchInputProcessQueued();
    EXPECT_EQ(GetTouchCount(), 0);
}

TEST_F(HostPlatformQueues, ShutdownEndsEveryTouchAndStopsProcessing)
{
    TouchInputStart();
    TouchInputQueueTouch(Touch(1, TouchRecord::kBegan));
    TouchInputProcessQueued();
    TouchInputQueueTouch(Touch(2, TouchRecord::kBegan));

    TouchInputShutdown();
    EXPECT_FALSE(TouchInputIsStarted());
    EXPECT_EQ(GetTouchCount(), 0);
    TouchInputStart();
    TouchInputProcessQueued();
    EXPECT_EQ(GetTouchCount(), 0) << "the touch queued before the shutdown is gone";
}

TEST_F(HostPlatformQueues, AFrameKeepsAtMostTheQueueCapacityOfTouches)
{
    TouchInputStart();
    for (int i = 0; i < kTouchInputMaxQueuedTouches + 5; ++i)
        TouchInputQueueTouch(Touch(i, TouchRecord::kBegan));
    TouchInputProcessQueued();
    ASSERT_EQ(GetTouchCount(), (int)kTouchInputMaxQueuedTouches);
    TouchRecord last;
    ASSERT_TRUE(GetTouchRecord(kTouchInputMaxQueuedTouches - 1, last));
    EXPECT_EQ(last.fingerId, kTouchInputMaxQueuedTouches - 1);
}

// [SECTION] Acceleration events
TEST_F(HostPlatformQueues, AccelerationSamplesComeOutOldestFirst)
{
    QueueAccelerationEvent(1, 2, 3, 0.5);
    QueueAccelerationEvent(4, 5, 6, 1.0);
    QueueAccelerationEvent(7, 8, 9, 1.5);

    AccelerationEvent out[4] = {};
    EXPECT_EQ(TakeAccelerationEvents(out, 2), 2);
    EXPECT_EQ(out[0].x, 1.0f);
    EXPECT_EQ(out[0].z, 3.0f);
    EXPECT_EQ(out[0].timestamp, 0.5);
    EXPECT_EQ(out[1].y, 5.0f);
    EXPECT_EQ(TakeAccelerationEvents(out, 4), 1);
    EXPECT_EQ(out[0].timestamp, 1.5);
    EXPECT_EQ(TakeAccelerationEvents(out, 4), 0);
    EXPECT_EQ(TakeAccelerationEvents(nullptr, 4), 0);
}

TEST_F(HostPlatformQueues, AFullAccelerationStoreDropsTheOldestSamples)
{
    const int total = kMaxQueuedAccelerationEvents + 10;
    for (int i = 0; i < total; ++i)
        QueueAccelerationEvent((float)i, 0, 0, i);

    AccelerationEvent out[kMaxQueuedAccelerationEvents + 1];
    ASSERT_EQ(TakeAccelerationEvents(out, kMaxQueuedAccelerationEvents + 1), (int)kMaxQueuedAccelerationEvents);
    for (int i = 0; i < kMaxQueuedAccelerationEvents; ++i)
        ASSERT_EQ(out[i].timestamp, (double)(10 + i)) << i;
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
