// Game objects and components: the component list, activation of hierarchies, layers and
// tags, supported messages, active lists and message delivery.
#include <gtest/gtest.h>

#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Tests/GameObjectTestSupport.h"

namespace game_object_tests
{

using gameobjecttest::Event;
using serializetest::LogCapture;

namespace
{
    // The journal is one shared object that also records the events of building a tree, so the
    // tests here clear it after their setup and before the step they check.
    class GameObjects : public GameObjectFixture
    {
    protected:
        RecordingComponent* RecorderOf(GameObject* go) { return go->QueryComponent<RecordingComponent>(); }
    };

    // The journal stores instance IDs, not pointers, so expected objects are turned into IDs. The
    // argument order is kept, which lets one vector comparison check both who was recorded and in
    // what order.
    std::vector<InstanceID> IDs(std::initializer_list<Object*> objects)
    {
        std::vector<InstanceID> out;
        for (Object* o : objects)
            out.push_back(o->GetInstanceID());
        return out;
    }
}

// [SECTION] Activation
TEST_F(GameObjects, DeactivatingAParentDeactivatesTheChildrensComponentsFirst)
{
    // A chain of three, each with a recorder, so the order of the callbacks shows the order of the
    // walk.
    GameObject* parent = Make("parent", nullptr, true);
    GameObject* child = Make("child", &T(parent), true);
    GameObject* grandchild = Make("grandchild", &T(child), true);
    // Make activates what it builds, so the journal already holds awakes here. Clear also drops
    // the handlers.
    journal.Clear();

    parent->SetActive(false);
    // The walk goes down before it reports: grandchild, then child, then parent. A component can
    // therefore still count on its ancestors' components while it is being deactivated.
    EXPECT_EQ(IDs({RecorderOf(grandchild), RecorderOf(child), RecorderOf(parent)}), journal.ComponentsOf(Event::kDeactivate));
    for (const auto& deactivate : journal.Of(Event::kDeactivate))
        EXPECT_EQ(kDeactivateNormal, deactivate.second);
    // Each object keeps its own flag apart from its state in the hierarchy. Switching the parent
    // off changes the child's second value and leaves the first, so the child comes back when the
    // parent does.
    EXPECT_FALSE(child->IsActiveInHierarchy());
    EXPECT_TRUE(child->IsSelfActive());
}

// Activation has two phases: the walk updates the whole tree and queues the components, and the
// awakes run afterwards. An awake may therefore look at any object of this tree and find its final
// state.
TEST_F(GameObjects, ActivatingQueuesInTheSameOrderAndWakesAfterTheWalk)
{
    GameObject* parent = MakeInactive("parent", nullptr, true);
    GameObject* child = MakeInactive("child", &T(parent), true);
    child->SetActive(true);  // under an inactive parent: its flag only
    GameObject* grandchild = MakeInactive("grandchild", &T(child), true);
    grandchild->SetActive(true);
    journal.Clear();

    std::vector<bool> walkDoneAtEachAwake;
    // Sampled inside each awake: the parent's activation state is back at 0 and both ends of the
    // chain are active. An awake run in the middle of the walk would push a false.
    journal.onAwake = [&](Morva::Component&, int) {
        walkDoneAtEachAwake.push_back(parent->GetActivationState() == 0 && grandchild->IsActiveInHierarchy() &&
                                      parent->IsActiveInHierarchy());
    };
    parent->SetActive(true);

    const std::vector<std::pair<InstanceID, int>> awakes = journal.Of(Event::kAwake);
    ASSERT_EQ(3u, awakes.size());
    EXPECT_EQ(IDOf(RecorderOf(grandchild)), awakes[0].first);
    EXPECT_EQ(IDOf(RecorderOf(child)), awakes[1].first);
    EXPECT_EQ(IDOf(RecorderOf(parent)), awakes[2].first);
    // Mode 8 is also what a component gets when it is attached to an active object.
    for (const auto& awake : awakes)
        EXPECT_EQ(8, awake.second);
    // The comparison with three true values checks the number of awakes as well as each sample.
    EXPECT_EQ(std::vector<bool>(3, true), walkDoneAtEachAwake);
}

// An object is active in the hierarchy only if its ancestors are too, so setting the child's own
// flag is not enough to wake its components.
TEST_F(GameObjects, ActivatingUnderAnInactiveParentWakesNothing)
{
    GameObject* parent = MakeInactive("parent", nullptr, true);
    GameObject* child = MakeInactive("child", &T(parent), true);
    journal.Clear();

    child->SetActive(true);
    EXPECT_TRUE(child->IsSelfActive());
    EXPECT_FALSE(child->IsActiveInHierarchy());
    EXPECT_TRUE(journal.Of(Event::kAwake).empty());
}

TEST_F(GameObjects, ActivatingFromADeactivateCallbackIsRefused)
{
    GameObject* go = Make("go", nullptr, true);
    journal.Clear();
    // The handler runs inside the walk started by SetActive(false), so this nested call meets an
    // activation still in progress.
    journal.onDeactivate = [&](Morva::Component&, int) { go->SetActive(true); };

    LogCapture log;
    go->SetActive(false);
    EXPECT_EQ(1, log.Count("GameObject is already being activated or deactivated."));
    // The flag was set again, but no second walk ran: nothing woke.
    EXPECT_TRUE(go->IsSelfActive());
    // The two values now disagree even without an inactive parent: the own flag is on, the
    // hierarchy state off. Code that needs the effective state has to ask for the latter.
    EXPECT_FALSE(go->IsActiveInHierarchy());
    EXPECT_TRUE(journal.Of(Event::kAwake).empty());
    EXPECT_EQ(1u, journal.Of(Event::kDeactivate).size());
}

TEST_F(GameObjects, AGameObjectBeingDestroyedIsNotActivated)
{
    GameObject* go = MakeInactive("go", nullptr, true);
    journal.Clear();
    // Marking sends the will-be-destroyed message at once, while the object and its components
    // still exist.
    go->MarkBeingDestroyed();
    EXPECT_EQ(1u, journal.Of(Event::kWillBeDestroyed).size());

    LogCapture log;
    go->SetActive(true);
    EXPECT_EQ(1, log.Count("GameObjects can not be made active when they are being destroyed."));
    // The call is refused before the flag is touched, unlike the nested call during a
    // deactivation, which keeps the new flag.
    EXPECT_FALSE(go->IsSelfActive());
    EXPECT_TRUE(journal.Of(Event::kAwake).empty());
}

TEST_F(GameObjects, APersistentGameObjectIsNeverActiveInTheHierarchy)
{
    GameObject* go = MakeInactive("asset");
    go->SetIsPersistent(true);
    go->SetActive(true);
    EXPECT_TRUE(go->IsSelfActive());
    EXPECT_FALSE(go->IsActiveInHierarchy());
    // The uncached query still answers true, so only the hierarchy state takes persistence into
    // account.
    EXPECT_TRUE(go->IsActiveIgnoringCache());
    // Persistence is taken back before the fixture's TearDown handles the object.
    go->SetIsPersistent(false);
}

// An attached component is awoken in both cases and only the mode tells them apart, so an awake by
// itself does not mean that the object is active.
TEST_F(GameObjects, AttachingWakesWithEightWhenActiveAndZeroWhenInactive)
{
    GameObject* active = Make("active");
    GameObject* inactive = MakeInactive("inactive");
    journal.Clear();
    RecordingComponent* onActive = AddComponent<RecordingComponent>(*active);
    RecordingComponent* onInactive = AddComponent<RecordingComponent>(*inactive);

    const std::vector<std::pair<InstanceID, int>> expected = {{IDOf(onActive), 8}, {IDOf(onInactive), 0}};
    EXPECT_EQ(expected, journal.Of(Event::kAwake));
    EXPECT_EQ(active, onActive->GetGameObjectPtr());
    // Index 1, because Make puts the Transform at index 0.
    EXPECT_EQ(1, active->IndexOfComponent(onActive));
}

TEST_F(GameObjects, RemovedComponentIsClearedBeforeTheOthersHearOfIt)
{
    GameObject* go = Make("go");
    RecordingComponent* listener = AddComponent<RecordingComponent>(*go);
    RecordingComponent* removed = AddComponent<RecordingComponent>(*go);
    journal.Clear();
    bool clearedWhenHeard = false;
    // The handler looks at the removed component at the very moment the listener is told, since a
    // check after the call could not show which came first.
    journal.onMessage = [&](Morva::Component&, const Event& e) {
        if (e.kind == Event::kDidRemoveComponent)
            clearedWhenHeard = removed->GetGameObjectPtr() == nullptr;
    };

    go->RemoveComponentAtIndex(go->IndexOfComponent(removed));
    // The listener is the only receiver: the component is already out of the list when the message
    // goes round, so it does not hear of its own removal.
    const std::vector<std::pair<InstanceID, int>> expected = {{IDOf(listener), IDOf(removed)}};
    EXPECT_EQ(expected, journal.Of(Event::kDidRemoveComponent));
    EXPECT_TRUE(clearedWhenHeard);
    EXPECT_EQ(-1, go->IndexOfComponent(removed));
    // Removal only detaches the component. The object still exists and belongs to the caller, who
    // has to delete it.
    DeleteObjectInternal(removed);
}

// [SECTION] Layer, tag, active lists
TEST_F(GameObjects, LayersOutsideZeroToThirtyOneAreRefused)
{
    GameObject* go = Make("go", nullptr, true);
    // Starting from 5 makes a refused call visible: the layer must still be 5 afterwards, not 0
    // and not a clamped 31.
    go->SetLayer(5);
    journal.Clear();
    {
        LogCapture log;
        // 32 is the first value past the range.
        go->SetLayer(32);
        EXPECT_EQ(1, log.Count("A game object can only be in one layer. The layer needs to be in the range [0...31]"));
    }
    EXPECT_EQ(5u, go->GetLayer());
    EXPECT_TRUE(journal.Of(Event::kLayersChanged).empty());
    go->SetLayer(5);  // the same value still tells the components
    EXPECT_EQ(1u, journal.Of(Event::kLayersChanged).size());
}

TEST_F(GameObjects, ActiveGameObjectsAreListedByTagWhileActive)
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    ASSERT_NE(nullptr, lists);
    // The lists link nodes rather than game objects, so membership is found by walking the nodes
    // and comparing their owners.
    auto contains = [](List<GameObjectListNode>& list, GameObject* go) {
        for (GameObjectListNode* n = list.front(); n != nullptr; n = list.next(*n))
            if (n->GetOwner() == go)
                return true;
        return false;
    };
    GameObject* go = Make("go");
    GameObject* newer = Make("newer");
    EXPECT_TRUE(contains(lists->untagged, go));
    EXPECT_EQ(newer, lists->untagged.front()->GetOwner());  // linked at the front
    // Setting a tag on an active object moves its node from one list to the other; it must not
    // stay in both.
    go->SetTag(7);
    EXPECT_TRUE(contains(lists->tagged, go));
    EXPECT_FALSE(contains(lists->untagged, go));
    go->SetActive(false);
    EXPECT_FALSE(contains(lists->tagged, go));
    EXPECT_FALSE(contains(lists->untagged, go));
}

