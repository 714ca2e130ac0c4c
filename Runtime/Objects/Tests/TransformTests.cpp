// The transform hierarchy: re-parenting, sibling order, searches by path, destruction,
// consistency checks, transform replacement and scene roots.
#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>

#include <algorithm>
#include <random>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/GameObjectTestSupport.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"

namespace transform_tests
{

using gameobjecttest::Event;
using serializetest::LogCapture;
using FlagList = std::vector<std::pair<InstanceID, int>>;

namespace
{
    // Hierarchy-change systems of the process dispatcher, registered once: one per event bit.
    struct EventRecorder
    {
        // One entry per callback, holding the transforms of that callback in the order received,
        // so a test can check both how often an event fired and for which nodes.
        std::vector<std::vector<Transform*>> calls;
    };
    EventRecorder s_Events[4];  // events 1, 2, 4, 8
    // -1 means not registered yet. The array has the same order as s_Events, so index i always
    // belongs to event bit 1 << i.
    int s_EventSystems[4] = {-1, -1, -1, -1};

    // The callback is a plain function and gets no user data, so the template argument carries the
    // recorder's index. Each instantiation is a separate function bound to one slot of s_Events.
    template<int N>
    void RecordEvent(const TransformHierarchyHandle* list, int count)
    {
        std::vector<Transform*> call;
        // A handle is a hierarchy plus a slot. It is resolved to a Transform pointer inside the
        // callback, because later structure changes can give a node another slot or another
        // hierarchy.
        for (int i = 0; i < count; ++i)
            call.push_back(list[i].hierarchy->transforms[list[i].index]);
        s_Events[N].calls.push_back(call);
    }

    void EnsureEventSystems()
    {
        // All four ids are set together, so testing the first is enough. Without this guard each
        // test would register four more systems, and one change would be recorded several times.
        if (s_EventSystems[0] != -1)
            return;
        TransformHierarchyChangeDispatch* events = GetTransformHierarchyChangeDispatch();
        s_EventSystems[0] = events->RegisterSystem(1, &RecordEvent<0>);
        s_EventSystems[1] = events->RegisterSystem(2, &RecordEvent<1>);
        s_EventSystems[2] = events->RegisterSystem(4, &RecordEvent<2>);
        s_EventSystems[3] = events->RegisterSystem(8, &RecordEvent<3>);
    }

    class Transforms : public GameObjectFixture
    {
    protected:
        void SetUp() override
        {
            GameObjectFixture::SetUp();
            // The registrations outlive a single test, so the recorded calls must be emptied here.
            // Otherwise a test would see events caused by the one before it.
            EnsureEventSystems();
            for (EventRecorder& r : s_Events)
                r.calls.clear();
        }
        // Observe every node of t's subtree for the four event systems.
        static void Observe(Transform& t)
        {
            // Interest is stored per slot, so call this after the tree is built; nodes added later
            // are not marked here.
            TransformHierarchy& h = *t.GetHierarchy();
            int32_t slot = t.GetHierarchyIndex();
            // deepChildCount counts the node itself as well as its descendants, and nextIndices
            // links the slots in tree order. Starting at t's slot and taking that many steps
            // therefore visits exactly its subtree, even when the slots are not adjacent.
            for (uint32_t i = 0; i < h.deepChildCount[t.GetHierarchyIndex()]; ++i, slot = h.nextIndices[slot])
                for (int system : s_EventSystems)
                    TransformHierarchyChangeDispatch::SetSystemInterest(h, slot, system, true);
        }
        static std::vector<std::vector<Transform*>>& Calls(int eventBit)
        {
            // Bits 1, 2, 4 and 8 map to recorders 0 to 3. Any other argument also ends up at
            // recorder 3, so pass a single event bit.
            return s_Events[eventBit == 1 ? 0 : eventBit == 2 ? 1 : eventBit == 4 ? 2 : 3].calls;
        }
        static std::vector<std::string> ChildNames(Transform& t)
        {
            std::vector<std::string> names;
            for (int i = 0; i < t.GetChildrenCount(); ++i)
                names.push_back(t.GetChild(i).GetName());
            return names;
        }
    };

