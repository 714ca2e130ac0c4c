/*
 * Runs the atomic stack, queue and list first on one thread with known payloads, then from four
 * threads that race over a fixed set of nodes. The fixture records the nodes it allocates in
 * m_Nodes and frees them after the test body, when the containers are gone. The queue complicates
 * this, because Dequeue hands back its previous dummy and keeps the node just read as the new one,
 * so those tests correct the list to match who frees what. In the stress tests the payloads are
 * the numbers from 0 up, so sorting what comes out reveals a lost or doubled node.
 */
#include <gtest/gtest.h>

#include <stdint.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Core/Threads/AtomicContainers.h"

namespace atomic_container_tests
{

namespace
{
    using Clock = std::chrono::steady_clock;

    // A node's data slots hold pointers, so the tests store plain integers in them by cast and
    // read them back with Value.
    void* Word(uintptr_t value) { return (void*)value; }
    uintptr_t Value(const void* word) { return (uintptr_t)word; }

    // Nodes from the containers' own allocation, freed with the fixture.
    class AtomicContainerTest : public ::testing::Test
    {
    protected:
        ~AtomicContainerTest() override
        {
            // The containers are locals of the test body or destroyed in it, so none of them still
            // uses these nodes here.
            for (AtomicNode* node : m_Nodes)
                DeleteAtomicNode(node);
        }

        // Fills slot 0 only and leaves the link alone. A test that walks or inspects the link sets
        // it first.
        AtomicNode* Node(uintptr_t payload = 0)
        {
            AtomicNode* node = NewAtomicNode();
            node->SetData(0, Word(payload));
            m_Nodes.push_back(node);
            return node;
        }
        // A node the test got from a container and now owns (the queue's first dummy).
        void Adopt(AtomicNode* node)
        {
            // Dequeue can return the queue's own first dummy or a node that Node() already
            // recorded. A second entry for the same node would free it twice.
            if (std::find(m_Nodes.begin(), m_Nodes.end(), node) == m_Nodes.end())
                m_Nodes.push_back(node);
        }
        // A node that a queue keeps as its dummy and frees itself.
        void Forget(AtomicNode* node) { m_Nodes.erase(std::find(m_Nodes.begin(), m_Nodes.end(), node)); }

        // Links nodes[0] -> nodes[1] -> ... and answers the first.
        static AtomicNode* Chain(const std::vector<AtomicNode*>& nodes)
        {
            // Writing i + 1 < size keeps an empty vector from wrapping around, but back() below
            // still needs at least one node.
            for (size_t i = 0; i + 1 < nodes.size(); ++i)
                nodes[i]->SetNext(nodes[i + 1]);
            // Ends the chain explicitly, since the last node may carry a link from earlier use.
            nodes.back()->SetNext(nullptr);
            return nodes.front();
        }

        // At most limit entries, so that a corrupted (cyclic) chain still ends.
        static std::vector<uintptr_t> Payloads(AtomicNode* chain, size_t limit = 1 << 20)
        {
            // A null chain gives an empty result. The stress tests pass one more than the expected
            // count as the limit, so a cycle yields a wrong size instead of an endless walk.
            std::vector<uintptr_t> payloads;
            for (AtomicNode* node = chain; node != nullptr && payloads.size() < limit; node = node->Next())
                payloads.push_back(Value(node->Data(0)));
            return payloads;
        }

        // The nodes the fixture will delete, each listed once. Only the test's own thread changes
        // it; the stress threads work on nodes recorded beforehand.
        std::vector<AtomicNode*> m_Nodes;
    };

    // [SECTION] AtomicStack
    TEST_F(AtomicContainerTest, StackIsLastInFirstOut)
    {
        AtomicStack* stack = CreateAtomicStack();
        EXPECT_TRUE(stack->IsEmpty());
        EXPECT_EQ(stack->Pop(), nullptr);

        stack->Push(Node(1));
        stack->Push(Node(2));
        // A chain 3 -> 4 goes on top as it is linked.
        AtomicNode* three = Node(3);
        AtomicNode* four = Node(4);
        Chain({ three, four });
        // From the top the stack now reads 3, 4, 2, 1: the chain keeps its own order and the
        // earlier pushes follow in reverse.
        stack->PushAll(three, four);
        EXPECT_FALSE(stack->IsEmpty());

        EXPECT_EQ(Value(stack->Pop()->Data(0)), 3u);
        EXPECT_EQ(Payloads(stack->PopAll()), (std::vector<uintptr_t>{ 4, 2, 1 }));
        EXPECT_TRUE(stack->IsEmpty());
        EXPECT_EQ(stack->PopAll(), nullptr);
        DestroyAtomicStack(stack);
    }