// [SECTION] Queries, names, messages
TEST_F(GameObjects, QueriesTestTheStoredClassOfEachEntry)
{
    GameObject* go = Make("go");
    SilentComponent* silent = AddComponent<SilentComponent>(*go);
    RecordingComponent* recorder = AddComponent<RecordingComponent>(*go);
    EXPECT_EQ(&T(go), go->QueryTransform());
    // A query by type accepts derived classes and returns the first match in list order. The
    // Transform is a Component at index 0, so it wins over the two added later.
    EXPECT_EQ(&T(go), go->QueryComponentByType(::TypeOf<Morva::Component>()));
    EXPECT_EQ(silent, go->QueryComponentByType(::TypeOf<SilentComponent>()));
    EXPECT_EQ(recorder, go->QueryComponentExactType(::TypeOf<RecordingComponent>()));
    // The exact query does not accept derived classes, and no entry is a plain Component.
    EXPECT_EQ(nullptr, go->QueryComponentExactType(::TypeOf<Morva::Component>()));
    EXPECT_EQ(nullptr, go->QueryComponentByType(::TypeOf<GameObject>()));

    EXPECT_STREQ("go", recorder->GetName());
    // A component has no name of its own while attached: it reads and writes the name of its game
    // object.
    recorder->SetName("renamed");
    EXPECT_STREQ("renamed", go->GetName());
    // Without a game object the class name is returned instead.
    SilentComponent* detached = CreateTestObject<SilentComponent>();
    EXPECT_STREQ("SilentComponent", detached->GetName());
    {
        LogCapture log;
        detached->SetEnabled(false);
        EXPECT_EQ(1, log.Count("Component of class 'SilentComponent' does not support SetEnabled calls. Do not call SetEnabled on this class."));
    }
    DeleteObjectInternal(detached);
}