    bool Near(const Vector3f& a, const Vector3f& b, float eps)
    {
        return fabsf(a.x - b.x) <= eps && fabsf(a.y - b.y) <= eps && fabsf(a.z - b.z) <= eps;
    }
    bool SameRotation(const Quaternionf& a, const Quaternionf& b, float eps)
    {
        // A quaternion and its negation describe the same rotation, so the sign of the dot product
        // is dropped. For unit quaternions an absolute dot product of 1 means equal rotations.
        return fabsf(fabsf(Dot(a, b)) - 1.0f) <= eps;
    }
}

// [SECTION] SetParent
TEST_F(Transforms, ParentingToItselfOrADescendantFailsAndToTheCurrentFatherChangesNothing)
{
    GameObject* a = Make("a", nullptr, true);
    GameObject* b = Make("b", &T(a), true);
    // The chain is a > b > c, so parenting a to c would close a loop.
    GameObject* c = Make("c", &T(b), true);
    journal.Clear();
    EXPECT_FALSE(T(a).SetParent(&T(a)));
    EXPECT_FALSE(T(a).SetParent(&T(c)));
    // c already sits under b. The call counts as a success, yet the journal has to stay empty: no
    // parent, children or transform message may be sent.
    EXPECT_TRUE(T(c).SetParent(&T(b)));
    EXPECT_TRUE(journal.events.empty());
    EXPECT_EQ(&T(b), T(c).GetParent());
    EXPECT_EQ(nullptr, T(a).GetParent());
    EXPECT_TRUE(HierarchyMatchesTree(T(a)));
}

TEST_F(Transforms, ParentingDuringTheParentsActivationIsRefusedWithAMessage)
{
    GameObject* parent = Make("parent");
    GameObject* child = Make("child", &T(parent), true);
    GameObject* other = Make("other");
    std::vector<bool> results;
    LogCapture log;
    // The recorder on child runs this while SetActive(false) on the parent is still in progress,
    // which is the state in which both moves must be refused. Only child has a recorder, so
    // exactly two results are expected.
    journal.onDeactivate = [&](Morva::Component&, int) {
        results.push_back(T(other).SetParent(&T(parent)));  // the new parent is being deactivated
        results.push_back(T(child).SetParent(nullptr));     // the old one is
    };
    parent->SetActive(false);
    EXPECT_EQ(std::vector<bool>({false, false}), results);
    // One message per refused call: the first is blocked by the new parent, the second by the old
    // one.
    EXPECT_EQ(2, log.Count("Cannot change GameObject hierarchy while activating or deactivating the parent."));
    EXPECT_EQ(&T(parent), T(child).GetParent());
    EXPECT_EQ(nullptr, T(other).GetParent());
}

TEST_F(Transforms, ParentingWhileEitherIsBeingDestroyedFailsSilently)
{
    GameObject* dying = Make("dying");
    GameObject* other = Make("other");
    dying->MarkBeingDestroyed();
    LogCapture log;
    EXPECT_FALSE(T(other).SetParent(&T(dying)));
    EXPECT_FALSE(T(dying).SetParent(&T(other)));
    // Unlike a move during activation, which logs an error, this refusal returns false without a
    // message, whichever side is being destroyed.
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(0, T(dying).GetChildrenCount());
    EXPECT_EQ(0, T(other).GetChildrenCount());
}

TEST_F(Transforms, ARootMovedIntoAnotherTreeLeavesItsHierarchyForTheOthers)
{
    GameObject* moved = Make("moved");
    GameObject* movedChild = Make("movedChild", &T(moved));
    GameObject* target = Make("target");
    Make("targetChild", &T(target));
    // Interest has to be set before the move. That the events below arrive with both nodes shows
    // that it travels with the subtree into the target's hierarchy.
    Observe(T(moved));
    const TransformHierarchy* targetHierarchy = T(target).GetHierarchy();

    ASSERT_TRUE(T(moved).SetParent(&T(target)));
    EXPECT_EQ(T(target).GetHierarchy(), T(moved).GetHierarchy());
    EXPECT_EQ(T(target).GetHierarchy(), T(movedChild).GetHierarchy());
    // Slot 0 belongs to the root of a hierarchy, so a node that is now nested must have another
    // one.
    EXPECT_NE(0, T(moved).GetHierarchyIndex());
    EXPECT_TRUE(HierarchyMatchesTree(T(target)));
    // Event 5 is 4 and 1 together; it reports the moved subtree in its new hierarchy.
    const std::vector<Transform*> subtree = {&T(moved), &T(movedChild)};
    ASSERT_EQ(1u, Calls(1).size());
    EXPECT_EQ(subtree, Calls(1)[0]);
    ASSERT_EQ(1u, Calls(4).size());
    EXPECT_EQ(subtree, Calls(4)[0]);
    (void)targetHierarchy;
}

TEST_F(Transforms, AMoveInsideOneTreeKeepsTheHierarchy)
{
    GameObject* root = Make("root");
    GameObject* a = Make("a", &T(root));
    GameObject* b = Make("b", &T(root));
    GameObject* leaf = Make("leaf", &T(a));
    Observe(T(root));
    TransformHierarchy* hierarchy = T(root).GetHierarchy();

    ASSERT_TRUE(T(leaf).SetParent(&T(b)));
    EXPECT_EQ(hierarchy, T(root).GetHierarchy());
    EXPECT_EQ(hierarchy, T(leaf).GetHierarchy());
    EXPECT_TRUE(HierarchyMatchesTree(T(root)));
    // Event 1 needs a change of hierarchy. Inside one tree only the parent changes, so event 4
    // fires alone, with just the moved leaf in its list.
    EXPECT_TRUE(Calls(1).empty());
    ASSERT_EQ(1u, Calls(4).size());
    EXPECT_EQ(std::vector<Transform*>({&T(leaf)}), Calls(4)[0]);
    // Children changed: up from the old father, then up from the new one.
    const std::vector<std::vector<Transform*>> childrenChanged = {{&T(a), &T(root)}, {&T(b), &T(root)}};
    EXPECT_EQ(childrenChanged, Calls(2));
}

TEST_F(Transforms, UnparentingMakesAHierarchyOfExactlyTheSubtree)
{
    GameObject* root = Make("root");
    GameObject* a = Make("a", &T(root));
    Make("a1", &T(a));
    Make("a2", &T(a));
    Make("b", &T(root));
    ASSERT_TRUE(T(a).SetParent(nullptr));
    // The new hierarchy is sized to its content with no spare slots: a, a1 and a2 make 3.
    EXPECT_EQ(3u, T(a).GetHierarchy()->capacity);
    EXPECT_EQ(0, T(a).GetHierarchyIndex());
    EXPECT_TRUE(HierarchyMatchesTree(T(a)));
    EXPECT_TRUE(HierarchyMatchesTree(T(root)));
    // Five nodes were made and three left with a, so the old root counts itself and b.
    EXPECT_EQ(2u, T(root).GetHierarchy()->deepChildCount[0]);
}

// The order is fixed across the whole subtree: every node hears of the coming change before any
// value changes, then the transform messages go out, then the parent messages. The old and the new
// father are told last, in that order.
TEST_F(Transforms, ReparentingSendsItsMessagesInOrder)
{
    GameObject* oldParent = Make("old", nullptr, true);
    GameObject* newParent = Make("new", nullptr, true);
    GameObject* moved = Make("moved", &T(oldParent), true);
    GameObject* movedChild = Make("movedChild", &T(moved), true);
    journal.Clear();

    // With keepWorld false the local values stay, so the world values may change. The expected
    // transform flags below belong to this variant.
    ASSERT_TRUE(T(moved).SetParent(&T(newParent), false));
    // The journal identifies receivers by the instance ID of their recording component, not of the
    // GameObject or the Transform.
    const InstanceID m = IDOf(moved->QueryComponent<RecordingComponent>());
    const InstanceID mc = IDOf(movedChild->QueryComponent<RecordingComponent>());
    const InstanceID o = IDOf(oldParent->QueryComponent<RecordingComponent>());
    const InstanceID n = IDOf(newParent->QueryComponent<RecordingComponent>());
    std::vector<std::pair<Event::Kind, InstanceID>> seen;
    for (const Event& e : journal.events)
        seen.push_back({e.kind, e.component});
    const std::vector<std::pair<Event::Kind, InstanceID>> expected = {
        {Event::kBeforeParentChanged, m}, {Event::kBeforeParentChanged, mc},
        {Event::kTransformChanged, m},    {Event::kTransformChanged, mc},
        {Event::kParentChanged, m},       {Event::kParentChanged, mc},
        {Event::kChildrenChanged, o},     {Event::kChildrenChanged, n},
    };
    EXPECT_EQ(expected, seen);
    // The child receives the moved node's flags with 0x11 added. Since 0x8B already contains the
    // low bit, the visible difference is 0x10: 0x8B | 0x11 = 0x9B.
    const std::vector<std::pair<InstanceID, int>> flags = {{m, 0x8B}, {mc, 0x9B}};
    EXPECT_EQ(flags, journal.Of(Event::kTransformChanged));
}

TEST_F(Transforms, ReparentingUnderAnInactiveParentDeactivatesTheSubtree)
{
    GameObject* inactive = MakeInactive("inactive");
    GameObject* moved = Make("moved", nullptr, true);
    journal.Clear();
    // moved stays active itself; only its state in the hierarchy follows the father. That is why
    // moving it back to the root wakes it without a call to SetActive.
    ASSERT_TRUE(T(moved).SetParent(&T(inactive)));
    EXPECT_FALSE(moved->IsActiveInHierarchy());
    EXPECT_EQ(1u, journal.Of(Event::kDeactivate).size());
    ASSERT_TRUE(T(moved).SetParent(nullptr));
    EXPECT_TRUE(moved->IsActiveInHierarchy());
    // The journal was cleared after creation, so this single awake comes from leaving the inactive
    // parent.
    EXPECT_EQ(1u, journal.Of(Event::kAwake).size());
}

TEST_F(Transforms, KeepingWorldValuesKeepsPositionRotationAndUniformScale)
{
    GameObject* from = Make("from");
    // Both parents have a uniform scale on purpose. Under a rotated parent with unequal axes a
    // world scale cannot in general be rebuilt from one scale vector, so the test would not hold
    // exactly.
    T(from).SetLocalPositionRotationAndScale(Vector3f(1, 2, 3), Quaternionf(0.2f, 0.3f, 0.1f, 0.9f), Vector3f(2, 2, 2));
    GameObject* to = Make("to");
    T(to).SetLocalPositionRotationAndScale(Vector3f(-4, 0.5f, 7), Quaternionf(-0.5f, 0.1f, 0.4f, 0.6f), Vector3f(0.5f, 0.5f, 0.5f));
    GameObject* moved = Make("moved", &T(from));
    // The node's own scale may differ per axis. Its world scale is 2 * (1, 3, 2) = (2, 6, 4), so
    // under the new parent with scale 0.5 the local scale has to become (4, 12, 8).
    T(moved).SetLocalPositionRotationAndScale(Vector3f(0.3f, -1, 2), Quaternionf(0.1f, 0.7f, -0.2f, 0.5f), Vector3f(1, 3, 2));

    const Vector3f position = T(moved).GetPosition();
    const Quaternionf rotation = T(moved).GetRotation();
    const Vector3f scale = T(moved).GetLossyScale();
    ASSERT_TRUE(T(moved).SetParent(&T(to), true));
    EXPECT_TRUE(Near(position, T(moved).GetPosition(), 1e-5f));
    EXPECT_TRUE(SameRotation(rotation, T(moved).GetRotation(), 1e-5f));
    EXPECT_TRUE(Near(scale, T(moved).GetLossyScale(), 1e-5f));

    ASSERT_TRUE(T(moved).SetParent(nullptr, true));
    // Without a father local and world values are the same, so the saved world values can be
    // compared with the local ones directly.
    EXPECT_TRUE(Near(position, T(moved).GetLocalPosition(), 1e-5f));
    EXPECT_TRUE(SameRotation(rotation, T(moved).GetLocalRotation(), 1e-5f));
    EXPECT_TRUE(Near(scale, T(moved).GetLocalScale(), 1e-5f));

    // Without keepWorld the local values stay.
    const Vector3f local = T(moved).GetLocalPosition();
    ASSERT_TRUE(T(moved).SetParent(&T(to), false));
    // The local position is compared exactly, without a tolerance, because nothing may be
    // recomputed on this path.
    EXPECT_EQ(local, T(moved).GetLocalPosition());
}

// [SECTION] Random structure changes against a naive pointer tree
TEST_F(Transforms, RandomReparentingSiblingMovesAndDestructionKeepTheChainInTreeOrder)
{
    // A plain model of the expected tree. Nodes are never removed from the vector, so an index
    // stays valid for the whole test; after destruction go dangles and alive must be checked
    // before it is used.
    struct Node
    {
        GameObject* go;
        int parent;  // index into nodes, -1 for a root
        std::vector<int> children;
        bool alive;
    };
    std::vector<Node> nodes;
    // The fixed seed, used with plain modulo instead of a library distribution, repeats the same
    // sequence on every run, so a reported step number can be reproduced.
    std::mt19937 random(12345);
    auto makeNode = [&]() {
        const std::string name = "n" + std::to_string(nodes.size());
        nodes.push_back(Node{Make(name.c_str()), -1, {}, true});
    };
    for (int i = 0; i < 30; ++i)
        makeNode();
    // The walk starts at the candidate itself, so a node counts as its own descendant. This
    // matches SetParent, which refuses both cases.
    auto isDescendant = [&](int candidate, int ancestor) {
        for (int n = candidate; n != -1; n = nodes[n].parent)
            if (n == ancestor)
                return true;
        return false;
    };
    // Both directions of the link are undone together. The erase relies on n being in its parent's
    // list, which holds because parent and children are always changed as a pair.
    auto detach = [&](int n) {
        if (nodes[n].parent != -1)
        {
            std::vector<int>& siblings = nodes[nodes[n].parent].children;
            siblings.erase(std::find(siblings.begin(), siblings.end(), n));
        }
        nodes[n].parent = -1;
    };
    // Compares every living node with the model: parent, number of children and their order. The
    // ASSERT macros leave just this lambda, so the caller has to test for a fatal failure itself.
    auto verify = [&](int step) {
        for (size_t n = 0; n < nodes.size(); ++n)
        {
            if (!nodes[n].alive)
                continue;
            Transform& t = T(nodes[n].go);
            const Transform* expectedParent = nodes[n].parent == -1 ? nullptr : &T(nodes[nodes[n].parent].go);
            ASSERT_EQ(expectedParent, t.GetParent()) << "step " << step << " node " << n;
            ASSERT_EQ(nodes[n].children.size(), (size_t)t.GetChildrenCount()) << "step " << step;
            for (size_t c = 0; c < nodes[n].children.size(); ++c)
            {
                ASSERT_EQ(&T(nodes[nodes[n].children[c]].go), &t.GetChild((int)c)) << "step " << step;
            }
            // HierarchyMatchesTree is called once per tree, at its root.
            if (nodes[n].parent == -1)
            {
                ASSERT_TRUE(HierarchyMatchesTree(t)) << "step " << step << " root " << n;
            }
        }
    };

    for (int step = 0; step < 600; ++step)
    {
        std::vector<int> alive;
        for (size_t n = 0; n < nodes.size(); ++n)
            if (nodes[n].alive)
                alive.push_back((int)n);
        // Ten equally likely values: 0 to 5 re-parent, 6 and 7 move among siblings, 8 destroys a
        // subtree while more than ten nodes live, and everything else creates a node.
        const int op = (int)(random() % 10);
        const int n = alive[random() % alive.size()];
        if (op < 6)
        {
            const bool toRoot = random() % 5 == 0;
            // The new parent is drawn from all living nodes, n and its descendants included, so
            // refused moves are exercised too.
            const int p = toRoot ? -1 : alive[random() % alive.size()];
            const bool ok = T(nodes[n].go).SetParent(p == -1 ? nullptr : &T(nodes[p].go), random() % 2 == 0);
            // The prediction reads the model, which has not been changed yet, so it describes the
            // tree as it was before the call.
            const bool valid = p == -1 || !isDescendant(p, n);
            ASSERT_EQ(valid, ok) << "step " << step;
            // Moving to the current parent succeeds but must not change the sibling order.
            // Detaching and appending in the model would wrongly put n last.
            if (valid && p != nodes[n].parent)
            {
                detach(n);
                nodes[n].parent = p;
                if (p != -1)
                    nodes[p].children.push_back(n);
            }
        }
        else if (op < 8)
        {
            // The sibling order of roots is not modelled, so the step is dropped.
            if (nodes[n].parent == -1)
                continue;
            std::vector<int>& siblings = nodes[nodes[n].parent].children;
            const int count = (int)siblings.size();
            // The list covers the edges: negative, first, one past the end, the largest int and a
            // random valid index. count is at least 1 because n itself is among the siblings.
            const int choices[] = {-1, 0, count, INT_MAX, (int)(random() % count)};
            const int index = choices[random() % 5];
            T(nodes[n].go).SetSiblingIndex(index);
            siblings.erase(std::find(siblings.begin(), siblings.end(), n));
            // The unsigned comparison handles negative and too large indices in one test. With
            // count 3, both -1, which becomes 4294967295, and 3 exceed 2 and give target 2.
            const int target = (unsigned)index > (unsigned)(count - 1) ? count - 1 : index;
            // The target is a position in the list without n. That list has count - 1 entries, so
            // count - 1 means the end and the insertion is always in range.
            siblings.insert(siblings.begin() + target, n);
        }
        else if (op == 8 && alive.size() > 10)
        {
            std::vector<int> subtree = {n};
            // subtree grows while it is walked, so the loop uses an index and reads size() each
            // time. Every added node is visited later, which collects all levels.
            for (size_t i = 0; i < subtree.size(); ++i)
                for (int c : nodes[subtree[i]].children)
                    subtree.push_back(c);
            DestroyHierarchy(*nodes[n].go);
            // Only the top node is unlinked in the model. Its descendants keep their links to each
            // other but are marked dead, so verify skips them.
            detach(n);
            for (int s : subtree)
                nodes[s].alive = false;
        }
        else
        {
            makeNode();
        }
        verify(step);
        // Stops at the first mismatch; further steps would act on a model that no longer describes
        // the real tree.
        if (HasFatalFailure())
            return;
    }
}

TEST_F(Transforms, FreedSlotsAreReusedBeforeTheHierarchyGrows)
{
    GameObject* root = Make("root");
    std::vector<GameObject*> children;
    for (int i = 0; i < 6; ++i)
        children.push_back(Make(("c" + std::to_string(i)).c_str(), &T(root)));
    TransformHierarchy* hierarchy = T(root).GetHierarchy();
    const uint32_t capacity = hierarchy->capacity;
    // The root and six children need 7 slots; this states capacity >= 7.
    ASSERT_LT(7u, capacity + 1);
    // Two slots are freed and the incoming subtree has two nodes, so it must fit without changing
    // the hierarchy or its capacity.
    DestroyHierarchy(*children[2]);
    DestroyHierarchy(*children[4]);
    GameObject* later = Make("later");
    Make("laterChild", &T(later));
    ASSERT_TRUE(T(later).SetParent(&T(root)));
    EXPECT_EQ(hierarchy, T(root).GetHierarchy());
    EXPECT_EQ(capacity, hierarchy->capacity);
    EXPECT_TRUE(HierarchyMatchesTree(T(root)));
}

TEST_F(Transforms, DestructionDetachesTheSubtreeAndTellsTheFather)
{
    GameObject* root = Make("root", nullptr, true);
    GameObject* doomed = Make("doomed", &T(root));
    GameObject* doomedChild = Make("doomedChild", &T(doomed));
    Observe(T(root));
    journal.Clear();
    T(doomed).RemoveFromParentForDestruction();
    // Event 8 lists the whole detached subtree, while the children event starts at the father that
    // lost it.
    EXPECT_EQ(std::vector<std::vector<Transform*>>({{&T(doomed), &T(doomedChild)}}), Calls(8));
    EXPECT_EQ(std::vector<std::vector<Transform*>>({{&T(root)}}), Calls(2));
    EXPECT_EQ(1u, journal.Of(Event::kChildrenChanged).size());
    EXPECT_EQ(0, T(root).GetChildrenCount());
    EXPECT_EQ(&T(root), T(doomed).GetParent());  // kept until destroyed
    // The father's tree must already be consistent without the subtree, although doomed still
    // points to its father.
    EXPECT_TRUE(HierarchyMatchesTree(T(root)));
    DestroyHierarchy(*doomed);
}

// [SECTION] Sibling order
TEST_F(Transforms, SiblingIndicesBeyondTheEndMoveLast)
{
    GameObject* root = Make("root", nullptr, true);
    GameObject* a = Make("a", &T(root));
    Make("b", &T(root));
    Make("c", &T(root));
    // With three children the last valid index is 2. A negative index, the child count and the
    // largest int all mean last.
    for (int index : {-1, 3, INT_MAX})
    {
        ASSERT_EQ(0, T(a).GetSiblingIndex());
        T(a).SetSiblingIndex(index);
        EXPECT_EQ(std::vector<std::string>({"b", "c", "a"}), ChildNames(T(root))) << index;
        EXPECT_TRUE(HierarchyMatchesTree(T(root)));
        // Restores the order a, b, c, which the next round expects.
        T(a).SetSiblingIndex(0);
    }
    journal.Clear();
    T(a).SetSiblingIndex(0);  // its own index
    EXPECT_TRUE(journal.events.empty());
    T(a).SetSiblingIndex(1);
    EXPECT_EQ(std::vector<std::string>({"b", "a", "c"}), ChildNames(T(root)));
    EXPECT_EQ(1u, journal.Of(Event::kChildrenChanged).size());
    EXPECT_TRUE(HierarchyMatchesTree(T(root)));
}

TEST_F(Transforms, MovingASiblingSendsTheSiblingFlagToItsSubtree)
{
    GameObject* root = Make("root");
    Make("a", &T(root));
    GameObject* b = Make("b", &T(root), true);
    GameObject* bChild = Make("bChild", &T(b), true);
    journal.Clear();
    T(b).SetSiblingIndex(0);
    // The moved node gets 0x200 and its child the same value plus 0x11. The sibling a, which
    // shifts because of the move, has no recorder and so does not show up here.
    const std::vector<std::pair<InstanceID, int>> flags = {{IDOf(b->QueryComponent<RecordingComponent>()), 0x200},
                                                           {IDOf(bChild->QueryComponent<RecordingComponent>()), 0x211}};
    EXPECT_EQ(flags, journal.Of(Event::kTransformChanged));
}

// [SECTION] Paths
TEST_F(Transforms, FindRelativeFollowsNamesDotsAndLaterMatches)
{
    GameObject* root = Make("root");
    GameObject* first = Make("shared", &T(root));
    GameObject* second = Make("shared", &T(root));
    GameObject* grandchild = Make("leaf", &T(second));
    Make("other", &T(first));
    // The first child named shared has no leaf, so the search must go on to the next child of the
    // same name instead of giving up.
    EXPECT_EQ(&T(grandchild), T(root).FindRelative("shared/leaf"));
    EXPECT_EQ(&T(first), T(root).FindRelative("shared"));
    EXPECT_EQ(&T(root), T(root).FindRelative(""));
    EXPECT_EQ(nullptr, T(root).FindRelative(".."));
    EXPECT_EQ(&T(second), T(grandchild).FindRelative(".."));
    // Two steps up lead from leaf through the second shared to root. Going down again picks the
    // first child with that name, not the one the path came from.
    EXPECT_EQ(&T(first), T(grandchild).FindRelative("../../shared"));
    // Names must match as a whole; a prefix is not enough.
    EXPECT_EQ(nullptr, T(root).FindRelative("shar"));
    EXPECT_EQ(nullptr, T(root).FindRelative("shared/none"));

    second->SetActive(false);
    // With the flag set, inactive transforms are passed over, and the only way to leaf leads
    // through the deactivated second node.
    EXPECT_EQ(nullptr, T(root).FindRelative("shared/leaf", true));
    EXPECT_EQ(&T(grandchild), T(root).FindRelative("shared/leaf", false));
}

TEST_F(Transforms, FindRelativeGivesUpBeyondTwoThousandNestedCalls)
{
    GameObject* root = Make("root");
    Make("a", &T(root));
    // Each component below the first is one more nested call.
    std::string path;
    // Each round goes down to a and back up, so the position stays at root while the component
    // count grows by 2. 999 rounds give 1998, and the last a/.. makes 2000.
    for (int i = 0; i < 999; ++i)
        path += "a/../";
    path += "a/..";
    EXPECT_EQ(&T(root), T(root).FindRelative(path.c_str()));  // 2000 nested calls
    // A trailing slash adds an empty last component. It would stay at the same transform, but it
    // costs the one call that exceeds the limit.
    path += "/";
    EXPECT_EQ(nullptr, T(root).FindRelative(path.c_str()));   // 2001
}

TEST_F(Transforms, FindFromRootsMatchesWholeNamesOfActiveRoots)
{
    GameObject* root = Make("Canvas");
    GameObject* panel = Make("Panel", &T(root));
    GameObject* nested = Make("Canvas", &T(panel));  // newer: earlier in the active list
    GameObject* inner = Make("Inner", &T(nested));
    // Without a leading slash a nested object can match too, and the newer one is met first. A
    // leading slash restricts the first name to transforms without a father.
    EXPECT_EQ(&T(nested), Transform::FindFromRoots("Canvas"));
    EXPECT_EQ(&T(root), Transform::FindFromRoots("/Canvas"));
    EXPECT_EQ(&T(panel), Transform::FindFromRoots("/Canvas/Panel"));
    EXPECT_EQ(&T(inner), Transform::FindFromRoots("Canvas/Inner"));
    // Inner hangs under the nested Canvas, while the slash forces the start at the top one, which
    // has no such child.
    EXPECT_EQ(nullptr, Transform::FindFromRoots("/Canvas/Inner"));
    EXPECT_EQ(nullptr, Transform::FindFromRoots("/Canv"));
    EXPECT_EQ(nullptr, Transform::FindFromRoots("/"));
    EXPECT_EQ(nullptr, Transform::FindFromRoots(""));
    root->SetActive(false);
    // Deactivating the top object also makes the nested one inactive in the hierarchy, so neither
    // can be found.
    EXPECT_EQ(nullptr, Transform::FindFromRoots("Canvas"));
}

TEST_F(Transforms, PathsDepthsAndAncestry)
{
    GameObject* root = Make("root");
    GameObject* a = Make("a", &T(root));
    GameObject* b = Make("b", &T(a));
    EXPECT_EQ(std::string("root/a/b"), T(b).CalculateTransformPath(nullptr).c_str());
    // The given root is left out of the path, so the result can be passed to FindRelative on that
    // same root.
    EXPECT_EQ(std::string("a/b"), T(b).CalculateTransformPath(&T(root)).c_str());
    EXPECT_EQ(std::string(""), T(b).CalculateTransformPath(&T(b)).c_str());
    GameObject* stranger = Make("stranger");
    // A root that is not an ancestor is never met on the way up, so the path runs to the top as if
    // null had been given.
    EXPECT_EQ(std::string("root/a/b"), T(b).CalculateTransformPath(&T(stranger)).c_str());
    EXPECT_TRUE(T(b).IsChildOf(T(root)));
    // The node itself counts as its own child here.
    EXPECT_TRUE(T(b).IsChildOf(T(b)));
    EXPECT_FALSE(T(root).IsChildOf(T(b)));
    EXPECT_EQ(2, T(b).GetDepth());
    EXPECT_EQ(&T(root), &T(b).GetRoot());
}

// [SECTION] Consistency
namespace
{
    // The binary layout of a Transform.
    struct TransformLayout
    {
        // The order of the Transfer calls below fixes the byte order, so it must stay in step with
        // the serialized form of Transform. The defaults describe an unmoved transform without
        // object, father or children.
        PPtr<Object> gameObject;
        Quaternionf rotation = Quaternionf::identity;
        Vector3f position{0, 0, 0};
        Vector3f scale{1, 1, 1};
        std::vector<PPtr<Object>> children;
        PPtr<Object> father;

