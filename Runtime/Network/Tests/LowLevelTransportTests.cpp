// The low-level transport: the tear-down driven on a test manager with a running worker,
// hosts and connections holding messages; the clean-up without a manager; the pause notice;
// the lock-free queue; the connection reset; the clock's generator.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Network/Tests/NetworkManagerTest.h"
#include "Runtime/Network/Transport/TransportManager.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"

namespace low_level_transport_tests
{
// Only its address matters: it marks a player loop slot so that a test can tell whether the
// clean-up touched it.
void SlotSentinel() {}

// Notes how far the tear-down had come when the manager destroyed it.
class TraceExtension : public TransportExtension
{
public:
    // Both references point into the fixture, which must still exist when the manager destroys the
    // extension.
    TraceExtension(std::vector<int32_t>& trace, size_t& stepsSeen) : m_Trace(trace), m_StepsSeen(stepsSeen) {}
    // The trace length at this moment is the number of steps recorded before the extension went.
    ~TraceExtension() override { m_StepsSeen = m_Trace.size(); }

private:
    std::vector<int32_t>& m_Trace;
    size_t& m_StepsSeen;
};

// A manager with two hosts and four connection slots, as creating code would set it up.
class LowLevelTransport : public ::testing::Test
{
protected:
    TransportMessagePool outside;  // outlives the manager: returned messages can be counted
    std::vector<int32_t> trace;
    size_t stepsAtExtension = 0;

