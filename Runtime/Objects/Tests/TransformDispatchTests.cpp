// Transform change dispatch: system registration, marking and queueing, collection in jobs,
// the "OnTransformChanged" flags and hierarchy-change events.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/Tests/GameObjectTestSupport.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"

namespace transform_dispatch_tests
{

using gameobjecttest::Event;
using serializetest::LogCapture;
using FlagList = std::vector<std::pair<InstanceID, int>>;

namespace
{
    // Two collecting systems of the process dispatcher and one children-changed observer.
    int s_SystemA = -1;
    int s_SystemB = -1;
    int s_ChildrenChangedSystem = -1;
    std::vector<std::vector<Transform*>> s_ChildrenChangedCalls;

    // Turns each handle into its Transform while the call runs, since a slot number may mean
    // something else after the next change of the hierarchy. One call becomes one entry, so a test
    // can check both how often the observer was called and the order inside a call.
    void OnChildrenChanged(const TransformHierarchyHandle* list, int count)
    {
        std::vector<Transform*> call;
        for (int i = 0; i < count; ++i)
            call.push_back(list[i].hierarchy->transforms[list[i].index]);
        s_ChildrenChangedCalls.push_back(call);
    }

    // What one collection delivered, per job index (each job writes only its own entry).
    struct Collected
    {
        std::vector<TransformHierarchyHandle> perJob[kMaxJobRanges];
        int calls[kMaxJobRanges] = {};
        int largestCall[kMaxJobRanges] = {};
        int completions = 0;

        int LargestCall() const { return *std::max_element(largestCall, largestCall + kMaxJobRanges); }

        // Joins the lists by job index, not by time of arrival, so the order is fixed only as far
        // as the split into jobs is. The handles are resolved here, after the collection: the
        // hierarchies must still be alive and their slots unchanged.
        std::vector<Transform*> Transforms() const
        {
            std::vector<Transform*> out;
            for (const auto& job : perJob)
                for (const TransformHierarchyHandle& h : job)
                    out.push_back(h.hierarchy->transforms[h.index]);
            return out;
        }
        int CallCount() const
        {
            int n = 0;
            for (int c : calls)
                n += c;
            return n;
        }
    };

    void Collect(void* user, int jobIndex, const TransformHierarchyHandle* list, int count)
    {
        Collected& c = *static_cast<Collected*>(user);
        if (jobIndex < 0 || jobIndex >= kMaxJobRanges)
            return;
        c.perJob[jobIndex].insert(c.perJob[jobIndex].end(), list, list + count);
        ++c.calls[jobIndex];
        c.largestCall[jobIndex] = std::max(c.largestCall[jobIndex], count);
    }
    // A plain increment, so it counts on being called by one thread at a time. The tests expect
    // exactly one completion for a collection, also for one that found no changes.
    void Completed(void* user) { ++static_cast<Collected*>(user)->completions; }