        static const char* GetTypeString() { return "Transform"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(gameObject, "m_GameObject");
            transfer.Transfer(rotation, "m_LocalRotation");
            transfer.Transfer(position, "m_LocalPosition");
            transfer.Transfer(scale, "m_LocalScale");
            transfer.Transfer(children, "m_Children");
            transfer.Transfer(father, "m_Father");
        }
    };

    // Writes the layout to bytes and reads them into t. This puts invalid values and contradictory
    // links into a transform without going through its setters. A failed read ends just this
    // helper, not the calling test.
    void ReadLayout(Transform& t, TransformLayout layout)
    {
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(layout, bytes);
        ASSERT_TRUE(ReadObjectFromMemory(t, bytes));
    }
}

TEST_F(Transforms, CheckConsistencyRepairsRotationsAndChildLists)
{
    struct RotationCase
    {
        Quaternionf stored;
        Quaternionf expected;
    };
    const float nan = NAN;
    // A zero quaternion becomes the identity, non-finite components become 0, and the rest is
    // normalized: (0, 0, 0, 2) turns into (0, 0, 0, 1). In the last case 0.36 + 0.64 is already 1,
    // so z and w keep their values.
    const RotationCase cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 1}},
        {{nan, 0, 0, 1}, {0, 0, 0, 1}},
        {{0, 0, 0, 2}, {0, 0, 0, 1}},
        {{0, INFINITY, 0.6f, 0.8f}, {0, 0, 0.6f, 0.8f}},
    };
    for (const RotationCase& c : cases)
    {
        Transform* t = CreateTestObject<Transform>();
        TransformLayout layout;
        layout.rotation = c.stored;
        // Only the broken component is replaced: NaN becomes 0 while 1 and 2 survive.
        layout.position = Vector3f(nan, 1, 2);
        ReadLayout(*t, layout);
        t->CheckConsistency();
        const Quaternionf q = t->GetLocalRotation();
        EXPECT_NEAR(c.expected.x, q.x, 1e-6f);
        EXPECT_NEAR(c.expected.y, q.y, 1e-6f);
        EXPECT_NEAR(c.expected.z, q.z, 1e-6f);
        EXPECT_NEAR(c.expected.w, q.w, 1e-6f);
        EXPECT_EQ(Vector3f(0, 1, 2), t->GetLocalPosition());
        DeleteObjectInternal(t);
    }

    Transform* parent = CreateTestObject<Transform>();
    Transform* child = CreateTestObject<Transform>();
    Transform* elsewhere = CreateTestObject<Transform>();
    Transform* unlisted = CreateTestObject<Transform>();
    TransformLayout childLayout;
    // child and unlisted both name parent as their father, but only child appears in the list of
    // parent. elsewhere is the reverse: listed, with no father of its own.
    childLayout.father = PPtr<Object>(parent);
    ReadLayout(*child, childLayout);
    ReadLayout(*unlisted, childLayout);
    TransformLayout parentLayout;
    // Five entries with one good link: child, an ID that resolves to nothing, child again, a
    // transform with another father, and child a third time. After the repair a single entry for
    // child remains.
    parentLayout.children = {PPtr<Object>(child), PPtr<Object>::FromInstanceID(-987654), PPtr<Object>(child),
                             PPtr<Object>(elsewhere), PPtr<Object>(child)};
    ReadLayout(*parent, parentLayout);
    {
        LogCapture log;
        // The parent goes first, which cuts its list down to child. The check of unlisted then
        // appends it at index 1.
        parent->CheckConsistency();
        unlisted->CheckConsistency();  // its father does not list it: appended
        EXPECT_EQ(1, log.Count("CheckConsistency: Transform child can't be loaded"));
        EXPECT_EQ(1, log.Count("CheckConsistency: Transform child has another parent"));
        // Two surplus links are removed but reported once. The total of three entries also shows
        // that appending the unlisted child logs nothing.
        EXPECT_EQ(1, log.Count("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent"));
        EXPECT_EQ(3u, log.entries.size());
    }
    ASSERT_EQ(2, parent->GetChildrenCount());
    EXPECT_EQ(child, &parent->GetChild(0));
    EXPECT_EQ(unlisted, &parent->GetChild(1));
    for (Transform* t : {child, unlisted, elsewhere, parent})
        DeleteObjectInternal(t);
}