TEST_F(GameObjects, HideFlagsReachEveryComponent)
{
    GameObject* go = Make("go");
    SilentComponent* silent = AddComponent<SilentComponent>(*go);
    go->SetHideFlags(5);
    EXPECT_EQ(5, T(go).GetHideFlags());
    EXPECT_EQ(5, silent->GetHideFlags());
    // Added after the flags were set, so it can only have them from the attach itself.
    SilentComponent* later = AddComponent<SilentComponent>(*go);
    EXPECT_EQ(5, later->GetHideFlags());  // attaching passes them on
}

// The bit is kept in two places, the game object's mask and the transform hierarchy's entry for
// its slot. Adding or removing a handler has to update both, or change messages would be lost or
// sent for nothing.
TEST_F(GameObjects, AComponentHandlingTransformChangesSetsTheSupportedMessageBit)
{
    GameObject* go = Make("go");
    const uint32_t bit = 1u << EngineMessages::OnTransformChanged.index;
    EXPECT_EQ(0u, go->GetSupportedMessages() & bit);
    EXPECT_FALSE(T(go).GetHierarchy()->HasChangeMessageBit(T(go).GetHierarchyIndex()));
    RecordingComponent* recorder = AddComponent<RecordingComponent>(*go);
    EXPECT_EQ(bit, go->GetSupportedMessages() & bit);
    EXPECT_TRUE(T(go).GetHierarchy()->HasChangeMessageBit(T(go).GetHierarchyIndex()));

    go->RemoveComponentAtIndex(go->IndexOfComponent(recorder));
    EXPECT_EQ(0u, go->GetSupportedMessages() & bit);
    EXPECT_FALSE(T(go).GetHierarchy()->HasChangeMessageBit(T(go).GetHierarchyIndex()));
    DeleteObjectInternal(recorder);
}