    class TransformDispatch : public GameObjectFixture
    {
    protected:
        void SetUp() override
        {
            GameObjectFixture::SetUp();
            TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
            // The systems are registered once for the process and their ids kept in statics. A
            // dispatcher has 31 ids to give besides the reserved one, so two new systems for each
            // test would use them up after 15 tests.
            if (s_SystemA == -1)
            {
                s_SystemA = dispatch->RegisterSystem(TransformChangeDispatch::kInterestedInPosition |
                                                     TransformChangeDispatch::kInterestedInRotation |
                                                     TransformChangeDispatch::kInterestedInScale);
                s_SystemB = dispatch->RegisterSystem(TransformChangeDispatch::kInterestedInPosition);
                s_ChildrenChangedSystem =
                    GetTransformHierarchyChangeDispatch()->RegisterSystem(2, &OnChildrenChanged);
            }
            s_ChildrenChangedCalls.clear();
            // Nothing of earlier tests is left to collect.
            Drain();
        }
        // Collects for both systems and throws the result away, which clears their change bits and
        // lets hierarchies leave the queue. Other systems may still hold some there, so the tests
        // compare queue lengths with the one they started from instead of 0. The completion
        // callback may be null.
        static void Drain()
        {
            Collected ignored;
            for (int system : {s_SystemA, s_SystemB})
                GetTransformChangeDispatch()->GetAndClearChangedTransforms(system, &Collect, &ignored, nullptr);
        }
        // Walks the chain of nextIndices from the root's slot. deepChildCount includes the node
        // itself, so a lone root gives one step and a root with one child two. Nodes made later
        // are not covered and need their own SetSystemInterest.
        static void Interest(Transform& root, int system)
        {
            TransformHierarchy& h = *root.GetHierarchy();
            int32_t slot = root.GetHierarchyIndex();
            for (uint32_t i = 0; i < h.deepChildCount[root.GetHierarchyIndex()]; ++i, slot = h.nextIndices[slot])
                GetTransformChangeDispatch()->SetSystemInterest(h, slot, system, true);
        }
        // The callbacks get the address of the local c, so the collection has to be finished, jobs
        // included, when GetAndClearChangedTransforms returns. It also clears the changes: a
        // second call finds nothing until something is written again.
        static Collected CollectFor(int system)
        {
            Collected c;
            GetTransformChangeDispatch()->GetAndClearChangedTransforms(system, &Collect, &c, &Completed);
            return c;
        }
        std::vector<std::pair<InstanceID, int>> Flags() const { return journal.Of(Event::kTransformChanged); }
        // The journal files the messages under the id of the RecordingComponent, not of the
        // GameObject or its Transform. The component must exist, as the result of the query is
        // dereferenced at once.
        static InstanceID RecorderID(GameObject* go) { return go->QueryComponent<RecordingComponent>()->GetInstanceID(); }
    };
}

// [SECTION] Registration
TEST_F(TransformDispatch, ThirtyTwoSystemsFitTheReservedOneIncluded)
{
    TransformChangeDispatch dispatch;
    EXPECT_EQ(dispatch.GetReservedSystemMask(), dispatch.GetNonQueueingSystems());
    EXPECT_EQ(1u, dispatch.GetReservedSystemMask());
    // Id 0 belongs to the reserved system, so the registrations get 1 to 31. Even ids ask for
    // scale and odd ones for the other category, which gives the two masks below their alternating
    // bits.
    for (int i = 1; i < 32; ++i)
        ASSERT_EQ(i, dispatch.RegisterSystem(i % 2 == 0 ? TransformChangeDispatch::kInterestedInScale
                                                        : TransformChangeDispatch::kInterestedInOther));
    LogCapture log;
    EXPECT_EQ(-1, dispatch.RegisterSystem(TransformChangeDispatch::kInterestedInPosition));
    EXPECT_EQ(1, log.Count("Only up to 32 systems are supported in TransformChangeDispatch"));
    // The reserved system is in the first three categories.
    EXPECT_EQ(1u, dispatch.GetSystemsForCategories(TransformChangeDispatch::kInterestedInPosition));
    // 0x55555555 has bits 0, 2, 4 up to 30 set: the even ids and the reserved system. 0xAAAAAAAA
    // has the odd bits 1 to 31, without bit 0, as the reserved system is not in the fourth
    // category.
    EXPECT_EQ(0x55555555u, dispatch.GetSystemsForCategories(TransformChangeDispatch::kInterestedInScale));
    EXPECT_EQ(0xAAAAAAAAu, dispatch.GetSystemsForCategories(TransformChangeDispatch::kInterestedInOther));
}

TEST_F(TransformDispatch, ThirtyOneHierarchySystemsFit)
{
    TransformHierarchyChangeDispatch dispatch;
    for (int i = 0; i < 31; ++i)
        ASSERT_EQ(i, dispatch.RegisterSystem(1, &OnChildrenChanged));
    LogCapture log;
    EXPECT_EQ(-1, dispatch.RegisterSystem(2, &OnChildrenChanged));
    EXPECT_EQ(1, log.Count("TransformHierarchyChangeDispatch only supports up to 31 systems"));
}

// [SECTION] Queueing and collection
TEST_F(TransformDispatch, NewNodesAreChangedOnlyForTheReservedSystemAndNotQueued)
{
    GameObject* go = Make("go");
    Make("child", &T(go));
    TransformHierarchy& h = *T(go).GetHierarchy();
    const uint32_t reserved = GetTransformChangeDispatch()->GetReservedSystemMask();
    EXPECT_EQ(reserved, h.systemInterested[0]);
    EXPECT_EQ(reserved, h.systemChanged[0] & reserved);
    // A queueIndex of -1 means not in the queue; otherwise it is the hierarchy's position there.
    EXPECT_EQ(-1, h.queueIndex);
    T(go).SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(-1, h.queueIndex);  // the reserved system never queues
}

TEST_F(TransformDispatch, AHierarchyStaysQueuedUntilEverySystemCollected)
{
    GameObject* root = Make("root");
    GameObject* child = Make("child", &T(root));
    Interest(T(root), s_SystemA);
    Interest(T(root), s_SystemB);
    TransformHierarchy* h = T(root).GetHierarchy();
    // Taken before the write, because hierarchies of other systems may be waiting. A newly queued
    // one goes to the end, so its index is the old length.
    const int queued = GetTransformChangeDispatch()->GetQueueLength();

    T(root).SetLocalPosition(Vector3f(0, 1, 0));
    ASSERT_EQ(queued, h->queueIndex);
    ASSERT_EQ(queued + 1, GetTransformChangeDispatch()->GetQueueLength());

    Collected a = CollectFor(s_SystemA);
    EXPECT_EQ(std::vector<Transform*>({&T(root), &T(child)}), a.Transforms());
    EXPECT_EQ(1, a.completions);
    EXPECT_GE(h->queueIndex, 0);
    EXPECT_EQ(h, GetTransformChangeDispatch()->GetQueuedHierarchy(h->queueIndex));

    // With nothing left for A the callback is not called, yet the completion still runs once.
    Collected again = CollectFor(s_SystemA);
    EXPECT_EQ(0, again.CallCount());
    EXPECT_EQ(1, again.completions);

    Collected b = CollectFor(s_SystemB);
    EXPECT_EQ(std::vector<Transform*>({&T(root), &T(child)}), b.Transforms());
    EXPECT_EQ(-1, h->queueIndex);
    EXPECT_EQ(queued, GetTransformChangeDispatch()->GetQueueLength());
}

TEST_F(TransformDispatch, OnlyInterestedNodesAreMarkedAndLosingInterestDropsTheChange)
{
    GameObject* root = Make("root");
    GameObject* child = Make("child", &T(root));
    GameObject* other = Make("other", &T(root));
    TransformHierarchy& h = *T(root).GetHierarchy();
    GetTransformChangeDispatch()->SetSystemInterest(h, T(child).GetHierarchyIndex(), s_SystemA, true);
    GetTransformChangeDispatch()->SetSystemInterest(h, T(other).GetHierarchyIndex(), s_SystemA, true);
    EXPECT_TRUE(GetTransformChangeDispatch()->IsInterested(h, T(child).GetHierarchyIndex(), s_SystemA));
    EXPECT_FALSE(GetTransformChangeDispatch()->IsInterested(h, 0, s_SystemA));
    T(root).SetLocalRotation(Quaternionf(0, 1, 0, 0));
    // Interest goes away between the write and the collection. The mark that the rotation left on
    // this node has to go with it, or the collection would still deliver it.
    GetTransformChangeDispatch()->SetSystemInterest(h, T(other).GetHierarchyIndex(), s_SystemA, false);
    EXPECT_EQ(std::vector<Transform*>({&T(child)}), CollectFor(s_SystemA).Transforms());
}

TEST_F(TransformDispatch, ADestroyedQueuedHierarchyLeavesAndTheLastTakesItsPlace)
{
    std::vector<GameObject*> roots;
    for (int i = 0; i < 3; ++i)
    {
        roots.push_back(Make("root"));
        Interest(T(roots[i]), s_SystemA);
        // The + 1 gives the first root a nonzero position too: writing the value that a node
        // already has would not queue it.
        T(roots[i]).SetLocalPosition(Vector3f((float)i + 1, 0, 0));
    }
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    const int length = dispatch->GetQueueLength();
    const int firstPosition = T(roots[0]).GetHierarchy()->queueIndex;
    TransformHierarchy* last = T(roots[2]).GetHierarchy();
    ASSERT_EQ(length - 1, last->queueIndex);

    // The gap is filled by the last entry instead of moving the rest up: roots 0, 1, 2 become 2,
    // 1. The moved hierarchy's own queueIndex must be updated with it, or its later removal would
    // hit the wrong entry.
    DestroyHierarchy(*roots[0]);
    EXPECT_EQ(length - 1, dispatch->GetQueueLength());
    EXPECT_EQ(firstPosition, last->queueIndex);
    EXPECT_EQ(last, dispatch->GetQueuedHierarchy(firstPosition));
    EXPECT_EQ(std::vector<Transform*>({&T(roots[2]), &T(roots[1])}), CollectFor(s_SystemA).Transforms());
}

TEST_F(TransformDispatch, CollectionRunsInJobsAndDeliversEveryChangeOnce)
{
    EnsureJobSystemForTests();
    std::set<Transform*> expected;
    std::vector<GameObject*> roots;
    for (int r = 0; r < 64; ++r)
    {
        GameObject* root = Make("root");
        roots.push_back(root);
        expected.insert(&T(root));
        Transform* parent = &T(root);
        const int size = r == 0 ? 70 : 9;  // one hierarchy needs three calls
        for (int i = 0; i < size; ++i)
        {
            GameObject* node = Make("node", parent);
            expected.insert(&T(node));
            // Nodes 2, 5, 8 and so on become the parent of those after them, so a tree gets one
            // level deeper every three nodes. With a size of 9, nodes 3 to 5 hang under node 2 and
            // nodes 6 to 8 under node 5.
            if (i % 3 == 2)
                parent = &T(node);
        }
        Interest(T(root), s_SystemA);
        T(root).SetLocalScale(Vector3f(2, 2, 2));
    }
    Collected c = CollectFor(s_SystemA);
    const std::vector<Transform*> got = c.Transforms();
    // Both checks are needed: the set finds missing and foreign transforms, the size finds
    // duplicates, which a set would swallow. There are 71 nodes in the first tree and 10 in each
    // of the other 63, 701 together. The order is left out, because the split into jobs decides
    // it.
    EXPECT_EQ(expected.size(), got.size());
    EXPECT_EQ(expected, std::set<Transform*>(got.begin(), got.end()));
    EXPECT_EQ(1, c.completions);
    EXPECT_EQ(TransformChangeDispatch::kMaxTransformsPerCallback, c.LargestCall());
    for (GameObject* root : roots)
        EXPECT_EQ(-1, T(root).GetHierarchy()->queueIndex);
    EXPECT_EQ(0, CollectFor(s_SystemA).CallCount());
}

// Re-parenting inside a tree and a freed slot leave the chain out of slot order; the
// collection still follows the chain (depth first, children in order).
TEST_F(TransformDispatch, CollectionFollowsAChainThatLeftSlotOrder)
{
    GameObject* root = Make("root");
    std::vector<GameObject*> branches;
    for (int b = 0; b < 3; ++b)
    {
        branches.push_back(Make("branch", &T(root)));
        for (int l = 0; l < 3; ++l)
            Make("leaf", &T(branches.back()));
    }
    ASSERT_TRUE(T(branches[0]).SetParent(&T(branches[2]), false));
    DestroyObjectImmediate(T(branches[1]).GetChild(1).GetGameObjectPtr(), false);
    Make("late", &T(branches[1]));  // takes the freed slot
    std::vector<Transform*> expected;
    std::vector<Transform*> pending{&T(root)};
    while (!pending.empty())
    {
        Transform* t = pending.back();
        pending.pop_back();
        expected.push_back(t);
        for (int i = t->GetChildrenCount() - 1; i >= 0; --i)
            pending.push_back(&t->GetChild(i));
    }
    TransformHierarchy& h = *T(root).GetHierarchy();
    // Counts the links that lead to the slot right after. A chain of 13 nodes in slot order has 12
    // of them, and 12 + 1 is not less than 13; one link out of order makes it 11 or fewer and the
    // premise holds.
    int inOrder = 0;
    for (int32_t slot = 0; h.nextIndices[slot] != -1; slot = h.nextIndices[slot])
        inOrder += h.nextIndices[slot] == slot + 1;
    ASSERT_LT(inOrder + 1, (int)expected.size()) << "the chain should have left slot order";

    Interest(T(root), s_SystemB);
    T(root).SetLocalPosition(Vector3f(5, 0, 0));
    EXPECT_EQ(expected, CollectFor(s_SystemB).Transforms());
}

TEST_F(TransformDispatch, SilentWritesMarkWithoutMessageOrQueue)
{
    GameObject* root = Make("root", nullptr, true);
    Interest(T(root), s_SystemA);
    journal.Clear();
    T(root).SetPositionSilently(Vector3f(3, 0, 0));
    T(root).SetRotationSilently(Quaternionf(0, 0, 1, 0));
    T(root).SetPositionAndRotationSilently(Vector3f(4, 0, 0), Quaternionf(1, 0, 0, 0));
    EXPECT_TRUE(Flags().empty());
    EXPECT_EQ(-1, T(root).GetHierarchy()->queueIndex);
    EXPECT_EQ(Vector3f(4, 0, 0), T(root).GetLocalPosition());

    T(root).MarkChanged(kPositionChanged);
    EXPECT_EQ(FlagList({{RecorderID(root), 0x01}}), Flags());
    EXPECT_GE(T(root).GetHierarchy()->queueIndex, 0);
    EXPECT_EQ(std::vector<Transform*>({&T(root)}), CollectFor(s_SystemA).Transforms());
}

// A write that finds the tree marked already and nobody to tell still queues the hierarchy
// when it holds changes of a queueing system and is not queued: after silent writes, say.
TEST_F(TransformDispatch, AWriteWithNothingToMarkQueuesExactlyWhenAQueueingSystemHasChanges)
{
    ASSERT_EQ(TransformChangeDispatch::kReservedSystemBit, GetTransformChangeDispatch()->GetReservedSystemMask());
    struct Case
    {
        const char* name;
        bool interested;  // in system A
        bool queued;      // by a notifying write before the silent one
        bool expectQueued;
    };
    const Case cases[] = {
        {"the reserved system's changes alone", false, false, false},
        {"system A's changes from a silent write", true, false, true},
        {"queued already", true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Drain();
        GameObject* root = Make("root");
        Make("child", &T(root));
        if (c.interested)
            Interest(T(root), s_SystemA);
        TransformHierarchy& h = *T(root).GetHierarchy();
        if (c.queued)
            T(root).SetLocalPosition(Vector3f(0, 0, 1));
        T(root).SetPositionSilently(Vector3f(1, 0, 0));  // marks the whole tree
        ASSERT_EQ(c.queued, h.queueIndex >= 0);
        const int length = GetTransformChangeDispatch()->GetQueueLength();
        // Two writes of different values, so neither is dropped as unchanged. Neither finds
        // anything to mark; the first may queue the hierarchy and the second must not do it again.
        T(root).SetLocalPosition(Vector3f(2, 0, 0));
        T(root).SetLocalPosition(Vector3f(3, 0, 0));
        EXPECT_EQ(c.expectQueued, h.queueIndex >= 0);
        EXPECT_EQ(length + (c.expectQueued && !c.queued ? 1 : 0), GetTransformChangeDispatch()->GetQueueLength())
            << "queued once";
        if (c.expectQueued)
        {
            EXPECT_EQ(2u, CollectFor(s_SystemA).Transforms().size());
        }
        DestroyHierarchy(*root);
    }
}

TEST_F(TransformDispatch, WritesAfterACollectionOrNewInterestMarkAgain)
{
    GameObject* root = Make("root");
    GameObject* child = Make("child", &T(root));
    GameObject* leaf = Make("leaf", &T(child));
    Interest(T(root), s_SystemA);
    T(root).SetLocalPosition(Vector3f(1, 0, 0));
    T(child).SetLocalPosition(Vector3f(1, 0, 0));  // everything is marked already
    EXPECT_EQ(std::vector<Transform*>({&T(root), &T(child), &T(leaf)}), CollectFor(s_SystemA).Transforms());

    T(child).SetLocalPosition(Vector3f(2, 0, 0));
    EXPECT_EQ(std::vector<Transform*>({&T(child), &T(leaf)}), CollectFor(s_SystemA).Transforms());

    // A node that becomes interested after the tree was marked is not marked yet.
    T(root).SetLocalPosition(Vector3f(3, 0, 0));
    GameObject* late = Make("late", &T(leaf));
    GetTransformChangeDispatch()->SetSystemInterest(*T(late).GetHierarchy(), T(late).GetHierarchyIndex(), s_SystemA, true);
    // The root still carries its mark from the write before. Marking must not stop there, or the
    // new node at the end of the chain would be missed.
    T(root).SetLocalPosition(Vector3f(4, 0, 0));
    EXPECT_EQ(std::vector<Transform*>({&T(root), &T(child), &T(leaf), &T(late)}), CollectFor(s_SystemA).Transforms());
}

TEST_F(TransformDispatch, ANotifyingWriteClearsDeferredFlagsWhereNoNodeHandlesTheMessage)
{
    GameObject* root = Make("root");
    GameObject* child = Make("child", &T(root));
    TransformHierarchy& h = *T(root).GetHierarchy();
    T(child).SetLocalPositionDeferred(Vector3f(0, 5, 0));
    ASSERT_NE(0, h.changeFlags[T(child).GetHierarchyIndex()]);
    T(root).SetLocalPosition(Vector3f(1, 0, 0));
    // Cleared although no node here has a handler. A flag left behind would be sent by a later
    // SendPendingTransformChanged as if it were new.
    EXPECT_EQ(0, h.changeFlags[T(child).GetHierarchyIndex()]);
    EXPECT_EQ(0, h.changeFlags[0]);
}

// [SECTION] Flags
TEST_F(TransformDispatch, DescendantsGetTheAncestorFlagUnlessTheyHadFlagsOfTheirOwn)
{
    GameObject* root = Make("root");
    GameObject* child = Make("child", &T(root), true);
    GameObject* grandchild = Make("grandchild", &T(child), true);
    journal.Clear();
    T(child).SetLocalPosition(Vector3f(1, 0, 0));
    // 0x01 is the position flag and 0x10 is added for a change that came from an ancestor, so the
    // grandchild gets 0x01 | 0x10 = 0x11.
    EXPECT_EQ(FlagList({{RecorderID(child), 0x01}, {RecorderID(grandchild), 0x11}}), Flags());

    journal.Clear();
    T(grandchild).SetLocalRotationDeferred(Quaternionf(0, 1, 0, 0));
    EXPECT_TRUE(Flags().empty());
    T(child).SetLocalPosition(Vector3f(2, 0, 0));
    // The grandchild had 0x02 pending from its own rotation. The ancestor's 0x01 is added to it
    // without 0x10: 0x02 | 0x01 = 0x03.
    EXPECT_EQ(FlagList({{RecorderID(child), 0x01}, {RecorderID(grandchild), 0x03}}), Flags());
}

TEST_F(TransformDispatch, ANodeWithoutHandlerGetsNoMessageButItsFlagsClear)
{
    GameObject* root = Make("root", nullptr, true);
    GameObject* silent = Make("silent", &T(root));
    AddComponent<SilentComponent>(*silent);
    GameObject* leaf = Make("leaf", &T(silent), true);
    T(silent).SetLocalPositionDeferred(Vector3f(0, 5, 0));
    journal.Clear();
    T(root).SetLocalScale(Vector3f(3, 3, 3));
    // A scale write sends 0x0B. It passes through the node without a handler and reaches the leaf
    // with 0x10 added, 0x1B; the position flag waiting on that node is contained in 0x0B and
    // changes nothing.
    EXPECT_EQ(FlagList({{RecorderID(root), 0x0B}, {RecorderID(leaf), 0x1B}}), Flags());
    journal.Clear();
    T(root).SendPendingTransformChanged(0);
    EXPECT_TRUE(Flags().empty());
}

TEST_F(TransformDispatch, PendingFlagsAreFlushedPerChangedSubtree)
{
    GameObject* root = Make("root", nullptr, true);
    GameObject* a = Make("a", &T(root), true);
    GameObject* b = Make("b", &T(a), true);
    GameObject* c = Make("c", &T(root), true);
    Interest(T(root), s_SystemA);
    journal.Clear();
    T(a).SetLocalPositionDeferred(Vector3f(1, 1, 1));
    T(c).SetLocalScaleDeferred(Vector3f(2, 1, 1));
    EXPECT_TRUE(Flags().empty());
    EXPECT_EQ(-1, T(root).GetHierarchy()->queueIndex);
    T(root).SendPendingTransformChanged(0x40 | 0x04);  // only 0x3C0 of the extra flags pass
    // 0x04 is dropped and 0x40 is added to what each node has: a 0x01 | 0x40 = 0x41, b the same
    // with the ancestor bit, 0x51, and c 0x08 | 0x40 = 0x48. The root changed nothing itself and
    // gets no message.
    EXPECT_EQ(FlagList(
                  {{RecorderID(a), 0x41}, {RecorderID(b), 0x51}, {RecorderID(c), 0x48}}),
              Flags());
    EXPECT_GE(T(root).GetHierarchy()->queueIndex, 0);
    journal.Clear();
    T(root).SendPendingTransformChanged(0);
    EXPECT_TRUE(Flags().empty());
    // The flush marked only the changed subtrees, so the root is missing although it is
    // interested.
    EXPECT_EQ(std::vector<Transform*>({&T(a), &T(b), &T(c)}), CollectFor(s_SystemA).Transforms());
}

// [SECTION] Hierarchy events
TEST_F(TransformDispatch, ChildrenChangedReachesEveryObservedAncestor)
{
    GameObject* r = Make("r");
    GameObject* a = Make("a", &T(r));
    GameObject* b = Make("b", &T(a));
    GameObject* c = Make("c", &T(b));
    TransformHierarchy& h = *T(r).GetHierarchy();
    for (GameObject* observed : {r, a, c})
        TransformHierarchyChangeDispatch::SetSystemInterest(h, T(observed).GetHierarchyIndex(), s_ChildrenChangedSystem, true);
    s_ChildrenChangedCalls.clear();
    Make("d", &T(c));
    // One call with a list from the nearest ancestor up. b lies between c and a but was not
    // observed, so it is left out.
    EXPECT_EQ(std::vector<std::vector<Transform*>>({{&T(c), &T(a), &T(r)}}), s_ChildrenChangedCalls);
    // Interest moves with the nodes when the hierarchy grows.
    s_ChildrenChangedCalls.clear();
    for (int i = 0; i < 8; ++i)
        Make("more", &T(a));
    ASSERT_EQ(8u, s_ChildrenChangedCalls.size());
    EXPECT_EQ(std::vector<Transform*>({&T(a), &T(r)}), s_ChildrenChangedCalls.back());
}

}  // namespace transform_dispatch_tests