// [SECTION] Serialized form
TEST_F(Transforms, TheGeneratedTreeIsTheSerializedForm)
{
    GameObject* go = Make("go");
    TypeTree tree;
    GenerateTypeTree(T(go), tree);
    // A size of -1 marks a variable length. The child vector has it, and so does every node that
    // contains the vector, up to the root.
    EXPECT_EQ("Transform Base size=-1 flags=0x0\n"
              "  PPtr<GameObject> m_GameObject size=12 flags=0x41\n"
              "    int m_FileID size=4 flags=0x41\n"
              "    SInt64 m_PathID size=8 flags=0x41\n"
              "  Quaternionf m_LocalRotation size=16 flags=0x0\n"
              "    float x size=4 flags=0x0\n"
              "    float y size=4 flags=0x0\n"
              "    float z size=4 flags=0x0\n"
              "    float w size=4 flags=0x0\n"
              "  Vector3f m_LocalPosition size=12 flags=0x0\n"
              "    float x size=4 flags=0x0\n"
              "    float y size=4 flags=0x0\n"
              "    float z size=4 flags=0x0\n"
              "  Vector3f m_LocalScale size=12 flags=0x0\n"
              "    float x size=4 flags=0x0\n"
              "    float y size=4 flags=0x0\n"
              "    float z size=4 flags=0x0\n"
              "  vector m_Children size=-1 flags=0x41\n"
              "    Array Array size=-1 array flags=0x41\n"
              "      int size size=4 flags=0x41\n"
              "      PPtr<Transform> data size=12 flags=0x41\n"
              "        int m_FileID size=4 flags=0x41\n"
              "        SInt64 m_PathID size=8 flags=0x41\n"
              "  PPtr<Transform> m_Father size=12 flags=0x1\n"
              "    int m_FileID size=4 flags=0x1\n"
              "    SInt64 m_PathID size=8 flags=0x1\n",
              std::string(DumpTypeTree(tree).c_str()));

    TypeTree cloning;
    // With this flag the references to the GameObject, the children and the father all drop out,
    // leaving the local values.
    GenerateTypeTree(T(go), cloning, kSkipGameObjectReference);
    const std::string dump = DumpTypeTree(cloning).c_str();
    EXPECT_EQ(std::string::npos, dump.find("m_GameObject"));
    EXPECT_EQ(std::string::npos, dump.find("m_Children"));
    EXPECT_EQ(std::string::npos, dump.find("m_Father"));
}