    TEST_F(AtomicContainerTest, PopManyTakesUpToTheCountFromTheTop)
    {
        AtomicStack stack;
        // Starts at -1 so that the check for 0 proves PopMany writes the count even when the stack
        // is empty.
        int count = -1;
        EXPECT_EQ(stack.PopMany(4, count), nullptr);
        EXPECT_EQ(count, 0);
        for (uintptr_t i = 1; i <= 5; ++i)
            stack.Push(Node(i));
        // The top is 5 after the pushes, so three nodes give 5, 4, 3. Payloads walks to null, so a
        // chain not cut off after the third node would show 2 and 1 as well.
        EXPECT_EQ(Payloads(stack.PopMany(3, count)), (std::vector<uintptr_t>{ 5, 4, 3 })) << "a chain ending in null";
        EXPECT_EQ(count, 3);
        // Asking for eight with two left is no failure: the rest comes back and count tells how
        // many.
        EXPECT_EQ(Payloads(stack.PopMany(8, count)), (std::vector<uintptr_t>{ 2, 1 }));
        EXPECT_EQ(count, 2);
        EXPECT_TRUE(stack.IsEmpty());
    }

    // [SECTION] AtomicQueue
    TEST_F(AtomicContainerTest, DequeueReturnsTheOldDummyCarryingThePayload)
    {
        AtomicQueue* queue = CreateAtomicQueue();
        EXPECT_TRUE(queue->IsEmpty());
        EXPECT_EQ(queue->Dequeue(), nullptr);

        // All three slots are filled because the payload has to move to another node on the way
        // out, and each slot must make the move.
        AtomicNode* first = Node(11);
        first->SetData(1, Word(12));
        first->SetData(2, Word(13));
        queue->Enqueue(first);
        EXPECT_FALSE(queue->IsEmpty());

        AtomicNode* got = queue->Dequeue();
        ASSERT_NE(got, nullptr);
        // The queue allocated this node itself, so without Adopt nobody would free it. In exchange
        // the queue now holds first.
        Adopt(got);
        EXPECT_NE(got, first) << "the node handed back is the old dummy";
        EXPECT_EQ(Value(got->Data(0)), 11u);
        EXPECT_EQ(Value(got->Data(1)), 12u);
        EXPECT_EQ(Value(got->Data(2)), 13u);
        EXPECT_TRUE(queue->IsEmpty());
        EXPECT_EQ(queue->Dequeue(), nullptr);

        // The dequeued node stayed behind as the dummy: it comes back with the next payload.
        AtomicNode* next = Node(21);
        queue->Enqueue(next);
        AtomicNode* second = queue->Dequeue();
        EXPECT_EQ(second, first);
        EXPECT_EQ(Value(second->Data(0)), 21u);
        // After the second Dequeue, next is the dummy and DestroyAtomicQueue frees it, so it must
        // leave the fixture's list before that. Forget needs the node to be in the list.
        Forget(next);
        DestroyAtomicQueue(queue);
    }

    TEST_F(AtomicContainerTest, QueueIsFirstInFirstOutAcrossChains)
    {
        AtomicQueue queue;
        queue.Enqueue(Node(1));
        std::vector<AtomicNode*> chain = { Node(2), Node(3), Node(4) };
        Chain(chain);
        // Takes both ends of a linked chain, whose inner order 2, 3, 4 has to survive between the
        // single nodes around it.
        queue.EnqueueChain(chain.front(), chain.back());
        AtomicNode* last = Node(5);
        queue.Enqueue(last);

        std::vector<uintptr_t> order;
        // The five calls return the first dummy and then the nodes made for 1 to 4, each carrying
        // the payload of its successor. The node made for 5 never comes back.
        while (AtomicNode* node = queue.Dequeue())
        {
            order.push_back(Value(node->Data(0)));
            Adopt(node);
        }
        EXPECT_EQ(order, (std::vector<uintptr_t>{ 1, 2, 3, 4, 5 }));
        Forget(last);  // the dummy now
    }

