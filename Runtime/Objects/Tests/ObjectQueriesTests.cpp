// Queries over the object model: hierarchy paths, descriptions, tags and the main camera,
// broadcasts, component searches.
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Objects/ObjectQueries.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/TagManager.h"
#include "Runtime/Objects/Tests/ComponentRulesTestSupport.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace object_queries_tests
{

namespace
{
    typedef std::vector<std::string> Names;

    class ObjectQueriesTest : public ObjectRulesFixture
    {
    protected:
        // Writes each component as the name of its GameObject and its own class, such as
        // "Child:Light", and keeps the list's order, so a comparison checks the order of a search
        // as well.
        static std::vector<std::string> NamesOf(const dynamic_array<Morva::Component*>& list)
        {
            std::vector<std::string> names;
            for (Morva::Component* c : list)
                names.push_back(std::string(c->GetName()) + ":" + c->GetClassName());
            return names;
        }
    };

    // [SECTION] Paths and descriptions
    TEST_F(ObjectQueriesTest, HierarchyPaths)
    {
        GameObject* a = Make("A");
        GameObject* b = Make("B", a);
        GameObject* c = Make("C", b);
        Morva::Component* light = Attach(*c, "Light");
        // A component has no path element of its own: the GameObject, its light and its transform
        // all give the same path.
        EXPECT_STREQ(GetHierarchyPath(c).c_str(), "A/B/C");
        EXPECT_STREQ(GetHierarchyPath(light).c_str(), "A/B/C");
        EXPECT_STREQ(GetHierarchyPath(c->QueryTransform()).c_str(), "A/B/C");
        EXPECT_STREQ(GetHierarchyPath(b).c_str(), "A/B");
        EXPECT_STREQ(GetHierarchyPath(a).c_str(), "A");
        EXPECT_STREQ(GetHierarchyPathText(light).c_str(), "Scene hierarchy path \"A/B/C\"");
        EXPECT_STREQ(GetHierarchyPathText(a).c_str(), "Scene hierarchy path \"A\"");

        // A component that belongs to no GameObject has no place in the hierarchy, and neither has
        // an object that is not a component.
        Morva::Component* loose = MakeComponentStandIn(*TypeNamed("Light"));
        Object* plain = CreateTestObject<ObjectsTestNamed>();
        // The casts give the braced list one element type, without which the loop would not
        // compile.
        for (Object* object : {(Object*)loose, plain, (Object*)nullptr})
        {
            EXPECT_TRUE(GetHierarchyPath(object).empty());
            EXPECT_TRUE(GetHierarchyPathText(object).empty());
        }
        DeleteObjectInternal(loose);
        DeleteObjectInternal(plain);
    }

    TEST_F(ObjectQueriesTest, DescribeObject)
    {
        FakeScripting scripting;
        GameObject* sun = Make("Sun");
        Morva::Component* light = Attach(*sun, "Light");
        // The text is the object's name followed by its class with the namespace; a component goes
        // by the name of its GameObject.
        EXPECT_STREQ(DescribeObject(light).c_str(), "Sun (MorvaEngine.Light)");
        EXPECT_STREQ(DescribeObject(sun).c_str(), "Sun (MorvaEngine.GameObject)");
        EXPECT_STREQ(DescribeObject(nullptr).c_str(), "null");

        FakeClass* mover = scripting.AddClass("Game.Units", "Mover");
        scripting.AddScript(mover, "Mover");
        Morva::Component* behaviour = AddComponent(*sun, TypeNamed("ManagedBehaviour"), mover->Handle());
        ASSERT_NE(behaviour, nullptr);
        // A component bound to a script is described by the script's class, not by
        // ManagedBehaviour.
        EXPECT_STREQ(DescribeObject(behaviour).c_str(), "Sun (Game.Units.Mover)");
    }

    // [SECTION] Tags and the main camera
    TEST_F(ObjectQueriesTest, MainCameraIsTheFirstEnabledOneTaggedSo)
    {
        EXPECT_EQ(FindMainCamera(), nullptr);
        GameObject* untagged = Make("Untagged");
        Attach(*untagged, "Camera");
        GameObject* noCamera = Make("NoCamera");
        // Tag 5 is the one that "MainCamera" stands for, as TagFromScriptName shows below. This
        // object has the tag but no camera, while the one before has a camera but not the tag;
        // neither may be found.
        noCamera->SetTag(5);
        GameObject* first = Make("First");
        Morva::Component* firstCamera = Attach(*first, "Camera");
        first->SetTag(5);
        GameObject* second = Make("Second");
        Morva::Component* secondCamera = Attach(*second, "Camera");
        second->SetTag(5);

        // The list holds the newest first.
        EXPECT_EQ(FindMainCamera(), secondCamera);
        // The search by tag alone has the same order, newest first, and does not ask for a camera,
        // so noCamera turns up in the full list after this.
        EXPECT_EQ(FindGameObjectWithTag(5), second);
        dynamic_array<GameObject*> tagged;
        FindGameObjectsWithTag(5, tagged);
        EXPECT_EQ(std::vector<GameObject*>(tagged.begin(), tagged.end()), (std::vector<GameObject*>{second, first, noCamera}));

        // Disabling the newest camera uncovers the next one with the tag; with both disabled there
        // is none.
        secondCamera->SetEnabled(false);
        EXPECT_EQ(FindMainCamera(), firstCamera);
        firstCamera->SetEnabled(false);
        EXPECT_EQ(FindMainCamera(), nullptr);
        firstCamera->SetEnabled(true);
        // The camera itself is enabled again here, so the null result comes from its inactive
        // GameObject alone.
        first->SetActive(false);
        EXPECT_EQ(FindMainCamera(), nullptr);
        EXPECT_EQ(FindGameObjectWithTag(6), nullptr);
    }

    TEST_F(ObjectQueriesTest, TagFromScriptName)
    {
        // Tag look-ups go through the manager in the global slot, so the test puts its own there
        // and keeps the previous one to put back at the end.
        TagManager* tags = static_cast<TagManager*>(
            Object::CreateInstanceOfType(::TypeOf<TagManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(tags, nullptr);
        tags->Reset();
        GameManager* previous = GetGameManagerIfExists(kTagManagerSlot);
        SetGameManager(kTagManagerSlot, tags);
        {
            // Lives only in this block, because the last check of the test needs scripting to be
            // gone again.
            FakeScripting scripting;
            EXPECT_EQ(TagFromScriptName(scripting.String("Player")), 6);
            EXPECT_EQ(TagFromScriptName(scripting.String("MainCamera")), 5);
            EXPECT_EQ(TagFromScriptName(scripting.String("Untagged")), 0);
            try
            {
                TagFromScriptName(scripting.String("Nope"));
                // Reached only if the call returns, which would otherwise pass unnoticed. The fake
                // scripting delivers a raise as a C++ exception, so a correct call leaves the try
                // block before this line.
                ADD_FAILURE() << "an unknown tag raises";
            }
            catch (const FakeScripting::ScriptRaise& raise)
            {
                EXPECT_EQ(raise.kind, "MorvaException");
                EXPECT_EQ(raise.message, "Tag: Nope is not defined.");
            }
            try
            {
                TagFromScriptName(nullptr);
                ADD_FAILURE() << "a null name raises";
            }
            catch (const FakeScripting::ScriptRaise& raise)
            {
                EXPECT_EQ(raise.kind, "NullReferenceException");
                EXPECT_EQ(raise.message, "Tag: tag name is null.");
            }
            // The engine exception's message is cut.
            const std::string longName(6000, 'x');
            try
            {
                TagFromScriptName(scripting.String(longName.c_str()));
                ADD_FAILURE() << "an unknown tag raises";
            }
            catch (const FakeScripting::ScriptRaise& raise)
            {
                // The name alone is longer than the limit, so the cut must happen; what stays is
                // one byte less than the maximum.
                EXPECT_EQ(raise.message.size(), (size_t)kScriptingRaiseMessageMaxBytes - 1);
            }
        }
        // Without scripts the raise is only logged.
        EXPECT_EQ(TagFromScriptName(nullptr), -1);
        EXPECT_EQ(Errors(), (Names{"Tag: tag name is null."}));
        // The slot is restored before the test's manager is deleted, or it would keep pointing at
        // a deleted object that later tests might reach.
        SetGameManager(kTagManagerSlot, previous);
        DeleteObjectInternal(tags);
    }

    // [SECTION] Broadcast
    TEST_F(ObjectQueriesTest, BroadcastReachesActiveObjectsStillThereWhenTheirTurnComes)
    {
        GameObject* active = Make("Active");
        GameObject* inactive = MakeInactive("Inactive");
        // Not switched off itself, only below an inactive parent, and that must be enough to leave
        // it out of the broadcast.
        GameObject* underInactive = Make("UnderInactive", inactive);
        GameObject* x = Make("X");
        GameObject* y = Make("Y");
        for (GameObject* go : {active, inactive, underInactive, x, y})
            ASSERT_NE(AddComponentUnchecked(*go, ::TypeOf<PauseReceiver>()), nullptr);
        Attach(*active, "Light");  // handles nothing

        std::vector<bool> values;
        // Both the received names and the OnPause hook are static, so they carry over between
        // tests unless they are reset.
        PauseReceiver::Received().clear();
        // Destroys a receiver while the broadcast is under way. If X comes first, Y is destroyed
        // before its turn and must not be called, and the other way round. Handling both cases
        // keeps the test independent of the order in which objects are visited.
        PauseReceiver::OnPause() = [&](PauseReceiver& receiver, bool value) {
            values.push_back(value);
            // Whichever of X and Y comes first takes the other away.
            if (receiver.GetGameObjectPtr() == x)
                DestroyObjectImmediate(y);
            else if (receiver.GetGameObjectPtr() == y)
                DestroyObjectImmediate(x);
        };
        MessageData data;
        data.SetData(true, ::TypeOf<bool>());
        SendMessageToAllGameObjects(EngineMessages::OnApplicationPause, data);
        // The hook captures locals of this test by reference, so it must not outlive them.
        PauseReceiver::OnPause() = nullptr;

        std::vector<std::string> received = PauseReceiver::Received();
        // Sorting takes the visiting order out of the comparison: "Active" sorts before both "X"
        // and "Y", so the survivor of the pair is always second.
        std::sort(received.begin(), received.end());
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[0], "Active");
        EXPECT_TRUE(received[1] == "X" || received[1] == "Y") << received[1];
        // One value for each of the two receivers, both carrying the true that was sent.
        EXPECT_EQ(values, (std::vector<bool>{true, true}));
        EXPECT_TRUE(Errors().empty());
    }

    // [SECTION] Component queries
    TEST_F(ObjectQueriesTest, ComponentsInParentsAndChildren)
    {
        // The tree is Root with the children Child and Hidden, Leaf below Child and Deep below
        // Hidden. Every object but Leaf gets a light.
        GameObject* root = Make("Root");
        GameObject* child = Make("Child", root);
        GameObject* hidden = Make("Hidden", root);
        GameObject* deep = Make("Deep", hidden);
        GameObject* leaf = Make("Leaf", child);
        Morva::Component* rootLight = Attach(*root, "Light");
        Morva::Component* childLight = Attach(*child, "Light");
        Attach(*child, "AudioSource");
        Attach(*hidden, "Light");
        Attach(*deep, "Light");
        // Makes Deep inactive in the hierarchy too, although its own switch stays on.
        hidden->SetActive(false);

        // Leaf has no light, so the search climbs to Child and stops there. The next line starts
        // at Child itself, which shows that the starting object is looked at before its parents.
        EXPECT_EQ(GetComponentInParent(*leaf, TypeNamed("Light")), childLight);
        EXPECT_EQ(GetComponentInParent(*child, TypeNamed("Light")), childLight);
        EXPECT_EQ(GetComponentInParent(*root, TypeNamed("Light")), rootLight);
        EXPECT_EQ(GetComponentInParent(*leaf, TypeNamed("Camera")), nullptr);
        EXPECT_EQ(GetComponentInParent(*leaf, nullptr), nullptr);

        dynamic_array<Morva::Component*> list;
        // With false, inactive objects are left out together with what lies below them: the lights
        // of Hidden and Deep are missing.
        GetComponentsInChildren(*root, false, TypeNamed("Light"), list);
        EXPECT_EQ(NamesOf(list), (Names{"Root:Light", "Child:Light"}));
        list.clear();
        // A base type finds components of every class derived from it, here the lights and the
        // audio source. The objects come parent first, and one child's components before the next
        // child's.
        GetComponentsInChildren(*root, true, TypeNamed("Behaviour"), list);
        EXPECT_EQ(NamesOf(list), (Names{"Root:Light", "Child:Light", "Child:AudioSource", "Hidden:Light", "Deep:Light"}));
        list.clear();
        GetComponentsInChildrenAll(*hidden, TypeNamed("Light"), list);
        EXPECT_EQ(NamesOf(list), (Names{"Hidden:Light", "Deep:Light"}));
        list.clear();
        // The starting object gets no exception: it is inactive itself, so nothing is found.
        GetComponentsInChildren(*hidden, false, TypeNamed("Light"), list);
        EXPECT_TRUE(list.empty());
    }

    TEST_F(ObjectQueriesTest, CountsAndTransforms)
    {
        GameObject* go = Make("Obj");
        Attach(*go, "BoxCollider");
        Attach(*go, "SphereCollider");
        Attach(*go, "BoxCollider");
        EXPECT_EQ(CountComponentsOfType(*go, TypeNamed("Collider")), 3);
        EXPECT_EQ(CountComponentsOfType(*go, TypeNamed("BoxCollider")), 2);
        // The three colliders and the transform that the GameObject has from the start.
        EXPECT_EQ(CountComponentsOfType(*go, TypeNamed("Component")), 4);
        EXPECT_EQ(CountComponentsOfType(*go, TypeNamed("Rigidbody")), 0);
        EXPECT_EQ(CountComponentsOfType(*go, nullptr), 0);

        EXPECT_EQ(GetTransformOf(go), go->QueryTransform());
        // Any component leads to the transform of its GameObject; the loose one below has no
        // GameObject and so gives null.
        EXPECT_EQ(GetTransformOf(go->GetComponentPtrAtIndex(2)), go->QueryTransform());
        EXPECT_EQ(GetTransformOf(nullptr), nullptr);
        Morva::Component* loose = MakeComponentStandIn(*TypeNamed("Light"));
        EXPECT_EQ(GetTransformOf(loose), nullptr);
        DeleteObjectInternal(loose);
    }

    TEST_F(ObjectQueriesTest, ComponentOfScript)
    {
        FakeScripting scripting;
        GameObject* go = Make("Obj");
        FakeClass* base = scripting.AddClass("Game", "Base");
        FakeClass* derived = scripting.AddClass("Game", "Derived", base);
        FakeClass* other = scripting.AddClass("Game", "Other");
        Object* baseScript = scripting.AddScript(base, "Base");
        scripting.AddScript(derived, "Derived");
        Object* otherScript = scripting.AddScript(other, "Other");
        // A script without a class, as if it had not been compiled.
        Object* uncompiled = scripting.AddScript(nullptr, "Uncompiled");

        const TypeRecord* behaviour = TypeNamed("ManagedBehaviour");
        Morva::Component* unbound = Attach(*go, "ManagedBehaviour");  // no managed instance
        Morva::Component* light = Attach(*go, "Light");
        Morva::Component* bound = AddComponent(*go, behaviour, derived->Handle());
        ASSERT_NE(bound, nullptr);
        ASSERT_NE(unbound, nullptr);

        // Asking for the base class's script finds the instance of the derived class.
        EXPECT_EQ(GetComponentOfScript(*go, behaviour, baseScript), bound);
        EXPECT_EQ(GetComponentOfScript(*go, behaviour, otherScript), nullptr);
        // With ManagedBehaviour as the type, a missing script or one without a class matches
        // nothing, not even the component that has no managed instance.
        EXPECT_EQ(GetComponentOfScript(*go, behaviour, nullptr), nullptr);
        EXPECT_EQ(GetComponentOfScript(*go, behaviour, uncompiled), nullptr);
        // For a type that is not a script component the script plays no part: the light is found
        // although a script that has nothing to do with it is passed.
        EXPECT_EQ(GetComponentOfScript(*go, TypeNamed("Light"), otherScript), light);
        // Behaviour is a base of all three components here, and the script is again ignored, so
        // the first one attached wins.
        EXPECT_EQ(GetComponentOfScript(*go, TypeNamed("Behaviour"), nullptr), unbound);
    }
}

}  // namespace object_queries_tests
