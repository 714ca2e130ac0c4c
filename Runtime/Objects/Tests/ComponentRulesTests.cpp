// Adding components: requirement, conflict and duplicate rules, creation by name, script
// rules through a fake script world.
#include <gtest/gtest.h>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/Tests/ComponentRulesTestSupport.h"
#include "Runtime/Objects/Transform/RectTransform.h"

namespace component_rules_tests
{

namespace
{
    // Class names in component order. An expected list written inside EXPECT_EQ needs its own
    // parentheses, as in (Names{"Transform", "Light"}), because the preprocessor does not treat
    // braces as grouping and would split the list at its commas.
    typedef std::vector<std::string> Names;

    // [SECTION] The table of native cases
    struct AddCase
    {
        // The suite's name generator turns this into the gtest case name, so each label must be
        // unique and hold only letters, digits and underscores.
        const char* label;
        Names existing;         // attached first, without rules
        const char* request;    // class name
        bool byName;            // through AddComponentByName (else AddComponent with the type)
        // Starts with the transform that a made object already has. For a refusal it is that
        // transform plus the existing classes, so the row also states that the refused request
        // changed nothing.
        Names expected;         // the component list afterwards
        std::string error;      // empty: the request succeeds and answers the last class
    };

    // gtest prints a failing row through this operator. It has to sit in the namespace of AddCase
    // to be found by argument-dependent lookup; without it gtest would fall back to a dump of the
    // struct's bytes.
    std::ostream& operator<<(std::ostream& out, const AddCase& c) { return out << c.label; }

    // In each accepted row the requested class comes last, behind what it pulled in: TextMesh on a
    // plain object gives Transform, then MeshRenderer, then TextMesh. Canvas is the row where the
    // first entry changes too, since its RectTransform takes the place of the Transform. The error
    // texts are compared character by character and contain the object's name, which the test body
    // fixes as "Obj".
    const AddCase kAddCases[] = {
        {"TextMeshGetsItsRenderer", {}, "TextMesh", false, {"Transform", "MeshRenderer", "TextMesh"}, ""},
        {"HingeJointGetsItsBodyFirst", {}, "HingeJoint2D", false, {"Transform", "Rigidbody2D", "HingeJoint2D"}, ""},
        {"HingeJointConflictsWithBoxCollider", {"BoxCollider"}, "HingeJoint2D", false, {"Transform", "BoxCollider"},
         "Can't add component 'HingeJoint2D' to Obj because it conflicts with the existing 'BoxCollider' derived component!"},
        {"SecondBoxColliderAccepted", {"BoxCollider"}, "BoxCollider", false, {"Transform", "BoxCollider", "BoxCollider"}, ""},
        {"SecondRigidbodyRefused", {"Rigidbody"}, "Rigidbody", false, {"Transform", "Rigidbody"},
         "Can't add component 'Rigidbody' to Obj because such a component is already added to the game object!"},
        {"SecondTransformRefused", {}, "Transform", false, {"Transform"},
         "Can't add component 'Transform' to Obj because such a component is already added to the game object!"},
        {"AbstractCollider", {}, "Collider", false, {"Transform"},
         "Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived from "
         "'Collider' instead."},
        {"EchoFilterNeedsSourceOrListener", {}, "AudioEchoFilter", false, {"Transform"},
         "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game object "
         "'Obj' first."},
        {"EchoFilterNextToSource", {"AudioSource"}, "AudioEchoFilter", false, {"Transform", "AudioSource", "AudioEchoFilter"},
         ""},
        {"RequirementsChain", {}, "FlareLayer", false, {"Transform", "Camera", "FlareLayer"}, ""},
        {"NestedRequirementAddsItsOwnFirst", {}, "Cloth", false, {"Transform", "SkinnedMeshRenderer", "Cloth"}, ""},
        {"PhysicsConflictBothWays", {"Rigidbody2D"}, "SphereCollider", false, {"Transform", "Rigidbody2D"},
         "Can't add component 'SphereCollider' to Obj because it conflicts with the existing 'Rigidbody2D' derived "
         "component!"},
        {"CanvasReplacesTheTransform", {}, "Canvas", false, {"RectTransform", "Canvas"}, ""},
        {"EnginePrefixedName", {}, "MorvaEngine.Light", true, {"Transform", "Light"}, ""},
        {"PlainName", {}, "Light", true, {"Transform", "Light"}, ""},
        {"UnknownName", {}, "Nope", true, {"Transform"}, "Can't add component because class 'Nope' doesn't exist!"},
        {"NameOfNoComponent", {}, "GameObject", true, {"Transform"},
         "Can't add component because 'GameObject' is not derived from Component."},
        {"TypeOfNoComponent", {}, "GameObject", false, {"Transform"},
         "Can't add component because 'GameObject' is not derived from Component."},
        {"NamesAreCaseSensitive", {}, "light", true, {"Transform"}, "Can't add component because class 'light' doesn't exist!"},
    };