    // The owner takes the dummy to free it later; the queue then frees nothing.
    TEST_F(AtomicContainerTest, QueueHandsItsDummyToItsOwner)
    {
        // Declared outside the block so that it can still be examined after the queue's destructor
        // has run.
        AtomicNode* dummy;
        AtomicNode* enqueued = Node(7);
        {
            AtomicQueue queue;
            queue.Enqueue(enqueued);
            AtomicNode* first = queue.Dequeue();
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(Value(first->Data(0)), 7u);
            Adopt(first);
            // With the dummy taken, enqueued stays in the fixture's list and needs no Forget,
            // unlike in the tests where the queue frees its dummy.
            dummy = queue.TakeDummy();
        }
        EXPECT_EQ(dummy, enqueued) << "the node dequeued last stays behind as the dummy";
        // Still the test's to free (the fixture does): the queue's end left it alone.
        dummy->SetData(0, Word(8));
        EXPECT_EQ(Value(dummy->Data(0)), 8u);
    }

    // [SECTION] AtomicList
    TEST_F(AtomicContainerTest, ListAddKeepsTheTagAndFailsOnceItMoved)
    {
        AtomicList list;
        list.Initialize();
        // A value that Load must overwrite even for an empty list.
        uint64_t tag = 99;
        EXPECT_EQ(list.Load(tag), nullptr);
        EXPECT_EQ(tag, 0u);

        AtomicNode* a = Node(1);
        // Add takes the first and last node of a chain plus the tag it expects. A single node is
        // both ends.
        EXPECT_TRUE(list.Add(a, a, 0));
        AtomicNode* b = Node(2);
        AtomicNode* c = Node(3);
        Chain({ b, c });
        EXPECT_TRUE(list.Add(b, c, 0));
        EXPECT_EQ(list.Tag(), 0u);
        // The chain 2, 3 goes in front of the earlier 1, and neither Add has moved the tag from 0.
        EXPECT_EQ(Payloads(list.Head()), (std::vector<uintptr_t>{ 2, 3, 1 }));

        // The owner moves the version on: a late Add changes nothing.
        EXPECT_EQ(list.Exchange(1), b);
        AtomicNode* late = Node(4);
        // Gives the link a known value, so that the check after the failed Add can tell whether it
        // was touched.
        late->SetNext(nullptr);
        EXPECT_FALSE(list.Add(late, late, 0));
        EXPECT_EQ(list.Head(), nullptr);
        EXPECT_EQ(list.Tag(), 1u);
        EXPECT_EQ(late->Next(), nullptr);
        // The same node goes in once the current tag is given, which is what the retry loop in the
        // list stress test relies on.
        EXPECT_TRUE(list.Add(late, late, 1));
        EXPECT_EQ(list.Head(), late);
    }

    TEST_F(AtomicContainerTest, ListClearIfUnchangedNeedsHeadAndTag)
    {
        AtomicList list;
        list.Initialize();
        AtomicNode* a = Node(1);
        AtomicNode* b = Node(2);
        b->SetNext(nullptr);
        a->SetNext(b);
        list.Set(a, 6);

        // Head and tag must both match. Each of these two calls gets one of them wrong, and the
        // Load below shows that neither call changed anything.
        EXPECT_EQ(list.ClearIfUnchanged(a, 5), nullptr) << "stale tag";
        EXPECT_EQ(list.ClearIfUnchanged(b, 6), nullptr) << "stale head";
        uint64_t tag = 0;
        EXPECT_EQ(list.Load(tag), a);
        EXPECT_EQ(tag, 6u);

        // Success answers the old head and moves the tag from 6 to 7, so a caller still holding
        // tag 6 fails afterwards even if the same node is head again.
        EXPECT_EQ(list.ClearIfUnchanged(a, 6), a);
        EXPECT_EQ(list.Load(tag), nullptr);
        EXPECT_EQ(tag, 7u);
    }