TEST_F(Transforms, ABinaryWriteTakesTheLiveValuesAndAReadRestoresThem)
{
    GameObject* parent = Make("parent");
    GameObject* go = Make("go", &T(parent));
    T(go).SetLocalPositionRotationAndScale(Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(4, 5, 6));
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(T(go), bytes);
    // 12 bytes for the GameObject reference, 16 + 12 + 12 for rotation, position and scale, 4 for
    // the count of an empty child list and 12 for the father: 68 in total.
    ASSERT_EQ(12u + 40u + 4u + 12u, bytes.size());

    Transform* copy = CreateTestObject<Transform>();
    ASSERT_TRUE(ReadObjectFromMemory(*copy, bytes));
    EXPECT_EQ(go, copy->GetGameObjectPtr());
    EXPECT_EQ(&T(parent), copy->GetParent());
    EXPECT_EQ(Vector3f(1, 2, 3), copy->GetLocalPosition());
    EXPECT_EQ(Quaternionf(0, 0.6f, 0, 0.8f), copy->GetLocalRotation());
    EXPECT_EQ(Vector3f(4, 5, 6), copy->GetLocalScale());
    // The copy names a father that does not list it: its hierarchy is its own.
    EXPECT_EQ(0, copy->GetHierarchyIndex());
    // The parent still counts itself and go; reading the copy must not add it to the father's
    // hierarchy.
    EXPECT_EQ(2u, T(parent).GetHierarchy()->deepChildCount[0]);
    EXPECT_TRUE(HierarchyMatchesTree(T(parent)));
    DeleteObjectInternal(copy);
}