    // The caller owns the result and either deletes it or installs it for TransportCleanup to
    // remove.
    TransportManager* MakeManager(bool startWorker)
    {
        // Only the first host and two of the four slots are used, so the tear-down also meets an
        // idle host and unopened connections.
        TransportManager* manager = new TransportManager(2, 4);
        manager->SetTearDownTrace(&trace);
        manager->SetExtension(new TraceExtension(trace, stepsAtExtension));
        TransportHost& host = *manager->GetHosts()[0];
        for (int i = 0; i < 2; ++i)
        {
            TransportConnection* connection = manager->OpenConnection(host);
            for (int m = 0; m < 3; ++m)
                connection->received.Push(outside.Acquire());
            // Comes from the host's own allocator and is flagged, so each connection queue mixes
            // messages of two origins and draining has to tell them apart.
            TransportMessage* forHost = host.allocator.Acquire();
            forHost->heldForHost = true;
            connection->received.Push(forHost);
        }
        // The host's own queue holds a message as well, taken from one of its node pools.
        host.received.Push(host.nodePools[1].Acquire());
        // Started last, so the queues are filled before a second thread can work on the manager.
        if (startWorker)
            manager->StartWorker();
        return manager;
    }
};

TEST_F(LowLevelTransport, CleanUpWithoutAManagerLeavesEverythingAlone)
{
    ASSERT_EQ(nullptr, GetTransportManager());
    GetPlayerLoopSlots().slots[65] = &SlotSentinel;
    TransportCleanup();
    EXPECT_EQ(&SlotSentinel, GetPlayerLoopSlots().slots[65]);
    // The slot table is global, so the sentinel must not stay behind for later tests.
    GetPlayerLoopSlots().slots[65] = nullptr;
}

TEST_F(LowLevelTransport, TheTearDownRunsInOrderAndReturnsEveryMessage)
{
    TransportManager* manager = MakeManager(true);
    InstallTransportManager(manager);
    // Set after the install, so that a null slot afterwards shows that the clean-up cleared it.
    GetPlayerLoopSlots().slots[65] = &SlotSentinel;
    TransportCleanup();
    EXPECT_EQ(nullptr, GetTransportManager());
    EXPECT_EQ(nullptr, GetPlayerLoopSlots().slots[65]);
    // The join has to come first: until the worker has stopped, it could still use the queues and
    // tables that the later steps drain and free.
    EXPECT_EQ((std::vector<int32_t>{TransportManager::kStepWorkerJoined, TransportManager::kStepConnectionQueuesDrained,
                                    TransportManager::kStepArraysFreed, TransportManager::kStepWorkerDestroyed,
                                    TransportManager::kStepHostTableDestroyed,
                                    TransportManager::kStepConnectionTableDestroyed,
                                    TransportManager::kStepExtensionDestroyed, TransportManager::kStepStateDown,
                                    TransportManager::kStepAllocatorsAndQueuesDestroyed}),
              trace);
    // Six steps precede kStepExtensionDestroyed in the list, so the extension is destroyed after
    // both tables and before its own step is noted.
    EXPECT_EQ(6u, stepsAtExtension);
    // Two connections with three messages each. The two flagged ones belong to the host's
    // allocator and do not count here.
    EXPECT_EQ(6, outside.GetFreeCount()) << "the connections' messages went back to their pool";

    NetworkLogCapture log;
    GetEngineCallbacks().pauseStateChanged.Invoke(true);
    EXPECT_TRUE(log.lines.empty()) << "the pause notice left with the manager";
}

TEST_F(LowLevelTransport, AWorkerThatNeverStartedIsNotJoined)
{
    TransportManager* manager = MakeManager(false);
    EXPECT_EQ(TransportManager::kStateWorkerNeverStarted, manager->GetState());
    // Never installed, so the destructor alone has to run the tear-down.
    delete manager;
    ASSERT_FALSE(trace.empty());
    // The trace starts with the second step of the full order because there is no thread to join.
    EXPECT_EQ(TransportManager::kStepConnectionQueuesDrained, trace.front());
    EXPECT_EQ(6, outside.GetFreeCount());
}

TEST_F(LowLevelTransport, ThePauseNoticeSpeaksOnlyWhileRunning)
{
    TransportManager* manager = MakeManager(false);
    InstallTransportManager(manager);
    {
        // The inner scope ends the capture before the clean-up, so only the notices themselves are
        // recorded.
        NetworkLogCapture log;
        GetEngineCallbacks().pauseStateChanged.Invoke(true);
        // A pause is silent here because the worker has not been started yet.
        EXPECT_TRUE(log.lines.empty());
        manager->StartWorker();
        // Resuming is silent even while the worker runs; only the pause that follows adds a line.
        GetEngineCallbacks().pauseStateChanged.Invoke(false);
        EXPECT_TRUE(log.lines.empty());
        GetEngineCallbacks().pauseStateChanged.Invoke(true);
        EXPECT_EQ(std::vector<std::string>{"L: Network layer will still work after application suspends"}, log.lines);
    }
    TransportCleanup();
}

struct ResetCase
{
    uint32_t acknowledgementSetting;
    uint16_t headerSize;
};

// The fixture is already a gtest Test, so only the parameter interface is added. TestWithParam
// would bring in Test a second time.
class LowLevelTransportReset : public LowLevelTransport, public ::testing::WithParamInterface<ResetCase>
{
};

TEST_P(LowLevelTransportReset, AClosedConnectionGivesBackItsMessagesAndStartsOver)
{
    // The defaults are shared by the whole process, so the old setting is kept and put back at the
    // end.
    uint32_t saved = transport::GetTransportDefaults().acknowledgementSetting;
    transport::GetTransportDefaults().acknowledgementSetting = GetParam().acknowledgementSetting;
    TransportManager* manager = new TransportManager(1, 1);
    TransportHost& host = *manager->GetHosts()[0];
    TransportConnection* connection = manager->OpenConnection(host);
    // One message goes into each place checked here: send window, pending, in flight and
    // fragments. That makes the four that must return to the pool.
    connection->sendWindow.slots[5] = outside.Acquire();
    // The window marks its slots separately, so the flag has to be set along with the message.
    connection->sendWindow.occupied[5] = true;
    connection->channels[0].pending.push_back(outside.Acquire());
    connection->channels[1].inFlight.push_back(outside.Acquire());
    connection->channels[1].fragments.push_back(outside.Acquire());
    connection->lastSequenceSent = 40;
    connection->sentCount = 9;
    uint32_t before = transport::GetTimeMs();
    connection->Reset();
    uint32_t after = transport::GetTimeMs();
    EXPECT_EQ(4, outside.GetFreeCount());
    // Reset also takes the connection off its host's list.
    EXPECT_TRUE(host.connections.empty());
    EXPECT_EQ(GetParam().headerSize, connection->headerSize);
    EXPECT_EQ(-1, connection->lastSequenceSent);
    EXPECT_EQ(0u, connection->sentCount);
    // The reset dates the last send 1500 ms back. Adding that again must land between the two
    // clock readings: with before 1000, after 1002 and a reset at 1001, 1 <= 2 holds. Subtracting
    // before from both sides keeps this right when the unsigned clock wraps.
    EXPECT_LE(connection->lastSendMs + 1500u - before, after - before);
    EXPECT_EQ(connection->lastSendMs, connection->lastReceiveMs);
    for (uint32_t word : connection->acknowledgementWindow)
        EXPECT_EQ(0xFFFFFFFFu, word);
    EXPECT_EQ(0u, connection->lock.load());
    EXPECT_EQ(TransportConnection::kStateClosed, connection->state);
    delete manager;
    // The checks above are EXPECTs, so this line is reached even when one of them fails.
    transport::GetTransportDefaults().acknowledgementSetting = saved;
}

// Settings 1 to 4 give 8 + 4 * setting bytes, so 3 gives 20. The values just outside, 0 and 5,
// both fall back to 6.
INSTANTIATE_TEST_SUITE_P(AcknowledgementSettings, LowLevelTransportReset,
                         ::testing::Values(ResetCase{1, 12}, ResetCase{2, 16}, ResetCase{3, 20}, ResetCase{4, 24},
                                           ResetCase{0, 6}, ResetCase{5, 6}));

TEST(LowLevelTransportQueue, PassedNodesAreRecycled)
{
    TransportQueue queue;
    int values[3] = {1, 2, 3};
    for (int& v : values)
        queue.Push(&v);
    EXPECT_EQ(3, queue.GetCount());
    void* out = nullptr;
    for (int& v : values)
    {
        ASSERT_TRUE(queue.Pop(out));
        EXPECT_EQ(&v, out);
    }
    // An empty queue reports false, although the dummy node is still there.
    EXPECT_FALSE(queue.Pop(out));
    EXPECT_EQ(4, queue.GetAllocatedNodes());  // three and the dummy
    for (int& v : values)
        queue.Push(&v);
    EXPECT_EQ(4, queue.GetAllocatedNodes()) << "the three passed nodes carry the new elements";
    // Three elements and the dummy occupy all four nodes, so a fourth element needs a new one.
    queue.Push(&values[0]);
    EXPECT_EQ(5, queue.GetAllocatedNodes());
}

TEST(LowLevelTransportQueue, OneProducerAndOneConsumerKeepOrderAndCount)
{
    TransportQueue queue;
    // The numbers themselves travel as pointers and are never dereferenced. They start at 1, so no
    // element is null.
    const uintptr_t count = 200000;
    std::atomic<bool> ordered{true};
    std::thread consumer([&] {
        uintptr_t expected = 1;
        void* out = nullptr;
        while (expected <= count)
        {
            // Empty only means that the producer has not caught up yet, so the consumer spins
            // without advancing the expected number.
            if (!queue.Pop(out))
                continue;
            // A mismatch is noted but still counted, so the loop ends after 200000 elements
            // whatever their order.
            if ((uintptr_t)out != expected)
                ordered = false;
            ++expected;
        }
    });
    for (uintptr_t i = 1; i <= count; ++i)
        queue.Push((void*)i);
    // Count and node total are read only after the consumer has finished, when no other thread
    // changes them.
    consumer.join();
    EXPECT_TRUE(ordered.load());
    EXPECT_EQ(0, queue.GetCount());
    // Without reuse there would be a node for every element plus the dummy, 200001 in all.
    EXPECT_LT(queue.GetAllocatedNodes(), (int32_t)count) << "nodes were recycled while the consumer ran";
}

TEST(LowLevelTransportRandom, Xorshift128FromItsSeed)
{
    transport::Xorshift128 generator;
    generator.Seed(1);
    // The seed itself becomes the first state word and the second is derived from it. Each Next
    // advances the state, so the three outputs hold only in this order.
    EXPECT_EQ(1u, generator.x);
    EXPECT_EQ(1812433254u, generator.y);
    EXPECT_EQ(3690984874u, generator.Next());
    EXPECT_EQ(2346916618u, generator.Next());
    EXPECT_EQ(2899782266u, generator.Next());
}
}  // namespace low_level_transport_tests
