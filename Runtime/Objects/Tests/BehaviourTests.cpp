// Behaviours and the update managers: membership follows (enabled and active), the walks
// survive changes made from inside the calls, queue indices order the calls, and the
// serialized flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/BehaviourManager.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/CopySerialized.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/GameObjectTestSupport.h"

namespace behaviour_tests
{

// [SECTION] A behaviour that joins the managers a test chooses and records its calls.
class TestBehaviour : public Behaviour
{
    MORVA_OBJECT_CLASS(TestBehaviour, Behaviour)
public:
    // The class row below repeats this number, so a change here has to be made there too.
    enum { kClassID = 901544 };
    // One bit for each manager, so a test can ask for several: kUpdate | kFixed is 3, which passes
    // the first two checks in AddToManager and fails the third.
    enum Managers : int
    {
        kUpdate = 1,
        kFixed = 2,
        kLate = 4,
    };
    TestBehaviour(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode) {}

    struct Call
    {
        std::string name;
        char hook;  // 'U', 'F', 'L'
        // Comparing both parts lets EXPECT_EQ check a whole vector of calls, so a right name under
        // the wrong hook still fails.
        bool operator==(const Call& other) const { return name == other.name && hook == other.hook; }
    };
    // One list shared by all behaviours, held outside them so that the record of a call outlives
    // the behaviour that made it. The fixture empties it around each test.
    static std::vector<Call>& Calls()
    {
        static std::vector<Call> calls;
        return calls;
    }

    void Update() override { Called('U'); }
    void FixedUpdate() override { Called('F'); }
    void LateUpdate() override { Called('L'); }
    // Reads the mask and the queue index at the moment of joining, so both have to be set before
    // the behaviour becomes enabled and active. The counter goes up on each call, even for an
    // empty mask, which lets the tests catch a second join that the lists themselves would hide.
    void AddToManager() override
    {
        ++adds;
        if (managers & kUpdate)
            GetBehaviourManager()->AddBehaviour(m_UpdateNode, queueIndex);
        if (managers & kFixed)
            GetFixedBehaviourManager()->AddBehaviour(m_FixedNode, queueIndex);
        if (managers & kLate)
            GetLateBehaviourManager()->AddBehaviour(m_LateNode, queueIndex);
    }
    // Leaves all three managers whatever the mask says. This relies on RemoveBehaviour accepting a
    // node that is not linked, and it means a mask changed after joining cannot leave a node
    // behind.
    void RemoveFromManager() override
    {
        ++removes;
        GetBehaviourManager()->RemoveBehaviour(m_UpdateNode);
        GetFixedBehaviourManager()->RemoveBehaviour(m_FixedNode);
        GetLateBehaviourManager()->RemoveBehaviour(m_LateNode);
    }

    std::string label;
    int managers = kUpdate;
    int32_t queueIndex = 0;
    int adds = 0;
    int removes = 0;
    // Runs inside the behaviour's Update.
    std::function<void()> onUpdate;

protected:
    // Protected, so a test can neither put a behaviour on the stack nor delete it directly;
    // destruction goes through DeleteObjectInternal or the hierarchy.
    ~TestBehaviour() override {}

private:
    void Called(char hook)
    {
        // Recorded before the callback runs, while the label still exists. A behaviour that
        // disables or destroys itself therefore still shows up in the walk where it did so, and no
        // member is touched after the callback returns.
        Calls().push_back(Call{label, hook});
        // A copy: the call may destroy the behaviour.
        if (std::function<void()> call = hook == 'U' ? onUpdate : nullptr)
            call();
    }

    // A node sits in one list at a time, and adding it elsewhere moves it. A single shared node
    // would leave a behaviour with mask 7 in the late manager alone, hence one node for each
    // manager.
    BehaviourListNode m_UpdateNode{this};
    BehaviourListNode m_FixedNode{this};
    BehaviourListNode m_LateNode{this};
};

MORVA_ADD_CLASS_ROW(TestBehaviour, "", 901544, 8, false);

namespace
{
    class Behaviours : public GameObjectFixture
    {
    protected:
        void SetUp() override
        {
            GameObjectFixture::SetUp();
            TestBehaviour::Calls().clear();
            // Members that are there before the test are counted in, so the check in TearDown
            // compares against this number and not against zero.
            m_Base = GetBehaviourManager()->GetMemberCount();
        }
        void TearDown() override
        {
            // The base goes first because tests leave behaviours alive at their end; counted
            // before this call, they would still be members and the comparison would fail.
            GameObjectFixture::TearDown();
            EXPECT_EQ(m_Base, GetBehaviourManager()->GetMemberCount());
            TestBehaviour::Calls().clear();
        }