// [SECTION] Replacement
TEST_F(Transforms, AReplacementTransformTakesOverParentChildrenAndSlot)
{
    GameObject* parent = Make("parent");
    GameObject* go = Make("go", &T(parent), true);
    GameObject* child = Make("child", &T(go));
    Transform* old = &T(go);
    old->SetLocalPosition(Vector3f(7, 8, 9));
    // Slot and ID are saved before the replacement because it destroys the old transform, after
    // which old must not be dereferenced.
    const int32_t slot = old->GetHierarchyIndex();
    const InstanceID oldID = old->GetInstanceID();

    Transform* replacement = CreateTestObject<Transform>();
    go->ReplaceTransform(*replacement);
    EXPECT_EQ(replacement, go->QueryTransform());
    EXPECT_EQ(replacement, go->GetComponentPtrAtIndex(0));
    EXPECT_EQ(&T(parent), replacement->GetParent());
    EXPECT_EQ(replacement, &T(parent).GetChild(0));
    EXPECT_EQ(replacement, T(child).GetParent());
    // The replacement takes the same slot, so the chain and the parent indices of the other nodes
    // stay valid and the local values stored there carry over.
    EXPECT_EQ(slot, replacement->GetHierarchyIndex());
    EXPECT_EQ(Vector3f(7, 8, 9), replacement->GetLocalPosition());
    EXPECT_EQ(nullptr, Object::IDToPointer(oldID));
    EXPECT_TRUE(HierarchyMatchesTree(T(parent)));
}

