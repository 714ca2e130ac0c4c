// The engine-side platform queues: platform events, native messages, Game Center results
// and the motion values.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Platform/Host/HostPlatformQueues.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace host_platform_queues_tests
{

namespace
{
    // What the queued functions did, in order.
    std::vector<int> s_Delivered;

    // The pointer carries a plain number made by Tag, not an address, so it is cast back to int
    // and must not be dereferenced.
    void DeliverInt(void* data)
    {
        s_Delivered.push_back((int)(intptr_t)data);
    }

    void* Tag(int value)
    {
        // Going through intptr_t matches the width of a pointer, so the int survives the round
        // trip to DeliverInt unchanged.
        return (void*)(intptr_t)value;
    }

    // Queues another event while being delivered.
    void QueueFollowUp(void* data)
    {
        // Its own value is recorded before the follow-up is queued, so 99 in s_Delivered marks the
        // later delivery.
        DeliverInt(data);
        PlatformEventQueueAdd(DeliverInt, Tag(99));
    }

    // The same trick on the Game Center queue. It needs its own function because the follow-up has
    // to land in the queue that is delivering.
    void QueueFollowUpResult(void* data)
    {
        DeliverInt(data);
        GameCenterResultQueueAdd(DeliverInt, Tag(99));
    }

    // Leaves every queue empty on both sides of a test.
    class HostPlatformQueues : public ::testing::Test
    {
    protected:
        // The queues and the motion values outlive a test, so they are emptied on both sides:
        // before, against leftovers from elsewhere, and after, so that nothing leaks into the next
        // test.
        void SetUp() override { Drain(); }
        void TearDown() override { Drain(); }

        static void Drain()
        {
            // One call suffices as long as a test leaves no event behind that queues another,
            // because a follow-up would wait for the next delivery.
            PlatformEventQueueDeliver();
            // A call delivers a single result, so the count is checked again each time round. This
            // also drains results that were queued by the ones just delivered.
            while (GameCenterResultQueueGetCount() != 0)
                GameCenterResultQueueDeliverOne();
            GetNativeMessageQueue().Clear();
            GetHostMotionValues() = HostMotionValues();
            // Cleared last, because the draining above may itself run DeliverInt and append to the
            // list.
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
    // A second delivery with nothing queued must not repeat the three events, which shows that
    // they were removed and not just run.
    PlatformEventQueueDeliver();
    EXPECT_EQ(s_Delivered.size(), 3u);
}

TEST_F(HostPlatformQueues, AnEventQueuedDuringDeliveryWaitsForTheNextOne)
{
    // The first delivery runs 1 and 2 and leaves the 99 queued by the first event as the single
    // one waiting. The second delivery then runs it. Without that cut-off, an event that keeps
    // requeuing itself would hold the delivery forever.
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
    // The capture has to exist before the two adds, since it counts the one message that each
    // refusal logs.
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
    // A fourth call on the now empty queue must be harmless, so callers need not check the count
    // first.
    GameCenterResultQueueDeliverOne();
    EXPECT_EQ(s_Delivered.size(), 3u) << "an empty queue delivers nothing";
}

TEST_F(HostPlatformQueues, AResultQueuedDuringDeliveryGoesLast)
{
    // With one result per call it takes three calls: 1 runs and queues 99 behind the waiting 2,
    // then 2 runs, then 99.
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
    // Both calls must return the same object, otherwise messages sent through NativeSendMessage
    // would not show up in the queue held here.
    EXPECT_EQ(&queue, &GetNativeMessageQueue());
    NativeSendMessage("Main", "OnPurchase", "receipt-1");
    // Fields not set here test the defaults: the first message keeps a value of kind kNone, and
    // the second keeps an empty method name.
    NativeMessage pushed[2];
    pushed[0].objectName = NativeText("Canvas");
    pushed[0].methodName = NativeText("OnLayout");
    pushed[1].objectName = NativeText("Board");
    pushed[1].value.kind = NativeMessageValue::kInt;
    pushed[1].value.intValue = 7;
    queue.Push(pushed, 2);
    // Null arguments do not drop the message. It still counts, giving 1 + 2 + 1 = 4, and comes out
    // with empty texts and kind kString.
    NativeSendMessage(nullptr, nullptr, nullptr);
    EXPECT_EQ(queue.GetCount(), 4u);

    // Messages sent as text carry -1 in intValue, while a value that was never set reads 0. The
    // rows are in the order of queuing.
    const struct { const char* object; const char* method; int32_t kind; const char* text; int32_t intValue; } expected[] = {
        {"Main", "OnPurchase", NativeMessageValue::kString, "receipt-1", -1},
        {"Canvas", "OnLayout", NativeMessageValue::kNone, "", 0},
        {"Board", "", NativeMessageValue::kInt, "", 7},
        {"", "", NativeMessageValue::kString, "", -1},
    };
    // One object is reused for all the pops, so each pop has to overwrite what the previous one
    // left. The third row, for instance, expects an empty method name after "OnLayout".
    NativeMessage out;
    for (const auto& e : expected)
    {
        ASSERT_TRUE(queue.Pop(out));
        EXPECT_STREQ(out.objectName.c_str(), e.object);
        EXPECT_STREQ(out.methodName.c_str(), e.method);
        EXPECT_EQ(out.value.kind, e.kind);
        EXPECT_STREQ(out.value.text.c_str(), e.text);
        EXPECT_EQ(out.value.intValue, e.intValue);
    }
    EXPECT_EQ(out.value.floatValue, -1.0f) << "a sent text carries -1 besides";
    EXPECT_FALSE(queue.Pop(out));
    EXPECT_STREQ(out.objectName.c_str(), "") << "an empty queue leaves the output";
    EXPECT_EQ(queue.GetCount(), 0u);

    NativeSendMessage("A", "B", "C");
    queue.Clear();
    EXPECT_FALSE(queue.Pop(out));
}

TEST_F(HostPlatformQueues, NativeTextsOwnTheirBytes)
{
    struct Case
    {
        const char* text;
        int length;
        uint32_t expectedLength;
        const char* expected;  // null: no bytes held
    };
    // A length of -1 measures up to the terminator, and 3 cuts "hello" to "hel". When the result
    // is empty no block is held, and a null source counts as empty whatever length is given.
    const Case cases[] = {
        {"hello", -1, 5, "hello"}, {"hello", 3, 3, "hel"}, {"", -1, 0, nullptr}, {nullptr, 4, 0, nullptr}, {"x", 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        std::string buffer = c.text != nullptr ? c.text : "";
        NativeText text(c.text != nullptr ? buffer.c_str() : nullptr, c.length);
        // Overwrites the characters in place at the same size, so a text that had merely kept the
        // pointer would now read "#####" instead of "hello".
        buffer.assign(buffer.size(), '#');  // the sender's buffer may go at once
        EXPECT_EQ(text.GetLength(), c.expectedLength);
        if (c.expected == nullptr)
            EXPECT_EQ(text.GetChars(), nullptr);
        else
            EXPECT_STREQ(text.GetChars(), c.expected);
        NativeText copy(text);
        // GetChars returns null for an empty text, but c_str gives an empty string, so c_str can
        // be passed on without a null check.
        EXPECT_STREQ(copy.c_str(), c.expected != nullptr ? c.expected : "");
        EXPECT_TRUE(copy.GetChars() == nullptr || copy.GetChars() != text.GetChars()) << "a block of its own";
        // Self-assignment must not release the block before copying from it.
        copy = copy;
        EXPECT_EQ(copy.GetLength(), c.expectedLength);
    }
}

TEST_F(HostPlatformQueues, NestedMessageValuesCopyDeeply)
{
    NativeMessageValue value;
    value.kind = NativeMessageValue::kArray;
    // The count comes first because it creates the elements that the following lines write to.
    value.SetItemCount(2);
    value.items[0].kind = NativeMessageValue::kString;
    value.items[0].text = NativeText("inner");
    value.items[1].kind = NativeMessageValue::kArray;
    value.items[1].SetItemCount(1);
    value.items[1].items[0].kind = NativeMessageValue::kFloat;
    value.items[1].items[0].floatValue = 2.5f;

    NativeMessageValue copy(value);
    // The source is changed after the copy, both in a text and by removing the nested item. A copy
    // that shared its items would show "changed" or lose the 2.5.
    value.items[0].text = NativeText("changed");
    value.items[1].SetItemCount(0);
    ASSERT_EQ(copy.itemCount, 2);
    EXPECT_STREQ(copy.items[0].text.c_str(), "inner");
    ASSERT_EQ(copy.items[1].itemCount, 1);
    EXPECT_EQ(copy.items[1].items[0].floatValue, 2.5f);

    // Assigns over a value that already owns a nested array, so the old items must be replaced. An
    // emptied array ends with a null items pointer.
    copy = value;
    EXPECT_STREQ(copy.items[0].text.c_str(), "changed");
    EXPECT_EQ(copy.items[1].itemCount, 0);
    EXPECT_EQ(copy.items[1].items, nullptr);

    // A queued message's copy owns every level: three deep, the source gone before it is read.
    NativeMessageQueue& queue = GetNativeMessageQueue();
    {
        // Declared in an inner scope so that the message and all it owns are destroyed before the
        // pop below.
        NativeMessage message;
        message.objectName = NativeText("Target");
        message.methodName = NativeText("OnValue");
        message.value.kind = NativeMessageValue::kArray;
        message.value.SetItemCount(1);
        // The reference stays good because the outer item count is not changed again while it is
        // in use.
        NativeMessageValue& middle = message.value.items[0];
        middle.kind = NativeMessageValue::kArray;
        middle.SetItemCount(2);
        middle.items[0].kind = NativeMessageValue::kInt;
        middle.items[0].intValue = 7;
        middle.items[1].kind = NativeMessageValue::kString;
        middle.items[1].text = NativeText("deepest");
        queue.Push(&message, 1);
        middle.items[1].text = NativeText("changed after the push");
    }
    NativeMessage delivered;
    ASSERT_TRUE(queue.Pop(delivered));
    EXPECT_STREQ(delivered.objectName.c_str(), "Target");
    EXPECT_STREQ(delivered.methodName.c_str(), "OnValue");
    ASSERT_EQ(delivered.value.itemCount, 1);
    ASSERT_EQ(delivered.value.items[0].itemCount, 2);
    EXPECT_EQ(delivered.value.items[0].items[0].intValue, 7);
    EXPECT_STREQ(delivered.value.items[0].items[1].text.c_str(), "deepest");
}

TEST_F(HostPlatformQueues, NativeMessagesFromSeveralThreadsKeepEachThreadsOrder)
{
    const int kThreads = 4, kPerThread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // The object name carries the thread and the text carries its running number. Both
            // strings are temporaries that die with the statement, so the queue has to hold its
            // own copies.
            for (int i = 0; i < kPerThread; ++i)
                NativeSendMessage(std::to_string(t).c_str(), "M", std::to_string(i).c_str());
        });
    // All senders must have finished before the count is read, or the 4 * 500 = 2000 messages
    // might not all be there yet.
    for (std::thread& thread : threads)
        thread.join();

    NativeMessageQueue& queue = GetNativeMessageQueue();
    EXPECT_EQ(queue.GetCount(), (size_t)(kThreads * kPerThread));
    // next[t] is the number expected from thread t. Threads may interleave freely, but a gap, a
    // repeat or a swap within one thread breaks the match.
    std::vector<int> next(kThreads, 0);
    NativeMessage message;
    while (queue.Pop(message))
    {
        const int t = std::stoi(message.objectName.c_str());
        ASSERT_EQ(std::stoi(message.value.text.c_str()), next[t]) << "thread " << t;
        ++next[t];
    }
    EXPECT_EQ(next, std::vector<int>(kThreads, kPerThread));
}

// [SECTION] Motion values
TEST_F(HostPlatformQueues, MotionValuesStartAtRest)
{
    // The fixture has just assigned a fresh HostMotionValues, so this checks the defaults of the
    // type.
    const HostMotionValues& values = GetHostMotionValues();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(values.gyroRotationRate[i], 0.0f);
        EXPECT_EQ(values.deviceMotionRotationRate[i], 0.0f);
        EXPECT_EQ(values.gravity[i], 0.0f);
        EXPECT_EQ(values.userAcceleration[i], 0.0f);
        EXPECT_EQ(values.attitude[i], 0.0);
    }
    // The fourth component is 1 and the others are 0, as in an identity quaternion. Four zeros
    // would not describe a rotation.
    EXPECT_EQ(values.attitude[3], 1.0) << "identity attitude";
}

}  // namespace host_platform_queues_tests