    // TEST_P needs a fixture that also derives from WithParamInterface. gtest constructs the
    // fixture anew for each row, and GetParam hands that run its row.
    class AddComponentCases : public ObjectRulesFixture, public ::testing::WithParamInterface<AddCase>
    {
    };

    // Builds the starting object, sends one request and then compares three results that must
    // agree: the error text, the whole component list and the returned pointer.
    TEST_P(AddComponentCases, MatchTheRules)
    {
        const AddCase& c = GetParam();
        GameObject* go = Make("Obj");
        for (const std::string& name : c.existing)
            Attach(*go, name.c_str());

        core::string error;
        // The name path lets a row try text that has no type record, such as "Nope" or "light";
        // the other path starts from the record itself. GameObject is tried both ways and must
        // give the same refusal. The nullptr is the script class handle, which the script tests
        // further down fill in.
        Morva::Component* result = c.byName ? AddComponentByName(*go, c.request, &error)
                                            : AddComponent(*go, TypeNamed(c.request), nullptr, &error);
        // One side is a std::string, so this compares the characters and not two pointers.
        EXPECT_EQ(error.c_str(), c.error);
        // Checked for refusals as well, because a request must not leave half of its work behind.
        // HingeJoint2D refused by a BoxCollider, for example, may not leave the Rigidbody2D that
        // it would have required.
        EXPECT_EQ(ClassesOf(*go), c.expected);
        if (c.error.empty())
        {
            // Stops the run here on null, since the checks below dereference the result.
            ASSERT_NE(result, nullptr);
            // Required components are placed before the requested one, so the answer has to be the
            // last entry: index 2 of 3 for TextMesh, index 1 of 2 for Canvas.
            EXPECT_EQ(result, go->GetComponentPtrAtIndex(go->GetComponentCount() - 1));
            EXPECT_EQ(result->GetGameObjectPtr(), go);
        }
        else
        {
            EXPECT_EQ(result, nullptr);
        }
        // A refusal reaches the caller through the string it passed in. Logging belongs to the
        // functions that take several names, which have no error parameter.
        EXPECT_TRUE(Errors().empty()) << "the rules only write the error text";
    }

    // Without the generator gtest would name the runs by row number, and a failure could not be
    // matched to its row by name.
    INSTANTIATE_TEST_SUITE_P(Table, AddComponentCases, ::testing::ValuesIn(kAddCases),
                             [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.label); });

    // [SECTION] Order of the checks and object state
    class ComponentRulesTest : public ObjectRulesFixture
    {
    };

    // The names are chosen to run into different answers on a healthy object: Collider is
    // abstract, Rigidbody would be a duplicate and Light would be accepted. Getting one and the
    // same text for all of them shows that the destruction check comes first.
    TEST_F(ComponentRulesTest, ObjectBeingDestroyedIsRefusedBeforeAnyOtherCheck)
    {
        GameObject* go = Make("Obj");
        Attach(*go, "Rigidbody");
        go->MarkBeingDestroyed();
        for (const char* name : {"Collider", "Rigidbody", "HingeJoint2D", "Light"})
        {
            // A fresh string for each name, so that the text of an earlier refusal cannot satisfy
            // a later check.
            core::string error;
            EXPECT_EQ(AddComponent(*go, TypeNamed(name), nullptr, &error), nullptr);
            EXPECT_STREQ(error.c_str(), "Can't add component to object that is being destroyed.") << name;
        }
        EXPECT_EQ(ClassesOf(*go), (Names{"Transform", "Rigidbody"}));
    }