TEST_F(GameObjects, MessagesReachComponentsAppendedByAHandlerInTheSamePass)
{
    GameObject* go = Make("go", nullptr, true);
    journal.Clear();
    RecordingComponent* appended = nullptr;
    // The test for null limits this to one append. The new component receives the same message in
    // this pass and would otherwise append another, without end.
    journal.onMessage = [&](Morva::Component&, const Event& e) {
        if (e.kind == Event::kLayersChanged && appended == nullptr)
            appended = AddComponent<RecordingComponent>(*go);
    };
    go->SetLayer(3);
    ASSERT_NE(nullptr, appended);
    // The new component lands behind the one being served and is still reached, so the delivery
    // loop has to look at the current length of the list, not one read at the start.
    EXPECT_EQ(IDs({RecorderOf(go), appended}), journal.ComponentsOf(Event::kLayersChanged));
}

TEST_F(GameObjects, CopyingLayerTagActiveAndNameSharesTheName)
{
    GameObject* source = Make("a name that is not common");
    source->SetLayer(4);
    source->SetTag(2);
    // The target starts inactive, so its active state at the end can only come from the copied
    // flag.
    GameObject* copy = MakeInactive("copy");
    source->CopyLayerTagActiveAndName(*copy);
    EXPECT_STREQ(source->GetName(), copy->GetName());
    // On two char pointers EXPECT_EQ compares addresses, so this asks for the same storage, while
    // the line above asks only for equal characters.
    EXPECT_EQ(source->GetName(), copy->GetName());  // one shared text
    EXPECT_EQ(4u, copy->GetLayer());
    EXPECT_EQ(2, copy->GetTag());
    EXPECT_TRUE(copy->IsSelfActive());
    EXPECT_TRUE(copy->IsActiveInHierarchy());  // recomputed, not the copy's old cache
}

TEST_F(GameObjects, ReferencesAreVisitedByInstanceID)
{
    GameObject* go = Make("go");
    SilentComponent* silent = AddComponent<SilentComponent>(*go);
    std::vector<InstanceID> seen;
    // A lambda without captures converts to a plain function pointer, so the result vector has to
    // travel through the user argument.
    auto visit = [](InstanceID id, void* user) { static_cast<std::vector<InstanceID>*>(user)->push_back(id); };
    go->VisitComponentReferences(visit, &seen);
    silent->VisitGameObjectReference(visit, &seen);
    // The game object reports its components in list order, Transform first; the last entry is the
    // component's reference back to its game object.
    EXPECT_EQ(IDs({&T(go), silent, go}), seen);
}

}  // namespace game_object_tests