        // On a game object of its own (active unless told), set up before it joins.
        TestBehaviour* MakeBehaviour(const char* label, int32_t queueIndex = 0, bool active = true,
                                     int managers = TestBehaviour::kUpdate)
        {
            // Starting inactive keeps AppendComponent from joining the behaviour with its default
            // label, mask and queue index. Activation comes last and does the join with the values
            // set here.
            GameObject* go = MakeInactive(label);
            TestBehaviour* b = CreateTestObject<TestBehaviour>();
            b->label = label;
            b->queueIndex = queueIndex;
            b->managers = managers;
            go->AppendComponent(*b);
            if (active)
                go->Activate();
            return b;
        }
        // Drops the hook and keeps the names, which is enough where just one manager has been run.
        static std::vector<std::string> UpdateOrder()
        {
            std::vector<std::string> names;
            for (const TestBehaviour::Call& c : TestBehaviour::Calls())
                names.push_back(c.name);
            return names;
        }
        // Clears the record first, so the result is exactly one walk of the update manager. The
        // fixed and late managers are not run here.
        static std::vector<std::string> RunUpdate()
        {
            TestBehaviour::Calls().clear();
            GetBehaviourManager()->Update();
            return UpdateOrder();
        }
        typedef std::vector<std::string> Names;
        int m_Base = 0;
    };
}

// [SECTION] Membership
TEST_F(Behaviours, SettingTheCurrentValueJoinsAndLeavesNothing)
{
    TestBehaviour* b = MakeBehaviour("b");
    ASSERT_EQ(1, b->adds);
    ASSERT_TRUE(b->IsAddedToManager());
    // The flag is already on, so this must not reach AddToManager; a second call would raise adds
    // to 2.
    b->SetEnabled(true);
    EXPECT_EQ(1, b->adds);
    EXPECT_EQ(0, b->removes);

    b->SetEnabled(false);
    EXPECT_EQ(1, b->removes);
    EXPECT_FALSE(b->GetEnabled());
    b->SetEnabled(false);
    EXPECT_EQ(1, b->adds);
    EXPECT_EQ(1, b->removes);
    EXPECT_EQ(Names{}, RunUpdate());

    // A real change from off to on, so adds goes from 1 to 2 and the next walk calls it again.
    b->SetEnabled(true);
    EXPECT_EQ(2, b->adds);
    EXPECT_EQ(Names{"b"}, RunUpdate());
}

TEST_F(Behaviours, OnAnInactiveGameObjectNothingJoinsUntilActivation)
{
    TestBehaviour* b = MakeBehaviour("b", 0, false);
    // Both getters report the behaviour's own flag and not its membership: they are true here
    // although the game object is inactive and nothing has joined.
    EXPECT_TRUE(b->HasEnabledFlag());
    EXPECT_TRUE(b->GetEnabled());
    // The flag flips four times and ends on, so the activation below finds an enabled behaviour,
    // and none of the flips may touch a manager meanwhile.
    b->SetEnabled(false);
    b->SetEnabled(true);
    b->SetEnabled(false);
    b->SetEnabled(true);
    EXPECT_EQ(0, b->adds);
    EXPECT_EQ(0, b->removes);
    EXPECT_EQ(Names{}, RunUpdate());

    b->GetGameObject().Activate();
    EXPECT_EQ(1, b->adds);
    EXPECT_TRUE(b->IsAddedToManager());
    EXPECT_EQ(Names{"b"}, RunUpdate());

    // Deactivation takes the behaviour out of the manager but leaves its enabled flag on, which is
    // why the flag has to be cleared separately below.
    b->GetGameObject().SetActive(false);
    EXPECT_EQ(1, b->removes);
    EXPECT_FALSE(b->IsAddedToManager());
    EXPECT_EQ(Names{}, RunUpdate());

    // Disabled while inactive: activation leaves it out.
    b->SetEnabled(false);
    b->GetGameObject().Activate();
    EXPECT_EQ(1, b->adds);

    // Under an inactive parent the game object's own flag is not enough.
    GameObject* parent = MakeInactive("parent");
    TestBehaviour* child = MakeBehaviour("child", 0, false);
    T(&child->GetGameObject()).SetParent(&T(parent));
    child->GetGameObject().Activate();
    EXPECT_EQ(0, child->adds);
    // The child's own flag was set while its parent was inactive; the parent's activation has to
    // reach down and make the child join.
    parent->Activate();
    EXPECT_EQ(1, child->adds);
}

TEST_F(Behaviours, DestroyingAMemberTakesItOutOfTheLists)
{
    TestBehaviour* b = MakeBehaviour("b", 0, true, TestBehaviour::kUpdate | TestBehaviour::kFixed);
    MakeBehaviour("other");
    // Taken while b is still a member of the fixed manager, so its destruction must lower the
    // count by exactly one.
    const int fixedBase = GetFixedBehaviourManager()->GetMemberCount();
    // Fetched before the deletion, because the game object cannot be asked for through b
    // afterwards. The component is taken off the game object first, so that no entry there points
    // at a destroyed object.
    GameObject& go = b->GetGameObject();
    go.RemoveComponentAtIndex(go.IndexOfComponent(b));
    DeleteObjectInternal(b);
    EXPECT_EQ(fixedBase - 1, GetFixedBehaviourManager()->GetMemberCount());
    EXPECT_EQ(Names{"other"}, RunUpdate());
}

// [SECTION] Walks
TEST_F(Behaviours, EnablingAnotherDuringUpdateWaitsForTheNextWalk)
{
    TestBehaviour* first = MakeBehaviour("first", 0);
    TestBehaviour* later = MakeBehaviour("later", 5);
    TestBehaviour* same = MakeBehaviour("same", 0);
    later->SetEnabled(false);
    same->SetEnabled(false);
    // One target sits in a later queue index and one in the index being walked. Neither may run in
    // this walk, though the walk has not reached index 5 yet when the later one is enabled.
    first->onUpdate = [&]() {
        later->SetEnabled(true);
        same->SetEnabled(true);
    };
    EXPECT_EQ(Names{"first"}, RunUpdate());
    first->onUpdate = nullptr;
    // Index 0 goes before index 5, so "same" runs ahead of "later" although it was enabled after
    // it.
    EXPECT_EQ((Names{"first", "same", "later"}), RunUpdate());
}

TEST_F(Behaviours, DisablingOrRemovingALaterOneSkipsIt)
{
    TestBehaviour* a = MakeBehaviour("a");
    TestBehaviour* b = MakeBehaviour("b");
    TestBehaviour* c = MakeBehaviour("c");
    TestBehaviour* d = MakeBehaviour("d", 3);
    a->onUpdate = [&]() {
        b->SetEnabled(false);
        d->GetGameObject().SetActive(false);
    };
    // The first call takes out b from the same index and d from index 3, the latter through its
    // game object. Of the four, a and c are left.
    EXPECT_EQ((Names{"a", "c"}), RunUpdate());
    a->onUpdate = nullptr;
    EXPECT_EQ((Names{"a", "c"}), RunUpdate());

    // Disabled and enabled again before its turn: re-added, so it waits.
    b->SetEnabled(true);
    // Enabling again puts b at the end of its index, behind c, and not back in its old place
    // between a and c.
    EXPECT_EQ((Names{"a", "c", "b"}), RunUpdate());
    a->onUpdate = [&]() {
        c->SetEnabled(false);
        c->SetEnabled(true);
    };
    // c leaves and joins again during the call of a, so it now waits among the additions: this
    // walk is a and b, and the next one has c at the end.
    EXPECT_EQ((Names{"a", "b"}), RunUpdate());
    a->onUpdate = nullptr;
    EXPECT_EQ((Names{"a", "b", "c"}), RunUpdate());
}

// A long group walks its main part fetching behaviours ahead of their calls; whatever a call
// destroys or disables there, next or up to the fetch distances and beyond, is not called
// (and not read once it is gone; the sanitizer runs would tell).
TEST_F(Behaviours, ALongWalkSkipsWhatACallDestroysOrDisablesAhead)
{
    constexpr int kCount = 48;
    std::vector<TestBehaviour*> behaviours;
    for (int i = 0; i < kCount; ++i)
        behaviours.push_back(MakeBehaviour(("b" + std::to_string(i)).c_str()));
    // Measured from the caller at index 3, these lie 1, 8, 9, 16, 17, 18 and 27 places ahead, so
    // the walk meets gaps next to it, in a row and far away.
    const int destroyed[] = {4, 11, 12, 19, 20, 21, 30};
    // Indices 46 and 47 are the last two, so the end of the list changes while the walk is still
    // near its start.
    const int disabled[] = {5, 27, 40, 46, 47};
    behaviours[3]->onUpdate = [&]() {
        for (int i : destroyed)
        {
            GameObject& go = behaviours[i]->GetGameObject();
            go.RemoveComponentAtIndex(go.IndexOfComponent(behaviours[i]));
            DeleteObjectInternal(behaviours[i]);
        }
        for (int i : disabled)
            behaviours[i]->SetEnabled(false);
    };
    // The names in neither list, in creation order: 48 less 7 destroyed and 5 disabled leaves 36.
    Names expected;
    for (int i = 0; i < kCount; ++i)
    {
        if (std::find(std::begin(destroyed), std::end(destroyed), i) == std::end(destroyed) &&
            std::find(std::begin(disabled), std::end(disabled), i) == std::end(disabled))
            expected.push_back("b" + std::to_string(i));
    }
    EXPECT_EQ(expected, RunUpdate());
    behaviours[3]->onUpdate = nullptr;
    EXPECT_EQ(expected, RunUpdate());
    // The disabled ones still exist and can join again. The vector also keeps pointers to the
    // seven destroyed behaviours, so a loop over all 48 here would touch dead objects.
    for (int i : disabled)
        behaviours[i]->SetEnabled(true);
}

TEST_F(Behaviours, DisablingItselfLetsTheWalkGoOn)
{
    TestBehaviour* a = MakeBehaviour("a");
    TestBehaviour* b = MakeBehaviour("b");
    TestBehaviour* c = MakeBehaviour("c");
    (void)a;
    (void)c;
    b->onUpdate = [&]() { b->SetEnabled(false); };
    // b is in the list because its call was recorded before it switched itself off; the walk must
    // still find its way on to c.
    EXPECT_EQ((Names{"a", "b", "c"}), RunUpdate());
    EXPECT_EQ((Names{"a", "c"}), RunUpdate());

    // Destroying itself as well.
    c->onUpdate = [&]() {
        GameObject& go = c->GetGameObject();
        // Leaves the manager before the component is detached and deleted, so the node of the
        // running behaviour is already unlinked when its memory goes.
        c->SetEnabled(false);
        go.RemoveComponentAtIndex(go.IndexOfComponent(c));
        DeleteObjectInternal(c);
    };
    // Created after c in the same index, so its call proves that the walk continues past a member
    // that has just been destroyed.
    TestBehaviour* d = MakeBehaviour("d");
    (void)d;
    EXPECT_EQ((Names{"a", "c", "d"}), RunUpdate());
    EXPECT_EQ((Names{"a", "d"}), RunUpdate());
}

TEST_F(Behaviours, QueueIndicesOrderTheCallsAndAddingOrderTheRest)
{
    // Created out of order on purpose: the indices sort to -5, -1, 0, 0, 5, and the two at 0 keep
    // the order in which they joined.
    MakeBehaviour("five", 5);
    MakeBehaviour("minus five", -5);
    MakeBehaviour("default", 0);
    MakeBehaviour("default too", 0);
    MakeBehaviour("physics", -1);
    EXPECT_EQ((Names{"minus five", "physics", "default", "default too", "five"}), RunUpdate());
    // Walks keep the order.
    EXPECT_EQ((Names{"minus five", "physics", "default", "default too", "five"}), RunUpdate());
}

TEST_F(Behaviours, EachManagerCallsItsOwnHook)
{
    struct Case
    {
        int managers;
        BaseBehaviourManager* manager;
        char hook;
    };
    const Case cases[] = {
        {TestBehaviour::kUpdate, GetBehaviourManager(), 'U'},
        {TestBehaviour::kFixed, GetFixedBehaviourManager(), 'F'},
        {TestBehaviour::kLate, GetLateBehaviourManager(), 'L'},
    };
    // Joined before any of the "only" behaviours and at the same index, so it comes first in each
    // expected pair.
    TestBehaviour* all = MakeBehaviour("all", 0, true, TestBehaviour::kUpdate | TestBehaviour::kFixed | TestBehaviour::kLate);
    for (const Case& c : cases)
    {
        TestBehaviour* only = MakeBehaviour("only", 0, true, c.managers);
        TestBehaviour::Calls().clear();
        c.manager->Update();
        EXPECT_EQ((std::vector<TestBehaviour::Call>{{"all", c.hook}, {"only", c.hook}}), TestBehaviour::Calls()) << c.hook;
        // Left alive, this one would still be called in the loop at the end, which expects all
        // three managers to be silent.
        DestroyHierarchy(only->GetGameObject());
    }
    // A single disable has to undo all three memberships at once.
    all->SetEnabled(false);
    for (const Case& c : cases)
    {
        TestBehaviour::Calls().clear();
        c.manager->Update();
        EXPECT_TRUE(TestBehaviour::Calls().empty()) << c.hook;
    }
}

TEST(BehaviourManagerLists, AddingAgainMovesANodeAndRemovingTwiceIsHarmless)
{
    // The nodes below have no behaviour behind them, so these lists can be linked and counted but
    // must not be run. The local manager also keeps the counts free of members from elsewhere.
    BehaviourManager manager;
    BehaviourListNode a(nullptr);
    BehaviourListNode b(nullptr);
    manager.AddBehaviour(a, 0);
    manager.AddBehaviour(b, 0);
    EXPECT_EQ(2, manager.GetMemberCount());
    manager.AddBehaviour(a, 7);  // out of index 0's pending list into index 7's
    EXPECT_EQ(2, manager.GetMemberCount());
    // Until here both nodes were pending, and the count already included them. After this step,
    // the removal works on a node in the main list.
    manager.IntegratePending();
    manager.RemoveBehaviour(a);
    manager.RemoveBehaviour(a);
    EXPECT_FALSE(a.IsLinked());
    EXPECT_EQ(1, manager.GetMemberCount());
    manager.AddBehaviour(a, 7);
    EXPECT_EQ(2, manager.GetMemberCount());
    // A manager lets go of what it still lists.
    BehaviourManager* other = new BehaviourManager;
    BehaviourListNode c(nullptr);
    other->AddBehaviour(c, 1);
    other->AddBehaviour(b, 1);  // leaves the first manager
    EXPECT_EQ(1, manager.GetMemberCount());
    delete other;
    EXPECT_FALSE(c.IsLinked());
    EXPECT_FALSE(b.IsLinked());
    // The node is still listed at this point. Locals are destroyed in reverse order, so the nodes
    // go before the manager and this one is unlinked while both exist.
    manager.RemoveBehaviour(a);
}

// [SECTION] Serialized form
TEST_F(Behaviours, TheEnabledFlagIsOneAlignedByte)
{
    TestBehaviour* b = MakeBehaviour("b");
    TypeTree tree;
    GenerateTypeTree(*b, tree);
    // The base takes 12 bytes for the reference and 1 for the flag, 13 in all; the padding after
    // the flag is not counted in the tree.
    EXPECT_EQ("TestBehaviour Base size=13 flags=0x8000\n"
              "  PPtr<GameObject> m_GameObject size=12 flags=0x41\n"
              "    int m_FileID size=4 flags=0x41\n"
              "    SInt64 m_PathID size=8 flags=0x41\n"
              "  UInt8 m_Enabled size=1 flags=0x4101\n",
              std::string(DumpTypeTree(tree).c_str()));

    b->SetEnabled(false);
    dynamic_array<uint8_t> bytes(kMemDefault);
    // Leaving out the game object reference drops its 12 bytes, so what remains is the flag byte
    // and three bytes of padding.
    WriteObjectToMemory(*b, bytes, kSkipGameObjectReference);
    ASSERT_EQ(4u, bytes.size());
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0}), serializetest::ToVector(bytes));

    // A copy takes the flag; its awake (mode 0) puts the membership right.
    TestBehaviour* enabled = MakeBehaviour("enabled");
    ASSERT_TRUE(enabled->IsAddedToManager());
    // The source comes first and the target second: the disabled b overwrites the enabled one.
    CopySerialized(*b, *enabled);
    EXPECT_FALSE(enabled->GetEnabled());
    EXPECT_FALSE(enabled->IsAddedToManager());
    EXPECT_EQ(1, enabled->removes);
    // b was disabled earlier in this test, which is its one removal; copying an equal flag must
    // add neither a join nor a second removal.
    CopySerialized(*enabled, *b);  // both disabled now: nothing changes
    EXPECT_EQ(1, b->adds);
    EXPECT_EQ(1, b->removes);
}

}  // namespace behaviour_tests