    // [SECTION] Stress: many threads over a fixed node set
    // Each test runs a bounded number of rounds per thread and stops early at the deadline.
    const int kStressThreads = 4;
    // Each thread holds at most eight nodes in the stack test, so 32 of the 256 are out at once
    // and plenty stay in the stack.
    const int kStressNodes = 256;
    // Few nodes for the queue: a node comes round to the head again quickly, which is
    // what a missing tag would let slip through.
    const int kQueueStressNodes = 6;
    int StressRounds() { return (int)(200000 * threads_test::kStressScale); }
    Clock::time_point StressDeadline()
    {
        // Computed in floating-point seconds, so the result needs an explicit cast to the clock's
        // own ticks.
        return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(threads_test::kStressSeconds / 4));
    }

    template<class Body>
    void RunOnThreads(int count, Body body)
    {
        // Each thread gets a copy of body and its index. Joining before the return keeps the
        // caller's captured locals alive long enough and makes the threads' writes visible to the
        // checks that follow.
        std::vector<std::thread> threads;
        for (int t = 0; t < count; ++t)
            threads.emplace_back(body, t);
        for (std::thread& thread : threads)
            thread.join();
    }

    // Every payload 0..count-1 exactly once.
    void ExpectEachOnce(std::vector<uintptr_t> payloads, size_t count)
    {
        // Once sorted, entry i must equal i. For a count of 3, the payloads 0, 2, 2 fail at index
        // 1. The size check comes first so that the loop stays in range.
        std::sort(payloads.begin(), payloads.end());
        ASSERT_EQ(payloads.size(), count);
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(payloads[i], i) << "payload lost or duplicated";
    }

    TEST_F(AtomicContainerTest, StackStressKeepsEveryNodeExactlyOnce)
    {
        AtomicStack stack;
        for (uintptr_t i = 0; i < kStressNodes; ++i)
            stack.Push(Node(i));

        const Clock::time_point deadline = StressDeadline();
        RunOnThreads(kStressThreads, [&](int t) {
            // Eight slots are enough, as want is 1 + (round + t) % 8: thread 3 asks for 8 in round
            // 4 and for 1 in round 5.
            AtomicNode* held[8];
            // The clock is read in every 1024th round only, so that the threads spend their time
            // contending for the stack.
            for (int round = 0; round < StressRounds() && (round % 1024 != 0 || Clock::now() < deadline); ++round)
            {
                // Take a few, one by one or several at once, and give them back one by
                // one or as one chain.
                int want = 1 + (round + t) % 8;
                int got = 0;
                if (round % 2 == 0)
                {
                    int taken = 0;
                    for (AtomicNode* node = stack.PopMany(want, taken); node != nullptr; node = node->Next())
                        held[got++] = node;
                    if (got != taken)
                        ADD_FAILURE() << "PopMany counted " << taken << " for a chain of " << got;
                }
                // Does all the taking in odd rounds and tops up a short PopMany in even ones. The
                // break ends it when the stack has nothing to give.
                while (got < want)
                {
                    AtomicNode* node = stack.Pop();
                    if (node == nullptr)
                        break;
                    held[got++] = node;
                }
                if (got == 0)
                    continue;
                // Parity picks how nodes are taken and divisibility by 3 how they return, so
                // rounds 0 to 3 already cover all four pairings.
                if (round % 3 == 0)
                {
                    // Nodes popped singly carry stale links, so the chain is rebuilt from held.
                    // The last link is left to PushAll.
                    for (int i = 0; i + 1 < got; ++i)
                        held[i]->SetNext(held[i + 1]);
                    stack.PushAll(held[0], held[got - 1]);
                }
                else
                {
                    for (int i = 0; i < got; ++i)
                        stack.Push(held[i]);
                }
            }
        });

        // The threads are joined and have returned what they held. A cyclic chain would stop at
        // 257 entries and fail the size check.
        ExpectEachOnce(Payloads(stack.PopAll(), kStressNodes + 1), kStressNodes);
    }

