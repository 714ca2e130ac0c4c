// The internal calls of MorvaEngine.GameObject and MorvaEngine.Component, called as managed
// code calls them, over real game objects and scripts.
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/TagManager.h"
#include "Runtime/Objects/ScriptBindings/ComponentBindings.h"
#include "Runtime/Objects/ScriptBindings/GameObjectBindings.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"

namespace game_object_bindings_tests
{

using namespace scripting_test;
using quorax_test::RaisedMessage;
using serializetest::LogCapture;

namespace
{
    namespace GO = GameObjectBindings;
    namespace CO = ComponentBindings;

    // Gives each test its own tag manager with the default tags, and a host object "Cube" that has
    // just a Transform. Component counts in the tests therefore start at 1.
    class GameObjectBindingsTest : public ScriptComponentTest
    {
    protected:
        void SetUp() override
        {
            ScriptComponentTest::SetUp();
            m_Tags = CreateTestObject<TagManager>();
            m_Tags->RegisterDefaults();
            // The occupant is read before the slot is overwritten, so that TearDown can put it
            // back.
            m_PreviousTags = GetGameManagerIfExists(kTagManagerSlot);
            SetGameManager(kTagManagerSlot, m_Tags);
            m_Host = CreateGameObjectWithHideFlags("Cube", true, 0, "Transform", nullptr);
            m_GameObjects.push_back(m_Host->GetInstanceID());
        }
        void TearDown() override
        {
            // The base teardown runs while the test's tag manager is still in its slot. The slot
            // then gets its earlier occupant back before the manager is deleted, so it never
            // points at a deleted object.
            ScriptComponentTest::TearDown();
            SetGameManager(kTagManagerSlot, m_PreviousTags);
            DeleteObjectInternal(m_Tags);
        }
        // Gives the existing wrapper if there is one, so comparing two results compares object
        // identity.
        ScriptingObjectPtr Wrap(Object* object) { return GetOrCreateManagedWrapper(object); }
        ScriptingObjectPtr Host() { return Wrap(m_Host); }
        static ScriptingStringPtr Str(const char* text) { return ScriptingStringNew(text); }
        template<class T>
        static ScriptingObjectPtr TypeObject() { return ScriptingClassGetTypeObject(Script<T>()); }

        TagManager* m_Tags = nullptr;
        GameManager* m_PreviousTags = nullptr;
        GameObject* m_Host = nullptr;
    };

    TEST_F(GameObjectBindingsTest, CreatingBindsTheCallersManagedObjectAndNamesIt)
    {
        ScriptingObjectPtr managed = ScriptingObjectNew(Script<MorvaEngine::GameObject>());
        // The binding returns nothing: it stores the new native object in the managed one it was
        // given. A null name gives the default name.
        GO::Internal_CreateGameObject(managed, nullptr);
        GameObject* made = static_cast<GameObject*>(GetCachedNativePointer(managed));
        ASSERT_NE(made, nullptr);
        // The binding made this object without the fixture's knowledge, so its ID is recorded here
        // for the teardown.
        m_GameObjects.push_back(made->GetInstanceID());
        EXPECT_STREQ(made->GetName(), "New Game Object");
        EXPECT_NE(made->QueryTransform(), nullptr);
        // The link also works from native to managed: wrapping finds the caller's object and makes
        // no second one.
        EXPECT_EQ(Wrap(made), managed);

        ScriptingObjectPtr named = ScriptingObjectNew(Script<MorvaEngine::GameObject>());
        GO::Internal_CreateGameObject(named, Str("Door"));
        GameObject* door = static_cast<GameObject*>(GetCachedNativePointer(named));
        ASSERT_NE(door, nullptr);
        m_GameObjects.push_back(door->GetInstanceID());
        EXPECT_STREQ(door->GetName(), "Door");
    }

    // Each refusal returns null and logs one message of its own instead of raising. The final
    // count of 1 shows that nothing was added beside the Transform.
    TEST_F(GameObjectBindingsTest, AddingRefusesManagedBehaviourItselfAndClassesWithoutEngineType)
    {
        LogCapture log;
        EXPECT_EQ(GO::Internal_AddComponentWithType(Host(), TypeObject<MorvaEngine::ManagedBehaviour>()), nullptr);
        EXPECT_EQ(log.Count("AddComponent with ManagedBehaviour is not allowed. Create a class that derives from ManagedBehaviour "
                            "and add it instead."),
                  1);
        EXPECT_EQ(GO::Internal_AddComponentWithType(Host(), TypeObject<Game::Echo>()), nullptr);
        EXPECT_EQ(log.Count("AddComponent asking for \"Echo\" which is not a Morva engine type."), 1);
        EXPECT_EQ(GO::Internal_AddComponentWithType(Host(), nullptr), nullptr);
        EXPECT_EQ(log.Count("AddComponent asking for invalid type"), 1);
        EXPECT_EQ(m_Host->GetComponentCount(), 1);
    }