    // The refusal needs two properties together, hide flag 8 and persistence. The test sets both,
    // then takes persistence away and repeats the same request, so the second answer can only come
    // from that one change.
    TEST_F(ComponentRulesTest, GeneratedPrefabIsRefused)
    {
        GameObject* go = MakeInactive("Prefab");
        go->SetHideFlags(8);
        go->SetIsPersistent(true);
        core::string error;
        EXPECT_EQ(AddComponent(*go, TypeNamed("Light"), nullptr, &error), nullptr);
        EXPECT_STREQ(error.c_str(), "Can't add component 'Light' to Prefab because the game object is a generated prefab "
                                    "and can only be modified through an AssetPostprocessor.");
        // The error string is not cleared before the next request, which is why success is judged
        // by the returned pointer and not by the text.
        go->SetIsPersistent(false);
        // Hide flag 8 alone is no prefab.
        EXPECT_NE(AddComponent(*go, TypeNamed("Light"), nullptr, &error), nullptr);
    }

    // The string starts with a marker instead of being empty, so the check notices both a message
    // written to it and a silent clearing. A null type is thus no refusal with a reason, just a
    // null answer, in the checked and the unchecked function alike.
    TEST_F(ComponentRulesTest, NullTypeGivesNull)
    {
        GameObject* go = Make("Obj");
        core::string error("untouched");
        EXPECT_EQ(AddComponent(*go, nullptr, nullptr, &error), nullptr);
        EXPECT_STREQ(error.c_str(), "untouched");
        EXPECT_EQ(AddComponentUnchecked(*go, nullptr), nullptr);
    }

    // Leaves the error argument at its default. Both refusals have to get by without a string to
    // write to, and the accepted request must still bring its MeshRenderer along.
    TEST_F(ComponentRulesTest, RequestsWithoutErrorTextStillFollowTheRules)
    {
        GameObject* go = Make("Obj");
        EXPECT_EQ(AddComponent(*go, TypeNamed("Collider")), nullptr);
        EXPECT_EQ(AddComponentByName(*go, "Nope"), nullptr);
        EXPECT_NE(AddComponent(*go, TypeNamed("TextMesh")), nullptr);
        EXPECT_EQ(ClassesOf(*go), (Names{"Transform", "MeshRenderer", "TextMesh"}));
    }