// [SECTION] Scene roots
TEST_F(Transforms, RootsJoinAndLeaveTheirScene)
{
    FakeSceneManager scenes;
    // GetScene returns a MorvaScene pointer, so the fake is cast to that type; here it serves only
    // for comparing addresses.
    MorvaScene* current = reinterpret_cast<MorvaScene*>(&scenes.current);
    GameObject* a = Make("a");
    GameObject* b = Make("b");
    EXPECT_EQ(std::vector<Transform*>({&T(a), &T(b)}), scenes.current.Roots());
    EXPECT_EQ(current, T(a).GetScene());

    ASSERT_TRUE(T(b).SetParent(&T(a)));
    EXPECT_EQ(std::vector<Transform*>({&T(a)}), scenes.current.Roots());
    EXPECT_EQ(current, T(b).GetScene());

    // Un-parented, it joins the scene of its old root, not the one being loaded.
    scenes.loadingActive = true;
    ASSERT_TRUE(T(b).SetParent(nullptr));
    EXPECT_EQ(std::vector<Transform*>({&T(a), &T(b)}), scenes.current.Roots());
    // New roots join the scene being loaded.
    GameObject* loaded = Make("loaded");
    EXPECT_EQ(std::vector<Transform*>({&T(loaded)}), scenes.loading.Roots());
    EXPECT_EQ(reinterpret_cast<MorvaScene*>(&scenes.loading), T(loaded).GetScene());

    // Assets join no scene.
    GameObject* asset = CreateTestObject<GameObject>();
    Transform* assetTransform = CreateTestObject<Transform>();
    // The persistent flag is set before the transform gets its GameObject, so it is already an
    // asset when it is inserted.
    assetTransform->SetIsPersistent(true);
    asset->InsertTransformFirst(*assetTransform);
    m_Live.insert(asset);
    EXPECT_FALSE(assetTransform->IsSceneRoot());
    EXPECT_EQ(nullptr, assetTransform->GetScene());
    assetTransform->SetIsPersistent(false);

    // Destroyed roots leave.
    DestroyHierarchy(*a);
    // b was moved out of a's tree earlier, so destroying a leaves it alive and still listed.
    EXPECT_EQ(std::vector<Transform*>({&T(b)}), scenes.current.Roots());
}

