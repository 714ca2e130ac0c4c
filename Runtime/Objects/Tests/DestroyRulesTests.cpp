// Destroying components, game-object hierarchies and plain objects at once: refusals,
// dependency checks, the two passes over a hierarchy and scripts that destroy meanwhile.
#include <gtest/gtest.h>

#include "Runtime/Core/Objects/BatchDelete.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/Tests/ComponentRulesTestSupport.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace destroy_rules_tests
{

namespace
{
    typedef std::vector<std::string> Names;

    // Reported when a destroy call reaches an object whose destruction is already under way. The
    // tests compare whole strings, so a change of wording breaks them.
    const char* const kMultipleTimes =
        "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";

    // The tests share one pattern: build objects with the fixture's helpers, hook the script
    // callbacks, destroy, then compare the logged errors, the surviving instance IDs and the
    // component classes left on the game object. IDs are taken before the destroy call, because a
    // pointer to a destroyed object may not be used afterwards.
    class DestroyRulesTest : public ObjectRulesFixture
    {
    protected:
        // Records the order in which objects leave the instance-ID table.
        struct LeaveOrder
        {
            std::vector<InstanceID> ids;
            // userData is the LeaveOrder given to Watch. Other event kinds are skipped, so the
            // list holds destructions alone.
            static void OnEvent(void* userData, Object* object, int kind)
            {
                if (kind == kObjectEventWillDestroy)
                    static_cast<LeaveOrder*>(userData)->ids.push_back(object->GetInstanceID());
            }
            // The object keeps the address of this recorder, which must therefore stay in place
            // until the watched object is gone.
            void Watch(Object& object) { object.AddEvent(&OnEvent, this); }
        };
    };

    // [SECTION] Components and their dependents
    TEST_F(DestroyRulesTest, CameraNeededByFlareLayerIsKeptUnlessForced)
    {
        GameObject* go = Make("Cam");
        Morva::Component* camera = Attach(*go, "Camera");
        Attach(*go, "FlareLayer");
        const InstanceID cameraID = camera->GetInstanceID();

        core::string error;
        // The query changes nothing and hands its reason back in the string; the destroy call
        // below logs the same text as an error.
        EXPECT_FALSE(CanRemoveComponent(*camera, &error));
        EXPECT_STREQ(error.c_str(), "Can't remove Camera because FlareLayer depends on it");
        DestroyObjectImmediate(camera);
        EXPECT_EQ(Errors(), (Names{"Can't remove Camera because FlareLayer depends on it"}));
        ASSERT_TRUE(Alive(cameraID));
        EXPECT_EQ(ClassesOf(*go), (Names{"Transform", "Camera", "FlareLayer"}));

        // The second argument skips the dependency check, so FlareLayer remains without its Camera
        // and the error count stays at the one from the refused call.
        DestroyObjectImmediate(camera, true);
        EXPECT_FALSE(Alive(cameraID));
        EXPECT_EQ(ClassesOf(*go), (Names{"Transform", "FlareLayer"}));
        EXPECT_EQ(Errors().size(), 1u);
    }

    TEST_F(DestroyRulesTest, AnotherInstanceKeepsTheRequirementMet)
    {
        GameObject* go = Make("Cam");
        Morva::Component* first = Attach(*go, "Camera");
        Morva::Component* second = Attach(*go, "Camera");
        Attach(*go, "FlareLayer");
        Attach(*go, "GUILayer");
        // Starting with old text shows that a positive answer empties the string and does not just
        // leave it alone.
        core::string error("stale");
        EXPECT_TRUE(CanRemoveComponent(*first, &error));
        EXPECT_TRUE(error.empty());
        // With two Cameras the second still satisfies FlareLayer and GUILayer, so the first may
        // go.
        DestroyObjectImmediate(first);
        EXPECT_EQ(ClassesOf(*go), (Names{"Transform", "Camera", "FlareLayer", "GUILayer"}));
        // The last one is needed by both.
        DestroyObjectImmediate(second);
        // One refusal names both dependents in a single message, in the order they were attached.
        // Transform, Camera, FlareLayer and GUILayer make up the four components still there.
        EXPECT_EQ(Errors(), (Names{"Can't remove Camera because FlareLayer, GUILayer depends on it"}));
        EXPECT_EQ(go->GetComponentCount(), 4);
    }

    TEST_F(DestroyRulesTest, OneOfTwoBoxCollidersGoes)
    {
        GameObject* go = Make("Box");
        Morva::Component* first = Attach(*go, "BoxCollider");
        Attach(*go, "BoxCollider");
        Attach(*go, "Rigidbody");
        // A Rigidbody beside the colliders does not hold them back: no error is logged and one
        // BoxCollider is left.
        DestroyObjectImmediate(first);
        EXPECT_TRUE(Errors().empty());
        EXPECT_EQ(ClassesOf(*go), (Names{"Transform", "BoxCollider", "Rigidbody"}));
    }

    TEST_F(DestroyRulesTest, TransformCannotBeDestroyedAlone)
    {
        GameObject* go = Make("Obj");
        Transform* transform = go->QueryTransform();
        DestroyObjectImmediate(transform);
        // Forcing lifts dependency refusals but not this one. The two expected texts differ in one
        // letter, "the transform component" without force and "the Transform component" with it,
        // so they cannot be merged into one constant.
        DestroyObjectImmediate(transform, true);
        EXPECT_EQ(Errors(), (Names{"Can't destroy Transform component of 'Obj'. If you want to destroy the game object, "
                                   "please call 'Destroy' on the game object instead. Destroying the transform component "
                                   "is not allowed.",
                                   "Can't destroy Transform component of 'Obj'. If you want to destroy the game object, "
                                   "please call 'Destroy' on the game object instead. Destroying the Transform component "
                                   "is not allowed."}));
        EXPECT_EQ(go->QueryTransform(), transform);
    }

    TEST_F(DestroyRulesTest, RectTransformGetsTheGeneralOrTheDependencyMessage)
    {
        GameObject* go = Make("Panel");
        ASSERT_NE(AddComponent(*go, TypeNamed("RectTransform")), nullptr);
        // The transform is queried again for each call, since the RectTransform has taken the
        // Transform's place on the game object; the final class list holds no Transform.
        DestroyObjectImmediate(go->QueryTransform());
        ASSERT_NE(AddComponent(*go, TypeNamed("Canvas")), nullptr);
        // The same call now gets the other message: once Canvas needs the RectTransform, the
        // dependency reason is reported in place of the general one.
        DestroyObjectImmediate(go->QueryTransform());
        EXPECT_EQ(Errors(), (Names{"Can't destroy RectTransform component of 'Panel'. If you want to destroy the game object, "
                                   "please call 'Destroy' on the game object instead. Destroying the RectTransform component "
                                   "is not allowed.",
                                   "Can't remove RectTransform because Canvas depends on it"}));
        EXPECT_EQ(ClassesOf(*go), (Names{"RectTransform", "Canvas"}));
    }

    TEST_F(DestroyRulesTest, ComponentLeavesItsGameObjectAfterItsScriptsRan)
    {
        GameObject* go = Make("Obj");
        Morva::Component* light = Attach(*go, "Light");
        Morva::Component* watcher = AddComponentUnchecked(*go, ::TypeOf<AddWatcher>());
        const InstanceID lightID = light->GetInstanceID();
        std::vector<std::string> calls;
        // Both callbacks note whether the component still points to its game object at that
        // moment. If it were detached before its scripts ran, " attached" would be missing from
        // the entries.
        GetStandInScripts().onDeactivate = [&](Morva::Component& c, DeactivateOperation op) {
            calls.push_back("disable " + std::to_string(op) + (c.GetGameObjectPtr() == go ? " attached" : ""));
        };
        GetStandInScripts().onDestroy = [&](Morva::Component& c) {
            calls.push_back(std::string("destroy") + (c.GetGameObjectPtr() == go ? " attached" : ""));
        };
        DestroyObjectImmediate(light);
        // Disable comes before destroy. The operation is 1 for a component destroyed by itself;
        // the hierarchy test below sees 2.
        EXPECT_EQ(calls, (Names{"disable 1 attached", "destroy attached"}));
        EXPECT_FALSE(Alive(lightID));
        EXPECT_EQ(ClassesOf(*go), (Names{"Transform", "AddWatcher"}));
        // The neighbour must keep its own link when another component is taken out of the list.
        EXPECT_EQ(watcher->GetGameObjectPtr(), go);
        EXPECT_TRUE(Errors().empty());

        // On an inactive game object nothing is disabled.
        calls.clear();
        Morva::Component* other = Attach(*go, "Light");
        go->SetActive(false);
        // Deactivating the game object has itself disabled the Light, so that entry is dropped
        // before the destruction is observed.
        calls.clear();
        DestroyObjectImmediate(other);
        EXPECT_EQ(calls, (Names{"destroy attached"}));
    }

    TEST_F(DestroyRulesTest, DetachedComponentIsDeletedAtOnce)
    {
        Morva::Component* loose = MakeComponentStandIn(*TypeNamed("Light"));
        const InstanceID id = loose->GetInstanceID();
        int destroyCalls = 0;
        GetStandInScripts().onDestroy = [&](Morva::Component&) { ++destroyCalls; };
        // This same restriction refuses an attached component in
        // CallbackRestrictionRefusesImmediateDestruction. A component without a game object is
        // deleted in spite of it, and its destroy method still runs once.
        SetCallbackRestrictionFlags(kCallbackRestrictionPhysicsAndAnimationEvents);
        DestroyObjectImmediate(loose);
        SetCallbackRestrictionFlags(kCallbackRestrictionNone);
        EXPECT_FALSE(Alive(id));
        EXPECT_EQ(destroyCalls, 1);
        EXPECT_TRUE(Errors().empty());
    }

    TEST_F(DestroyRulesTest, BehaviourDestroyedAgainFromItsOnDestroy)
    {
        FakeScripting scripting;
        GameObject* go = Make("Obj");
        Morva::Component* behaviour = Attach(*go, "ManagedBehaviour");
        const InstanceID id = behaviour->GetInstanceID();
        // The nested call meets a component already being destroyed, logs kMultipleTimes and
        // returns without running the callback again; otherwise the two would recurse. The outer
        // call then finishes the job.
        GetStandInScripts().onDestroy = [&](Morva::Component& c) { DestroyObjectImmediate(&c); };
        DestroyObjectImmediate(behaviour);
        EXPECT_EQ(Errors(), (Names{kMultipleTimes}));
        EXPECT_FALSE(Alive(id));
        EXPECT_EQ(ClassesOf(*go), (Names{"Transform"}));
    }

    TEST_F(DestroyRulesTest, OnDisableDestroyingItsGameObjectEndsTheComponentDestruction)
    {
        FakeScripting scripting;
        GameObject* go = Make("Obj");
        Morva::Component* behaviour = Attach(*go, "ManagedBehaviour");
        Attach(*go, "Light");
        const InstanceID goID = go->GetInstanceID();
        const InstanceID id = behaviour->GetInstanceID();
        int disables = 0;
        GetStandInScripts().onDeactivate = [&](Morva::Component& c, DeactivateOperation op) {
            ++disables;
            // Just the component's own disable starts the second destruction. The disables that
            // follow from the hierarchy carry another operation and are merely counted.
            if (op == kDeactivateWillDestroyComponent)
                DestroyObjectImmediate(c.GetGameObjectPtr());
        };
        // When the disable callback returns, the behaviour has already been deleted along with its
        // game object. The outer destruction must notice this and stop, without touching the
        // component or logging an error.
        DestroyObjectImmediate(behaviour);
        EXPECT_FALSE(Alive(id));
        EXPECT_FALSE(Alive(goID));
        EXPECT_TRUE(Errors().empty());
        // Its own disable, then both components once more with the hierarchy.
        EXPECT_EQ(disables, 3);
    }

    TEST_F(DestroyRulesTest, DestroyingAGameObjectFromItsOwnOnDestroy)
    {
        GameObject* go = Make("Obj");
        Attach(*go, "Light");
        const InstanceID id = go->GetInstanceID();
        // The callback runs once, for the Light. Its two nested calls, one for the game object and
        // one for the component, account for the two errors.
        GetStandInScripts().onDestroy = [&](Morva::Component& c) {
            DestroyObjectImmediate(c.GetGameObjectPtr());
            DestroyObjectImmediate(&c);
        };
        DestroyObjectImmediate(go);
        EXPECT_EQ(Errors(), (Names{kMultipleTimes, kMultipleTimes}));
        EXPECT_FALSE(Alive(id));
    }

    // [SECTION] Refusals
    TEST_F(DestroyRulesTest, CallbackRestrictionRefusesImmediateDestruction)
    {
        GameObject* go = Make("Obj");
        Morva::Component* light = Attach(*go, "Light");
        // The earlier flags are kept and put back, so the restriction does not leak into whatever
        // runs next.
        const int previous = SetCallbackRestrictionFlags(kCallbackRestrictionPhysicsAndAnimationEvents);
        DestroyObjectImmediate(light);
        DestroyObjectImmediate(go);
        SetCallbackRestrictionFlags(previous);
        // Components and game objects are refused with separate texts, so both kinds are tried.
        EXPECT_EQ(Errors(), (Names{"Destroying components immediately is not permitted during physics trigger/contact, "
                                   "animation event callbacks or OnValidate. You must use Destroy instead.",
                                   "Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                                   "animation event callbacks or OnValidate. You must use Destroy instead."}));
        EXPECT_TRUE(Alive(light->GetInstanceID()));
        // Still active: the refusal comes before the deactivation pass, so a refused call leaves
        // the game object as it was.
        EXPECT_TRUE(go->IsActiveInHierarchy());

        // Other restriction bits do not matter.
        SetCallbackRestrictionFlags(kCallbackRestrictionAwakeFromLoad);
        DestroyObjectImmediate(light);
        SetCallbackRestrictionFlags(previous);
        EXPECT_EQ(ClassesOf(*go), (Names{"Transform"}));
    }

    TEST_F(DestroyRulesTest, AssetBundlesAndPlainObjects)
    {
        Object* bundle = MakeObjectStandIn(*TypeNamed("AssetBundle"));
        // The bundle survives the refused call below, so it is entered in the fixture's lists by
        // hand, object and ID together.
        m_Objects.push_back(bundle);
        m_ObjectIDs.push_back(bundle->GetInstanceID());
        DestroyObjectImmediate(bundle);
        EXPECT_EQ(Errors(), (Names{"Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to "
                                   "destroy an AssetBundle."}));
        EXPECT_TRUE(Alive(bundle->GetInstanceID()));

        Object* plain = CreateTestObject<ObjectsTestNamed>();
        const InstanceID plainID = plain->GetInstanceID();
        DestroyObjectImmediate(plain);
        EXPECT_FALSE(Alive(plainID));
        // Null is accepted silently; the one error counted below is still the bundle's.
        DestroyObjectImmediate(nullptr);
        EXPECT_EQ(Errors().size(), 1u);
    }

    TEST_F(DestroyRulesTest, NothingIsDestroyedDuringActivation)
    {
        GameObject* parent = Make("Parent");
        GameObject* first = Make("First", parent);
        GameObject* second = Make("Second", parent);
        Morva::Component* light = Attach(*first, "Light");
        Attach(*second, "Light");
        const InstanceID lightID = light->GetInstanceID();
        GetStandInScripts().onDeactivate = [&](Morva::Component& c, DeactivateOperation) {
            // The other child's Light is disabled by the same deactivation. Without this test it
            // would make the three attempts again and add to the errors.
            if (c.GetGameObjectPtr() != first)
                return;
            DestroyObjectImmediate(&c);      // its own game object deactivates its components
            DestroyObjectImmediate(first);   // so does the game object itself
            DestroyObjectImmediate(second);  // a sibling, while the parent deactivates its children
        };
        parent->SetActive(false);
        EXPECT_EQ(Errors(), (Names{"Cannot destroy Component while GameObject is being activated or deactivated.",
                                   "Cannot destroy GameObject while it is being activated or deactivated.",
                                   "Cannot destroy GameObject while it's parent is being activated or deactivated."}));
        // A refusal in the middle of the walk leaves all three objects in the table, so the parent
        // can go on through its children.
        EXPECT_TRUE(Alive(lightID));
        EXPECT_TRUE(Alive(first->GetInstanceID()));
        EXPECT_TRUE(Alive(second->GetInstanceID()));
    }

    TEST_F(DestroyRulesTest, CheckDestroyAllowed)
    {
        GameObject* go = Make("Guarded");
        EXPECT_TRUE(CheckDestroyAllowed(nullptr));
        EXPECT_TRUE(CheckDestroyAllowed(go));
        // Another bit is set as well, so a check that compared the flags for equality would fail
        // here.
        go->SetHideFlags(kHideFlagDontAllowDestruction | 1);
        EXPECT_FALSE(CheckDestroyAllowed(go));
        // The flags were set through the game object, yet its Transform is refused too, and the
        // message carries the game object's name.
        EXPECT_FALSE(CheckDestroyAllowed(go->QueryTransform()));
        EXPECT_EQ(Errors(), (Names{"Destroying object \"Guarded\" is not allowed at this time.",
                                   "Destroying object \"Guarded\" is not allowed at this time."}));
        // Cleared again, because the flag would go on refusing the destruction of this game
        // object.
        go->SetHideFlags(0);
    }

    // [SECTION] Hierarchies
    TEST_F(DestroyRulesTest, HierarchyGoesInOneBatchChildrenFirst)
    {
        GameObject* root = Make("Root");
        GameObject* left = Make("Left", root);
        GameObject* right = Make("Right", root);
        Attach(*root, "Light");
        Attach(*left, "Light");
        Attach(*right, "AudioSource");
        GameObject* outside = Make("Outside");
        Transform* above = &T(outside);
        // The root hangs below a game object that survives, so the test can also see that the
        // destroyed root is taken out of its parent's child list.
        T(root).SetParent(above);

        std::vector<InstanceID> expected;
        LeaveOrder order;
        // Builds the expected leaving order: for each game object its components by index, then
        // the object itself, with children ahead of the root. Left, for example, gives Transform,
        // Light, Left.
        for (GameObject* go : {left, right, root})
        {
            for (int i = 0; i < go->GetComponentCount(); ++i)
            {
                expected.push_back(go->GetComponentPtrAtIndex(i)->GetInstanceID());
                order.Watch(*go->GetComponentPtrAtIndex(i));
            }
            expected.push_back(go->GetInstanceID());
            order.Watch(*go);
        }
        // Three game objects with two components each: 3 * (2 + 1) = 9.
        ASSERT_EQ(expected.size(), 9u);

        std::vector<std::string> scriptCalls;
        GetStandInScripts().onDeactivate = [&](Morva::Component& c, DeactivateOperation op) {
            scriptCalls.push_back(std::string("disable ") + c.GetName() + " " + std::to_string(op));
        };
        GetStandInScripts().onDestroy = [&](Morva::Component& c) {
            // "marked" shows that the game object already counts as being destroyed when its
            // components' destroy methods run.
            scriptCalls.push_back(std::string("destroy ") + c.GetName() +
                                  (c.GetGameObjectPtr()->IsBeingDestroyed() ? " marked" : ""));
            // Nothing has left the table yet while destroy methods run.
            for (InstanceID id : expected)
                EXPECT_TRUE(Alive(id));
        };
        DestroyObjectImmediate(root);

        // Leaving the table follows its own order, children before the root, although the destroy
        // methods ran for the root first.
        EXPECT_EQ(order.ids, expected);
        for (InstanceID id : expected)
            EXPECT_FALSE(Alive(id));
        // Children are disabled before their parent, destroyed after it.
        EXPECT_EQ(scriptCalls, (Names{"disable Left 2", "disable Right 2", "disable Root 2", "destroy Root marked",
                                      "destroy Left marked", "destroy Right marked"}));
        EXPECT_EQ(T(outside).GetChildrenCount(), 0);
        EXPECT_TRUE(Errors().empty());
    }

    TEST_F(DestroyRulesTest, LargeHierarchySpansSeveralBatchesOnTheDeleterThread)
    {
        // Started explicitly, since the point is deletion through the batch thread; the matching
        // CleanupBatchDelete stands at the end of the test.
        InitializeBatchDelete();
        ASSERT_TRUE(IsBatchDeleteRunning());
        GameObject* root = Make("Root");
        std::vector<InstanceID> ids = {root->GetInstanceID()};
        // Each child brings a game object, a Transform and a Light, so with the root and its
        // Transform 2 + 150 * 3 = 452 objects are destroyed.
        for (int i = 0; i < 150; ++i)
        {
            GameObject* child = Make("Child", root);
            Attach(*child, "Light");
            ids.push_back(child->GetInstanceID());
            // Index 0 is the Transform, so index 1 is the Light just attached. Transforms are not
            // tracked: the list ends with 1 + 150 * 2 = 301 IDs.
            ids.push_back(child->GetComponentPtrAtIndex(1)->GetInstanceID());
        }
        DestroyObjectImmediate(root);
        // Checked before CleanupBatchDelete: the IDs must be gone as soon as the destroy call
        // returns, without waiting for the thread to be shut down.
        for (InstanceID id : ids)
            EXPECT_FALSE(Alive(id));
        CleanupBatchDelete();
        EXPECT_TRUE(Errors().empty());
    }

    TEST_F(DestroyRulesTest, UndestroyableChildKeepsTheWholeHierarchy)
    {
        GameObject* root = Make("Root");
        GameObject* child = Make("Child", root);
        GameObject* grandchild = Make("Grandchild", child);
        Attach(*root, "Light");
        Morva::Component* guarded = Attach(*grandchild, "Light");
        // The flag sits on a component two levels below the root, so the check has to cover
        // components as well as game objects, at any depth. The error names Grandchild because a
        // component goes by its game object's name.
        guarded->SetHideFlags(kHideFlagDontAllowDestruction);
        int scriptCalls = 0;
        GetStandInScripts().onDeactivate = [&](Morva::Component&, DeactivateOperation) { ++scriptCalls; };
        GetStandInScripts().onDestroy = [&](Morva::Component&) { ++scriptCalls; };

        DestroyObjectImmediate(root);
        EXPECT_EQ(Errors(), (Names{"Destroying object \"Grandchild\" is not allowed at this time."}));
        // No script has run, so the whole hierarchy is checked before the first object is
        // disabled. Checking along the way would leave it half torn down.
        EXPECT_EQ(scriptCalls, 0);
        for (GameObject* go : {root, child, grandchild})
        {
            ASSERT_TRUE(Alive(go->GetInstanceID()));
            EXPECT_TRUE(go->IsActiveInHierarchy());
            EXPECT_FALSE(go->IsBeingDestroyed());
        }
        EXPECT_EQ(T(grandchild).GetParent(), &T(child));

        // A flagged game object blocks the same way; without flags everything goes.
        guarded->SetHideFlags(0);
        child->SetHideFlags(kHideFlagDontAllowDestruction);
        DestroyObjectImmediate(root);
        EXPECT_EQ(Errors().back(), "Destroying object \"Child\" is not allowed at this time.");
        ASSERT_TRUE(Alive(root->GetInstanceID()));
        child->SetHideFlags(0);
        // The IDs are copied now because the pointers are no longer usable once the root is
        // destroyed.
        const InstanceID ids[] = {root->GetInstanceID(), child->GetInstanceID(), guarded->GetInstanceID()};
        DestroyObjectImmediate(root);
        for (InstanceID id : ids)
            EXPECT_FALSE(Alive(id));
        // Two errors from the two refused attempts; the successful one adds none.
        EXPECT_EQ(Errors().size(), 2u);
    }

    TEST_F(DestroyRulesTest, WillDestroyHookSeesEachGameObjectBeforeItIsMarked)
    {
        // The hook is a lambda without captures and can reach a local variable only if it is
        // static. A static outlives the test, so it is emptied before use.
        static std::vector<std::string> seen;
        seen.clear();
        SetGameObjectWillDestroyHook([](GameObject& go) {
            seen.push_back(std::string(go.GetName()) + (go.IsBeingDestroyed() ? " marked" : ""));
        });
        GameObject* root = Make("Root");
        Make("A", root);
        Make("B", root);
        DestroyObjectImmediate(root);
        // Removed at once, so that game objects destroyed later do not call into this test.
        SetGameObjectWillDestroyHook(nullptr);
        // The hook goes from parent to children, in the order the children were made. No entry
        // ends in " marked", so it runs before the destruction flag is set.
        EXPECT_EQ(seen, (Names{"Root", "A", "B"}));
    }

    TEST_F(DestroyRulesTest, InactiveHierarchyIsDestroyedWithoutDisabling)
    {
        GameObject* root = MakeInactive("Root");
        // The child is not deactivated itself; it is inactive through its parent, so its Light has
        // nothing to be disabled from.
        GameObject* child = Make("Child", root);
        Attach(*child, "Light");
        int disables = 0;
        GetStandInScripts().onDeactivate = [&](Morva::Component&, DeactivateOperation) { ++disables; };
        const InstanceID childID = child->GetInstanceID();
        DestroyObjectImmediate(root);
        EXPECT_FALSE(Alive(childID));
        // The disabling pass is skipped for a hierarchy that is already inactive, while the
        // objects themselves still go.
        EXPECT_EQ(disables, 0);
    }
}

}  // namespace destroy_rules_tests