    TEST_F(GameObjectBindingsTest, AddingAScriptMakesItsInstance)
    {
        ScriptingObjectPtr added = GO::Internal_AddComponentWithType(Host(), TypeObject<ScriptTest::Waiter>());
        ASSERT_NE(added, nullptr);
        // The result is an instance of the script class itself, and the query below must find that
        // same object.
        EXPECT_EQ(ScriptingObjectGetClass(added), Script<ScriptTest::Waiter>());
        EXPECT_EQ(GO::GetComponent(Host(), TypeObject<ScriptTest::Waiter>()), added);
    }

    TEST_F(GameObjectBindingsTest, QueryOptionsPerCall)
    {
        // GetComponent searches an inactive object's own components; InParent does not.
        ManagedBehaviour* script = AddScriptTo(*m_Host, Script<ScriptTest::Waiter>());
        // Deactivated after the script is added, so the queries below differ only in how they
        // treat an inactive object.
        m_Host->SetActive(false);
        EXPECT_EQ(GO::GetComponent(Host(), TypeObject<ScriptTest::Waiter>()), script->GetInstance());
        EXPECT_EQ(GO::GetComponentInParent(Host(), TypeObject<ScriptTest::Waiter>()), nullptr);
        // The children query starts at the object itself and finds the script there, although the
        // object is inactive.
        EXPECT_EQ(GO::GetComponentInChildren(Host(), TypeObject<ScriptTest::Waiter>(), 0), script->GetInstance());
        // The two entries are the Transform and the script. The array's class is that of the
        // requested Component type, not of the elements.
        ScriptingArrayPtr all = reinterpret_cast<ScriptingArrayPtr>(
            GO::GetComponentsInternal(Host(), TypeObject<MorvaEngine::Component>(), 1, 0, 1, 0, nullptr));
        EXPECT_EQ(ScriptingArrayLength(all), 2);
        EXPECT_EQ(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(all)),
                  ScriptingArrayClassOf(Script<MorvaEngine::Component>(), 1));
        // A null type raises here, whereas adding a component with a null type just logs.
        EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { GO::GetComponent(Host(), nullptr); }), "Type cannot be null.");
    }

    // The call gets the address of the slot after the result: given &slots[1], it writes slots[0].
    // That slot is first filled with a non-null marker, the array's own address, so reading null
    // afterwards proves that the call stored it.
    TEST_F(GameObjectBindingsTest, TheFastPathStoresNullBeforeRaising)
    {
        ScriptingObjectPtr slots[2] = {reinterpret_cast<ScriptingObjectPtr>(&slots), nullptr};
        EXPECT_EQ(GO::GetComponentFastPath(Host(), TypeObject<MorvaEngine::Transform>(), &slots[1]), Wrap(m_Host->QueryTransform()));
        EXPECT_EQ(slots[0], Wrap(m_Host->QueryTransform()));

        // Both wrappers are fetched while the native objects exist, since m_Host must not be used
        // after the destruction below.
        ScriptingObjectPtr host = Host();
        ScriptingObjectPtr transform = Wrap(m_Host->QueryTransform());
        DestroyObjectImmediate(m_Host);
        slots[0] = reinterpret_cast<ScriptingObjectPtr>(&slots);
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { GO::GetComponentFastPath(host, TypeObject<MorvaEngine::Transform>(), &slots[1]); }),
                  "");
        EXPECT_EQ(slots[0], nullptr);
        // The first call left null here, so the marker is put back to test the component version
        // on its own.
        slots[0] = reinterpret_cast<ScriptingObjectPtr>(&slots);
        // The Transform was destroyed along with its game object, so its wrapper has no native
        // object either.
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { CO::GetComponentFastPath(transform, TypeObject<MorvaEngine::Transform>(), &slots[1]); }),
                  "");
        EXPECT_EQ(slots[0], nullptr);
    }

    // Setting a null or unknown tag logs and returns. Comparing with one raises: a null reference
    // exception for null, a MorvaException for an unknown name, with the same texts that the
    // setter logs.
    TEST_F(GameObjectBindingsTest, TagsAreSetLenientlyAndComparedStrictly)
    {
        LogCapture log;
        GO::set_tag(Host(), nullptr);
        EXPECT_EQ(log.Count("Tag: tag name is null."), 1);
        GO::set_tag(Host(), Str("Boss"));
        EXPECT_EQ(log.Count("Tag: Boss is not defined."), 1);
        // "Player" is among the default tags that SetUp registered; "Boss" is not.
        GO::set_tag(Host(), Str("Player"));
        EXPECT_EQ(quorax_test::Utf8(reinterpret_cast<QuoraxString*>(GO::get_tag(Host()))), "Player");

        // The comparisons go through the Transform, which answers with the tag of its game object.
        ScriptingObjectPtr transform = GO::get_transform(Host());
        EXPECT_TRUE(CO::CompareTag(transform, Str("Player")));
        EXPECT_FALSE(CO::CompareTag(transform, Str("Untagged")));
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { CO::CompareTag(transform, nullptr); }), "Tag: tag name is null.");
        EXPECT_EQ(RaisedMessage<MorvaEngine::MorvaException>([&] { CO::CompareTag(transform, Str("Boss")); }), "Tag: Boss is not defined.");
        EXPECT_EQ(GO::FindGameObjectWithTag(Str("Player")), Host());

        // The native setter takes a number and so bypasses the name lookup of the binding; the
        // getter then has no name to return and raises.
        m_Host->SetTag(42);  // a value without a name
        EXPECT_EQ(RaisedMessage<MorvaEngine::MorvaException>([&] { GO::get_tag(Host()); }), "GameObject has undefined tag!");
    }

    TEST_F(GameObjectBindingsTest, LayersOutsideTheRangeAreRefused)
    {
        // A valid layer is set first, so the last check can tell a refused value from one that was
        // clamped or stored.
        GO::set_layer(Host(), 4);
        LogCapture log;
        // The nearest values outside 0 to 31 on either side; each logs once, which gives the count
        // of 2.
        for (int32_t layer : {32, -1})
            GO::set_layer(Host(), layer);
        EXPECT_EQ(log.Count("A game object can only be in one layer. The layer needs to be in the range [0...31]"), 2);
        EXPECT_EQ(GO::get_layer(Host()), 4);
    }

    TEST_F(GameObjectBindingsTest, ActivityAndFind)
    {
        GameObject* child = CreateGameObjectWithHideFlags("Child", true, 0, "Transform", nullptr);
        m_GameObjects.push_back(child->GetInstanceID());
        child->QueryTransform()->SetParent(m_Host->QueryTransform());
        // Find takes a path of names from parent to child, separated by a slash.
        EXPECT_EQ(GO::Find(Str("Cube/Child")), Wrap(child));
        GO::SetActive(Host(), 0);
        EXPECT_FALSE(GO::get_activeSelf(Host()));
        // Deactivating the parent leaves the child's own flag set; just its state in the hierarchy
        // changes.
        EXPECT_TRUE(GO::get_activeSelf(Wrap(child)));
        EXPECT_FALSE(GO::get_activeInHierarchy(Wrap(child)));
        // A value of 2 activates as well: the flag arrives as a number, and it need not be 1 to
        // count as true.
        GO::SetActive(Host(), 2);
        EXPECT_TRUE(GO::get_activeInHierarchy(Wrap(child)));
    }

    // A component without a game object gives three different results: get_transform raises a
    // MorvaException with a text, get_gameObject returns null, and the message and query calls
    // raise a null reference exception with an empty message.
    TEST_F(GameObjectBindingsTest, AComponentWithoutGameObject)
    {
        ScriptingObjectPtr transform = Wrap(m_Host->QueryTransform());
        EXPECT_EQ(CO::get_gameObject(transform), Host());
        EXPECT_EQ(CO::get_transform(transform), transform);
        // Created directly, so no game object owns it. The fixture does not know it either, which
        // is why the test destroys it at the end.
        Morva::Component* detached = static_cast<Morva::Component*>(
            Object::CreateInstanceOfType(::TypeOf<Transform>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        ScriptingObjectPtr loose = Wrap(detached);
        ASSERT_NE(loose, nullptr);
        EXPECT_EQ(RaisedMessage<MorvaEngine::MorvaException>([&] { CO::get_transform(loose); }),
                  "The component is not attached to any game object!");
        EXPECT_EQ(CO::get_gameObject(loose), nullptr);
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { CO::SendMessage(loose, Str("Plain"), nullptr, 0); }), "");
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { CO::GetComponent(loose, Str("Transform")); }), "");
        DestroyObjectImmediate(detached);
    }

    TEST_F(GameObjectBindingsTest, ComponentQueriesAndMessagesReachTheGameObject)
    {
        ManagedBehaviour* script = AddScriptTo(*m_Host, Script<ScriptTest::Waiter>());
        ScriptingObjectPtr transform = Wrap(m_Host->QueryTransform());
        EXPECT_EQ(CO::GetComponent(transform, Str("Transform")), transform);
        // A script is found by its name with the namespace, an engine component by its plain name.
        EXPECT_EQ(CO::GetComponent(transform, Str("ScriptTest.Waiter")), script->GetInstance());
        // The binding fills a list that the caller made; its count of 2 stands for the Transform
        // and the script.
        auto list = quorax::New<System::Collections::Generic::List<quorax::Ref<MorvaEngine::Component>>>();
        CO::GetComponentsForListInternal(transform, TypeObject<MorvaEngine::Component>(), reinterpret_cast<ScriptingObjectPtr>(list.Get()));
        EXPECT_EQ(list->get_Count(), 2);

        // The trace is shared, so entries from earlier work are dropped before the messages are
        // counted.
        ScriptTest::Trace().clear();
        CO::SendMessage(transform, Str("Plain"), nullptr, 0);
        CO::SendMessageUpwards(transform, Str("Plain"), nullptr, 0);
        CO::BroadcastMessage(transform, Str("Plain"), nullptr, 1);
        GO::SendMessage(Host(), Str("Plain"), nullptr, 0);
        // One entry for each of the four calls. The host has neither parent nor children, so the
        // upward and the broadcast variants also reach the script exactly once.
        EXPECT_EQ(ScriptTest::Trace(), (std::vector<std::string>(4, "0:Plain")));
    }
}

}  // namespace game_object_bindings_tests