// [SECTION] Primitives of instantiation
TEST_F(Transforms, ClonedNodesAreFixedThroughTheSlotTables)
{
    GameObject* a = Make("a");
    GameObject* b = Make("b", &T(a));
    Make("c", &T(b));
    Make("d", &T(a));
    T(b).SetLocalPosition(Vector3f(1, 2, 3));
    TransformHierarchy& source = *T(a).GetHierarchy();
    const uint32_t n = source.deepChildCount[0];
    ASSERT_EQ(4u, n);
    // The target has exactly n slots, so the copy is packed: the k-th node in tree order lies in
    // slot k, whatever its slot in the source was.
    TransformHierarchy* target = TransformHierarchy::Create(n);
    const uint32_t added = GetTransformChangeDispatch()->GetReservedSystemMask();
    TransformHierarchy::CopySubtreeToNew(source, 0, *target, added, true);

    std::vector<Transform*> sourceBySlot(n);
    std::vector<int32_t> sourceSlotOf(n);
    // Indexed by source slot, so it needs the full capacity, not n. Slots outside the copied
    // subtree keep -1.
    std::vector<int32_t> newSlotBySourceSlot(source.capacity, -1);
    int32_t s = 0;
    // Following the chain gives a, b, c, d the new slots 0, 1, 2, 3. sourceBySlot and sourceSlotOf
    // are indexed by that new number, newSlotBySourceSlot by the old one.
    for (uint32_t k = 0; k < n; ++k, s = source.nextIndices[s])
    {
        sourceBySlot[k] = source.transforms[s];
        sourceSlotOf[k] = s;
        newSlotBySourceSlot[s] = (int32_t)k;
    }
    std::vector<Transform*> clones(n);
    for (uint32_t k = 0; k < n; ++k)
    {
        clones[k] = CreateTestObject<Transform>();
        target->transforms[k] = clones[k];
        // Parent indices of the source refer to source slots and must be translated. For c the
        // parent is b, which becomes 1; for the root -1 is kept and must not be used as an index.
        const int32_t sourceParent = source.parentIndices[sourceSlotOf[k]];
        target->parentIndices[k] = sourceParent == -1 ? -1 : newSlotBySourceSlot[sourceParent];
    }
    // The clones' pointers and parent indices have to be in place before this call. It is given
    // the source transforms and the slot map, and afterwards the clones form a tree of their own.
    TransformHierarchy::FixClonedTransforms(*target, sourceBySlot.data(), newSlotBySourceSlot.data(), 0);

    EXPECT_TRUE(HierarchyMatchesTree(*clones[0]));
    EXPECT_EQ(nullptr, clones[0]->GetParent());
    ASSERT_EQ(2, clones[0]->GetChildrenCount());
    EXPECT_EQ(clones[1], &clones[0]->GetChild(0));  // b
    EXPECT_EQ(clones[3], &clones[0]->GetChild(1));  // d
    EXPECT_EQ(clones[1], clones[2]->GetParent());   // c under b
    EXPECT_EQ(Vector3f(1, 2, 3), clones[1]->GetLocalPosition());
    for (uint32_t k = 0; k < n; ++k)
    {
        // Each clone starts with exactly the systems in the mask passed to the copy, both as
        // interested and as changed, and with no hierarchy interest or change flags.
        EXPECT_EQ(added, target->systemChanged[k]);
        EXPECT_EQ(added, target->systemInterested[k]);
        EXPECT_EQ(0u, target->hierarchySystemInterested[k]);
        EXPECT_EQ(0, target->changeFlags[k]);
    }
    for (Transform* clone : clones)
        DeleteObjectInternal(clone);
}

TEST_F(Transforms, AnInactiveAwakeCopiesTheSerializedValuesInAndNotifies)
{
    GameObject* go = CreateTestObject<GameObject>();
    m_Live.insert(go);
    RecordingComponent* recorder = CreateTestObject<RecordingComponent>();
    go->AppendComponent(*recorder);
    Transform* transform = CreateTestObject<Transform>();
    transform->Reset();
    // Drops everything recorded during the setup, so the journal below holds only what inserting
    // the transform causes.
    journal.Clear();
    // The recorder is already attached, so it can receive the message although the GameObject has
    // never been activated. The unit scale afterwards shows that the values set by Reset are the
    // live ones.
    go->InsertTransformFirst(*transform);
    EXPECT_EQ(FlagList({{recorder->GetInstanceID(), 0x10B}}), journal.Of(Event::kTransformChanged));
    EXPECT_EQ(Vector3f(1, 1, 1), transform->GetLocalScale());
}

}  // namespace transform_tests