    TEST_F(ComponentRulesTest, RequiredTransformIsAddedToAnObjectWithout)
    {
        // The nullptr ends the list of names, so nothing is requested and the object starts with
        // no component, not even a transform. Objects from Make already have one and could not
        // show that Light brings its own.
        GameObject* go = Track(CreateGameObjectWithComponents("Bare", nullptr));
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->GetComponentCount(), 0);
        EXPECT_NE(AddComponent(*go, TypeNamed("Light")), nullptr);
        EXPECT_EQ(ClassesOf(*go), (Names{"Transform", "Light"}));
    }

    // The object sits between a parent and a child, so the replacement has to carry over links in
    // both directions. Each link is then checked from both ends: the parent's child list, the new
    // transform's parent, its child count and the child's parent.
    TEST_F(ComponentRulesTest, RectTransformReplacesTheTransformKeepingParentAndChildren)
    {
        GameObject* parent = Make("Parent");
        GameObject* go = Make("Obj", parent);
        GameObject* child = Make("Child", go);
        // Attached before the replacement to show where the new transform goes. It takes over
        // index 0; an implementation that removed the old one and appended the new one would give
        // Light, RectTransform.
        Attach(*go, "Light");
        // Kept as an ID and read before the request, because the old transform is destroyed by it
        // and a later query would answer the new one.
        const InstanceID oldTransform = T(go).GetInstanceID();

        core::string error;
        Morva::Component* rect = AddComponent(*go, TypeNamed("RectTransform"), nullptr, &error);
        ASSERT_NE(rect, nullptr) << error.c_str();
        EXPECT_TRUE(error.empty());
        EXPECT_EQ(ClassesOf(*go), (Names{"RectTransform", "Light"}));
        EXPECT_EQ(go->QueryTransform(), rect);
        EXPECT_FALSE(Alive(oldTransform));
        EXPECT_EQ(T(go).GetParent(), &T(parent));
        ASSERT_EQ(T(parent).GetChildrenCount(), 1);
        EXPECT_EQ(&T(parent).GetChild(0), rect);
        ASSERT_EQ(T(go).GetChildrenCount(), 1);
        EXPECT_EQ(T(child).GetParent(), rect);
        const UI::RectTransform& r = *static_cast<UI::RectTransform*>(rect);
        EXPECT_EQ(r.GetSizeDelta().x, 100.0f);
        EXPECT_EQ(r.GetAnchorMin().x, 0.5f);
        EXPECT_EQ(r.GetPivot().y, 0.5f);

        // A second one is a duplicate of a transform-derived class.
        EXPECT_EQ(AddComponent(*go, TypeNamed("RectTransform"), nullptr, &error), nullptr);
        EXPECT_STREQ(error.c_str(),
                     "Can't add component 'RectTransform' to Obj because such a component is already added to the game object!");
    }

    TEST_F(ComponentRulesTest, CreationFailuresAreReportedAndEarlierComponentsStay)
    {
        SetComponentStandInMaker(nullptr);
        GameObject* go = Make("Obj");
        core::string error;
        EXPECT_EQ(AddComponent(*go, TypeNamed("BoxCollider"), nullptr, &error), nullptr);
        EXPECT_STREQ(error.c_str(), "Failure to create component of type 'BoxCollider' (0x00000041)");

        // RectTransform can be made, Canvas cannot: the first stays.
        error.clear();
        // The rules accept this request, so its steps are carried out one after the other and
        // nothing is rolled back when a later one fails. The object therefore keeps a
        // RectTransform although the answer is null.
        EXPECT_EQ(AddComponent(*go, TypeNamed("Canvas"), nullptr, &error), nullptr);
        EXPECT_STREQ(error.c_str(), "Failure to create component of type 'Canvas' (0x000000DF)");
        EXPECT_EQ(ClassesOf(*go), (Names{"RectTransform"}));

        // Every failed creation of a plan is appended.
        error.clear();
        // The plan is MeshRenderer, then TextMesh, and it goes on after the first failure. Both
        // texts end up in the string without a separator, which is why the string is cleared
        // before each request of this test.
        EXPECT_EQ(AddComponent(*go, TypeNamed("TextMesh"), nullptr, &error), nullptr);
        EXPECT_STREQ(error.c_str(), "Failure to create component of type 'MeshRenderer' (0x00000017)"
                                    "Failure to create component of type 'TextMesh' (0x00000066)");
    }

    TEST_F(ComponentRulesTest, NewComponentIsAnnouncedThenWokenFromCode)
    {
        GameObject* go = Make("Obj");
        // The event list is static and shared by all watchers, so it is cleared before each step
        // to leave just that step's events in it.
        std::vector<AddWatcher::Event>& events = AddWatcher::Events();
        events.clear();
        Morva::Component* watcher = AddComponent(*go, ::TypeOf<AddWatcher>());
        ASSERT_NE(watcher, nullptr);
        const InstanceID w = watcher->GetInstanceID();
        // Attached to an active object (8), told of itself, then woken as created from code.
        EXPECT_EQ(events, (std::vector<AddWatcher::Event>{{w, 'a', 8}, {w, 'm', w}, {w, 'a', 4}}));

        events.clear();
        Morva::Component* light = AddComponent(*go, TypeNamed("Light"));
        ASSERT_NE(light, nullptr);
        // An existing watcher hears of the new component once, by instance ID, and is not woken
        // again itself.
        EXPECT_EQ(events, (std::vector<AddWatcher::Event>{{w, 'm', light->GetInstanceID()}}));

        // Each created component of a plan is announced, required ones first.
        events.clear();
        Morva::Component* textMesh = AddComponent(*go, TypeNamed("TextMesh"));
        ASSERT_NE(textMesh, nullptr);
        ASSERT_EQ(events.size(), 2u);
        // By now the list is Transform, AddWatcher, Light, MeshRenderer, TextMesh, so index 3 is
        // the required MeshRenderer. It must be announced before the class that asked for it.
        EXPECT_EQ(events[0].value, go->GetComponentPtrAtIndex(3)->GetInstanceID());
        EXPECT_EQ(events[1].value, textMesh->GetInstanceID());

        // Unchecked adding sends nothing.
        events.clear();
        EXPECT_NE(AddComponentUnchecked(*go, TypeNamed("AudioSource")), nullptr);
        EXPECT_TRUE(events.empty());
    }

    // [SECTION] Several names, new game objects
    TEST_F(ComponentRulesTest, AddComponentsByNameLogsEachFailureAndGoesOn)
    {
        GameObject* go = Make("Obj");
        // The names are variadic and the closing nullptr is what ends them. The two bad names
        // stand in front of good ones on purpose: Light and AudioSource are only added if a
        // failure does not stop the walk.
        AddComponentsByName(*go, "Nope", "Light", "Collider", "AudioSource", nullptr);
        EXPECT_EQ(ClassesOf(*go), (Names{"Transform", "Light", "AudioSource"}));
        EXPECT_EQ(Errors(), (Names{"Can't add component because class 'Nope' doesn't exist!",
                                   "Cannot add component of type 'Collider' because it is abstract. Add component of type "
                                   "that is derived from 'Collider' instead."}));
        // An empty list is valid input and leaves the three components as they are.
        AddComponentsByName(*go, nullptr);
        EXPECT_EQ(go->GetComponentCount(), 3);
    }

    TEST_F(ComponentRulesTest, CreateGameObjectWithComponents)
    {
        // Naming the Transform first is no duplicate here, because the object starts bare. Light
        // then finds its requirement already met, so the list holds one transform.
        GameObject* go = Track(CreateGameObjectWithComponents("Made", "Transform", "MorvaEngine.Light", nullptr));
        ASSERT_NE(go, nullptr);
        EXPECT_STREQ(go->GetName(), "Made");
        EXPECT_TRUE(go->IsActiveInHierarchy());
        EXPECT_EQ(go->GetHideFlags(), 0);
        EXPECT_EQ(ClassesOf(*go), (Names{"Transform", "Light"}));
        EXPECT_TRUE(Alive(go->GetInstanceID()));
    }

    TEST_F(ComponentRulesTest, CreateGameObjectWithHideFlags)
    {
        // The flags 1 | 4 give 5, and the loop below expects 5 on each component. That includes
        // the Transform, which was not named but came in as a requirement of Light.
        GameObject* hidden = Track(CreateGameObjectWithHideFlags("Hidden", false, 1 | 4, "Light", nullptr));
        ASSERT_NE(hidden, nullptr);
        EXPECT_FALSE(hidden->IsSelfActive());
        EXPECT_EQ(hidden->GetHideFlags(), 5);
        EXPECT_EQ(ClassesOf(*hidden), (Names{"Transform", "Light"}));
        for (int i = 0; i < hidden->GetComponentCount(); ++i)
            EXPECT_EQ(hidden->GetComponentPtrAtIndex(i)->GetHideFlags(), 5);

        // A name that fails is logged and does not cost the caller the object, which is still
        // created, active and returned.
        GameObject* shown = Track(CreateGameObjectWithHideFlags("Shown", true, 2, "Transform", "Nope", nullptr));
        EXPECT_TRUE(shown->IsActiveInHierarchy());
        EXPECT_EQ(Errors(), (Names{"Can't add component because class 'Nope' doesn't exist!"}));
    }

    // A second Rigidbody and a Rigidbody2D next to it are both accepted, although the checked
    // function refuses them. What remains are the limits of creation itself: GameObject is no
    // component and Collider is abstract, so both answer null.
    TEST_F(ComponentRulesTest, UncheckedAddingIgnoresEveryRule)
    {
        GameObject* go = Make("Obj");
        EXPECT_NE(AddComponentUnchecked(*go, TypeNamed("Rigidbody")), nullptr);
        EXPECT_NE(AddComponentUnchecked(*go, TypeNamed("Rigidbody")), nullptr);
        EXPECT_NE(AddComponentUnchecked(*go, TypeNamed("Rigidbody2D")), nullptr);
        EXPECT_EQ(ClassesOf(*go), (Names{"Transform", "Rigidbody", "Rigidbody", "Rigidbody2D"}));
        EXPECT_EQ(AddComponentUnchecked(*go, TypeNamed("GameObject")), nullptr);
        EXPECT_EQ(AddComponentUnchecked(*go, TypeNamed("Collider")), nullptr);
    }

    TEST_F(ComponentRulesTest, ExpandedTables)
    {
        // Requirements are inherited by derived classes, abstract ones included.
        EXPECT_TRUE(IsComponentRequiredBy(*TypeNamed("HingeJoint2D"), *TypeNamed("Rigidbody2D")));
        EXPECT_TRUE(IsComponentRequiredBy(*TypeNamed("AnchoredJoint2D"), *TypeNamed("Transform")));
        EXPECT_TRUE(IsComponentRequiredBy(*TypeNamed("MeshCollider"), *TypeNamed("Transform")));
        EXPECT_TRUE(IsComponentRequiredBy(*TypeNamed("FlareLayer"), *TypeNamed("Camera")));
        EXPECT_FALSE(IsComponentRequiredBy(*TypeNamed("Camera"), *TypeNamed("FlareLayer")));
        // The filter accepts either a source or a listener. Such a choice is no plain requirement,
        // so the table does not list it, and the request is refused with a text naming both
        // instead of adding one of them.
        EXPECT_FALSE(IsComponentRequiredBy(*TypeNamed("AudioEchoFilter"), *TypeNamed("AudioSource")));

        // HingeJoint2D is listed under Transform and inherits Joint2D's and AnchoredJoint2D's
        // pairs as well: each class once, in table order.
        int count = 0;
        // The function answers a pointer to the records and writes their number to count. The
        // count is asserted first because the two lines below index the array.
        const TypeRecord* const* required = GetRequiredComponents(*TypeNamed("HingeJoint2D"), count);
        ASSERT_EQ(count, 2);
        EXPECT_EQ(required[0], TypeNamed("Transform"));
        EXPECT_EQ(required[1], TypeNamed("Rigidbody2D"));
        // The variable still holds 2 from the previous call, so the next check shows that a class
        // without requirements resets it to 0 as well as answering null.
        EXPECT_EQ(GetRequiredComponents(*TypeNamed("Transform"), count), nullptr);
        EXPECT_EQ(count, 0);

        for (const char* name : {"BoxCollider", "ManagedBehaviour", "AudioSource", "CapsuleCollider2D", "Skybox"})
            EXPECT_TRUE(IsComponentAllowedMultipleTimes(*TypeNamed(name))) << name;
        // Permission is a matter of the class asked about: BoxCollider may repeat, while its
        // abstract base Collider answers false.
        for (const char* name : {"Collider", "Rigidbody", "AudioListener", "Transform", "Joint2D"})
            EXPECT_FALSE(IsComponentAllowedMultipleTimes(*TypeNamed(name))) << name;
    }

    // [SECTION] Scripts
    class ScriptComponentRulesTest : public ObjectRulesFixture
    {
    protected:
        FakeScripting scripting;
        // Script components all share this one native type. The class handle passed as the third
        // argument of AddComponent is what tells one script class from another.
        const TypeRecord* behaviour = TypeNamed("ManagedBehaviour");
    };

    struct ScriptStateCase
    {
        int state;
        bool editorScript;
        const char* error;
    };

    // Walks one script through each refused state. The editor flag matters for state -5 alone: it
    // picks the editor text when set and the interface text when not, while -3 gives the same text
    // either way. State 7 has no text of its own and gets the same one as -2.
    TEST_F(ScriptComponentRulesTest, ScriptsThatAreNotReadyAreRefused)
    {
        const ScriptStateCase cases[] = {
            {-3, false, "Can't add script behaviour Mover. The scripts file name does not match the name of the class "
                        "defined in the script!"},
            {-3, true, "Can't add script behaviour Mover. The scripts file name does not match the name of the class "
                       "defined in the script!"},
            {-5, true, "Can't add script behaviour Mover because it is an editor script. To attach a script it needs to "
                       "be outside the 'Editor' folder."},
            {-5, false, "Can't add script behaviour Mover. The script can't be an interface!"},
            {-4, false, "Can't add script behaviour Mover. The script class can't be abstract!"},
            {-1, false, "Script Mover has not finished compilation yet. Please wait until compilation of the script has "
                        "finished and try again."},
            {-6, false, "Can't add script behaviour Mover. Generic ManagedBehaviours are not supported!"},
            {-2, false, "Can't add script behaviour Mover. The script needs to derive from ManagedBehaviour!"},
            {7, false, "Can't add script behaviour Mover. The script needs to derive from ManagedBehaviour!"},
        };
        GameObject* go = Make("Obj");
        FakeClass* mover = scripting.AddClass("Game", "Mover");
        // AddComponent receives only the class handle, so it has to find this script through the
        // scripting world. Changing the script's fields between requests is therefore enough to
        // change the answer.
        Object* script = scripting.AddScript(mover, "Mover");
        for (const ScriptStateCase& c : cases)
        {
            scripting.ScriptOf(script)->state = c.state;
            scripting.ScriptOf(script)->editorScript = c.editorScript;
            core::string error;
            EXPECT_EQ(AddComponent(*go, behaviour, mover->Handle(), &error), nullptr);
            EXPECT_STREQ(error.c_str(), c.error) << c.state;
        }
        EXPECT_EQ(ClassesOf(*go), (Names{"Transform"}));

        // The same class on the same object is accepted once its state is ready and the editor
        // flag is off, which shows that the refusals above came from those two fields and nothing
        // else.
        scripting.ScriptOf(script)->state = kScriptStateReady;
        scripting.ScriptOf(script)->editorScript = false;
        core::string error;
        Morva::Component* added = AddComponent(*go, behaviour, mover->Handle(), &error);
        ASSERT_NE(added, nullptr) << error.c_str();
        EXPECT_EQ(scripting.behaviourClass[added->GetInstanceID()], mover);
        EXPECT_EQ(scripting.behaviourScript[added->GetInstanceID()], script);
    }

    TEST_F(ScriptComponentRulesTest, SingleInstanceScripts)
    {
        GameObject* go = Make("Obj");
        FakeClass* once = scripting.AddClass("Game", "Once");
        // Names the class that forbids a second instance. Here it is the class itself; Walker and
        // Flyer leave it unset and are restricted through their base Controller.
        once->disallowingMultiple = once;
        scripting.AddScript(once, "Once");
        FakeClass* controller = scripting.AddClass("Game", "Controller");
        controller->disallowingMultiple = controller;
        FakeClass* walker = scripting.AddClass("Game", "Walker", controller);
        FakeClass* flyer = scripting.AddClass("Game", "Flyer", controller);
        scripting.AddScript(walker, "Walker");
        scripting.AddScript(flyer, "Flyer");

        ASSERT_NE(AddComponent(*go, behaviour, once->Handle()), nullptr);
        core::string error;
        EXPECT_EQ(AddComponent(*go, behaviour, once->Handle(), &error), nullptr);
        EXPECT_STREQ(error.c_str(), "Can't add 'Once' to Obj because a 'Once' is already added to the game object!");

        ASSERT_NE(AddComponent(*go, behaviour, walker->Handle()), nullptr);
        // The string still holds the refusal of the second Once, yet the check expects the new
        // text alone, so a refusal replaces what was there. The longer wording appears because the
        // present class, Walker, differs from the requested one and the rule comes from their
        // shared base.
        EXPECT_EQ(AddComponent(*go, behaviour, flyer->Handle(), &error), nullptr);
        EXPECT_STREQ(error.c_str(), "Can't add 'Flyer' to Obj because a 'Walker' is already added to the game object!\nA "
                                    "GameObject can only contain one 'Controller' component.");
        EXPECT_EQ(go->GetComponentCount(), 3);

        // Unrestricted scripts may be added several times.
        FakeClass* free = scripting.AddClass("Game", "Free");
        scripting.AddScript(free, "Free");
        EXPECT_NE(AddComponent(*go, behaviour, free->Handle()), nullptr);
        EXPECT_NE(AddComponent(*go, behaviour, free->Handle()), nullptr);
        EXPECT_EQ(go->GetComponentCount(), 5);
    }

    TEST_F(ScriptComponentRulesTest, ScriptRequirementsAreAddedFirst)
    {
        GameObject* go = Make("Obj");
        FakeClass* engineRigidbody = scripting.AddClass("MorvaEngine", "Rigidbody");
        FakeClass* engine = scripting.AddClass("Game", "Engine");
        scripting.AddScript(engine, "Engine");
        FakeClass* unregistered = scripting.AddClass("Game", "Unregistered");
        FakeClass* driver = scripting.AddClass("Game", "Driver");
        // Four kinds of entry at once: an engine class that leads to the native Rigidbody, a null,
        // a script class, and a class for which no script was added. The null and the last one are
        // passed over without an error, so the request still succeeds.
        driver->requiredClasses = {engineRigidbody, nullptr, engine, unregistered};
        scripting.AddScript(driver, "Driver");

        core::string error;
        Morva::Component* added = AddComponent(*go, behaviour, driver->Handle(), &error);
        ASSERT_NE(added, nullptr) << error.c_str();
        EXPECT_EQ(ClassesOf(*go), (Names{"Transform", "Rigidbody", "ManagedBehaviour", "ManagedBehaviour"}));
        // Both scripts show up as ManagedBehaviour in the class list, so their order can only be
        // checked through the classes recorded by instance ID.
        EXPECT_EQ(scripting.behaviourClass[go->GetComponentPtrAtIndex(2)->GetInstanceID()], engine);
        EXPECT_EQ(scripting.behaviourClass[added->GetInstanceID()], driver);
        EXPECT_EQ(added, go->GetComponentPtrAtIndex(3));
    }

    // A requirement is met by a derived class too: User asks for Base and finds Derived. The
    // mapping from the native Rigidbody to its script class is set up so that the attached
    // component can be matched with the required class. Of the four components only the last is
    // new.
    TEST_F(ScriptComponentRulesTest, ScriptRequirementsAlreadyMetAddNothing)
    {
        GameObject* go = Make("Obj");
        FakeClass* rigidbodyClass = scripting.AddClass("MorvaEngine", "Rigidbody");
        scripting.MapNative(TypeNamed("Rigidbody"), rigidbodyClass);
        FakeClass* base = scripting.AddClass("Game", "Base");
        FakeClass* derived = scripting.AddClass("Game", "Derived", base);
        scripting.AddScript(base, "Base");
        scripting.AddScript(derived, "Derived");
        FakeClass* user = scripting.AddClass("Game", "User");
        user->requiredClasses = {rigidbodyClass, base};
        scripting.AddScript(user, "User");

        Attach(*go, "Rigidbody");
        ASSERT_NE(AddComponent(*go, behaviour, derived->Handle()), nullptr);
        core::string error;
        ASSERT_NE(AddComponent(*go, behaviour, user->Handle(), &error), nullptr) << error.c_str();
        EXPECT_EQ(ClassesOf(*go), (Names{"Transform", "Rigidbody", "ManagedBehaviour", "ManagedBehaviour"}));
    }

    // Neither class is on the object yet; the clash is between two entries of the same plan, and
    // the text leaves out the word "existing" for that reason. The final list shows that the whole
    // plan is judged before anything is created, as MeshFilter would otherwise have stayed.
    TEST_F(ScriptComponentRulesTest, ScriptRequirementConflictingWithAPendingOneRefusesEverything)
    {
        GameObject* go = Make("Obj");
        FakeClass* meshFilter = scripting.AddClass("MorvaEngine", "MeshFilter");
        FakeClass* textMesh = scripting.AddClass("MorvaEngine", "TextMesh");
        FakeClass* mixed = scripting.AddClass("Game", "Mixed");
        mixed->requiredClasses = {meshFilter, textMesh};
        scripting.AddScript(mixed, "Mixed");

        core::string error;
        EXPECT_EQ(AddComponent(*go, behaviour, mixed->Handle(), &error), nullptr);
        EXPECT_STREQ(error.c_str(),
                     "Can't add component 'TextMesh' to Obj because it conflicts with the 'MeshFilter' derived component!");
        EXPECT_EQ(ClassesOf(*go), (Names{"Transform"}));
    }

    // No native class has this name, so the lookup goes on to the script classes. It finds Mover
    // without its namespace, and the result is a ManagedBehaviour bound to that class.
    TEST_F(ScriptComponentRulesTest, ScriptClassByName)
    {
        GameObject* go = Make("Obj");
        FakeClass* mover = scripting.AddClass("Game", "Mover");
        scripting.AddScript(mover, "Mover");
        Morva::Component* added = AddComponentByName(*go, "Mover");
        ASSERT_NE(added, nullptr);
        EXPECT_STREQ(added->GetClassName(), "ManagedBehaviour");
        EXPECT_EQ(scripting.behaviourClass[added->GetInstanceID()], mover);
    }

    TEST_F(ScriptComponentRulesTest, BehaviourDestroyedByItsOwnInitialisationGivesNull)
    {
        GameObject* go = Make("Obj");
        FakeClass* quitter = scripting.AddClass("Game", "Quitter");
        scripting.AddScript(quitter, "Quitter");
        InstanceID made = kInstanceIDNone;
        // Runs while AddComponent is still at work and destroys the component it is handed. The ID
        // is saved first because the object may not be used after its destruction, and a set ID
        // later proves that the callback ran at all.
        scripting.onSetScript = [&](Object& b) {
            made = b.GetInstanceID();
            DestroyObjectImmediate(&b);
        };
        EXPECT_EQ(AddComponent(*go, behaviour, quitter->Handle()), nullptr);
        EXPECT_NE(made, kInstanceIDNone);
        EXPECT_FALSE(Alive(made));
        EXPECT_EQ(ClassesOf(*go), (Names{"Transform"}));
        EXPECT_TRUE(Errors().empty());
    }
}

}  // namespace component_rules_tests