    TEST_F(AtomicContainerTest, QueueStressKeepsEveryPayloadExactlyOnceAndWhole)
    {
        AtomicQueue queue;
        for (uintptr_t i = 0; i < kQueueStressNodes; ++i)
        {
            AtomicNode* node = Node(i);
            // Slots 1 and 2 follow from slot 0, so a payload mixed from two nodes is noticed: 2
            // from one node beside 3 from the node of 1 fails, as 6 is expected.
            node->SetData(1, Word(i * 3));
            node->SetData(2, Word(~i));
            queue.Enqueue(node);
        }

        std::atomic<int> tornPayloads{ 0 };
        const Clock::time_point deadline = StressDeadline();
        RunOnThreads(kStressThreads, [&](int) {
            for (int round = 0; round < StressRounds() && (round % 1024 != 0 || Clock::now() < deadline); ++round)
            {
                AtomicNode* node = queue.Dequeue();
                if (node == nullptr)
                    continue;
                uintptr_t value = Value(node->Data(0));
                if (Value(node->Data(1)) != value * 3 || Value(node->Data(2)) != ~value)
                    tornPayloads.fetch_add(1);
                queue.Enqueue(node);  // it carries the payload it came with
            }
        });

        EXPECT_EQ(tornPayloads.load(), 0);
        std::vector<uintptr_t> payloads;
        std::vector<AtomicNode*> handedBack;
        while (AtomicNode* node = queue.Dequeue())
        {
            payloads.push_back(Value(node->Data(0)));
            handedBack.push_back(node);
            // Six is the most a sound queue can give, so a seventh node ends the loop before a
            // cycle could run on.
            if (handedBack.size() > kQueueStressNodes)
                break;  // corrupted
        }
        ExpectEachOnce(payloads, kQueueStressNodes);
        // kQueueStressNodes + 1 nodes in all: those handed back are distinct, the queue keeps
        // the last as its dummy and frees it.
        std::vector<AtomicNode*> distinct = handedBack;
        // Sorting puts equal pointers side by side, where adjacent_find can see them.
        std::sort(distinct.begin(), distinct.end());
        EXPECT_EQ(std::adjacent_find(distinct.begin(), distinct.end()), distinct.end());
        // By now any of the seven nodes may be the dummy, including one the fixture allocated.
        // Replacing the whole list takes in the queue's first dummy if it came out and drops the
        // node the queue will free.
        m_Nodes = handedBack;
    }

    TEST_F(AtomicContainerTest, ListStressLosesNoAddAcrossVersionChanges)
    {
        AtomicList list;
        list.Initialize();
        const int perProducer = kStressNodes;
        // One thread is the owner, the other three produce. Producer t numbers its nodes from t *
        // 256, so node 5 of producer 2 carries 517 and the whole range is 0 to 767.
        std::vector<std::vector<AtomicNode*>> producerNodes(kStressThreads - 1);
        for (int t = 0; t < kStressThreads - 1; ++t)
            for (int i = 0; i < perProducer; ++i)
                producerNodes[t].push_back(Node((uintptr_t)(t * perProducer + i)));

        std::atomic<int> producersDone{ 0 };
        // Only the owner thread appends, and the test reads it after the join, so it needs no
        // lock.
        std::vector<uintptr_t> collected;
        RunOnThreads(kStressThreads, [&](int t) {
            if (t == kStressThreads - 1)
            {
                // The owner: moves the version on and takes what was added.
                for (;;)
                {
                    // Read before the Exchange, so that a true value means the Exchange below
                    // takes everything left. Read afterwards, it could miss a node added between
                    // the two.
                    bool last = producersDone.load() == kStressThreads - 1;
                    // Only this thread moves the tag, so the value cannot change before the
                    // Exchange.
                    uint64_t tag = list.Tag();
                    for (uintptr_t payload : Payloads(list.Exchange(tag + 1), (size_t)(kStressThreads - 1) * perProducer + 1))
                        collected.push_back(payload);
                    if (last)
                        break;
                }
                return;
            }
            // Add fails when the owner moved the tag after it was read here, so each attempt reads
            // it anew.
            for (AtomicNode* node : producerNodes[t])
                while (!list.Add(node, node, list.Tag())) {}
            producersDone.fetch_add(1);
        });

        ExpectEachOnce(collected, (size_t)(kStressThreads - 1) * perProducer);
        EXPECT_EQ(list.Head(), nullptr);
    }
}

}  // namespace atomic_container_tests
