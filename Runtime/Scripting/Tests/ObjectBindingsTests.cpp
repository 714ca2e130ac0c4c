// The internal calls of MorvaEngine.Object, called as managed code calls them.
#include <thread>

#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/ScriptBindings/ObjectBindings.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"

namespace object_bindings_tests
{

using namespace scripting_test;
using quorax_test::RaisedMessage;
using quorax_test::Utf8;

namespace
{
    namespace OB = ObjectBindings;

    class ObjectBindingsTest : public ScriptComponentTest
    {
    protected:
        // Makes a game object with only a Transform and records its ID in the fixture's list. An
        // inactive one can be asked for, which the search test needs.
        GameObject* Make(const char* name, bool active = true)
        {
            GameObject* gameObject = CreateGameObjectWithHideFlags(name, active, 0, "Transform", nullptr);
            m_GameObjects.push_back(gameObject->GetInstanceID());
            return gameObject;
        }
        static ScriptingObjectPtr Wrap(Object* object) { return GetOrCreateManagedWrapper(object); }
        static std::string Text(ScriptingStringPtr text) { return Utf8(reinterpret_cast<QuoraxString*>(text)); }
    };

    TEST_F(ObjectBindingsTest, TextFormsNameTheClassAndNullForDestroyed)
    {
        GameObject* cube = Make("Cube");
        ScriptingObjectPtr wrapper = Wrap(cube);
        // The form is the object's name, then its class with the namespace in brackets.
        EXPECT_EQ(Text(OB::ToString(wrapper)), "Cube (MorvaEngine.GameObject)");
        ManagedBehaviour* script = AddScriptTo(*cube, Script<ScriptTest::Waiter>());
        // A script has no name of its own: it shows its game object's name with the script's
        // class.
        EXPECT_EQ(Text(OB::ToString(script->GetInstance())), "Cube (ScriptTest.Waiter)");
        DestroyObjectImmediate(cube);
        // The wrapper is still a real managed object, but its native side is gone. It prints the
        // same text as a null reference.
        EXPECT_EQ(Text(OB::ToString(wrapper)), "null");
        EXPECT_EQ(Text(OB::ToString(nullptr)), "null");
    }

    TEST_F(ObjectBindingsTest, NamesAndHideFlags)
    {
        GameObject* cube = Make("Cube");
        ScriptingObjectPtr wrapper = Wrap(cube);
        OB::set_name(wrapper, ScriptingStringNew("Box"));
        EXPECT_EQ(Text(OB::get_name(wrapper)), "Box");
        // A null name is stored as an empty one and raises nothing.
        OB::set_name(wrapper, nullptr);
        EXPECT_EQ(Text(OB::get_name(wrapper)), "");
        OB::set_hideFlags(wrapper, 0x7F);
        EXPECT_EQ(OB::get_hideFlags(wrapper), 0x7F);
        // 0x7F is 127, the widest value that is kept. 0x1FF is 511, with two bits more, and what
        // is read back must not go above 127.
        OB::set_hideFlags(wrapper, 0x1FF);
        EXPECT_LE(OB::get_hideFlags(wrapper), 127);
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([] { OB::get_name(nullptr); }), "");
    }

    TEST_F(ObjectBindingsTest, TheInstanceIDOffsetIsTheSameForEveryClass)
    {
        GameObject* cube = Make("Cube");
        EXPECT_EQ(OB::GetOffsetOfInstanceIDInCPlusPlusObject(), 8);
        // Reads the raw memory 8 bytes into the object and compares it with the real ID, for two
        // unrelated classes. The casts give the list one element type and make the offset count
        // from the Object part.
        for (Object* object : {static_cast<Object*>(cube), static_cast<Object*>(cube->QueryTransform())})
            EXPECT_EQ(*reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(object) + OB::GetOffsetOfInstanceIDInCPlusPlusObject()),
                      object->GetInstanceID());
    }

    TEST_F(ObjectBindingsTest, TheMainThreadGuardRaisesOnWorkers)
    {
        // On the main thread the guard simply returns.
        OB::EnsureRunningOnMainThread();
        std::string message;
        std::thread worker([&] {
            // The thread has to be attached to the scripting domain before it raises and catches a
            // managed exception, and it detaches before it ends.
            ScriptingThreadPtr attached = ScriptingThreadAttach(ScriptingDomainGet());
            message = RaisedMessage<MorvaEngine::MorvaException>([] { OB::EnsureRunningOnMainThread(); });
            ScriptingThreadDetach(attached);
        });
        // The worker writes message, so it may be read only after the join.
        worker.join();
        EXPECT_EQ(message, "EnsureRunningOnMainThread can only be called from the main thread");
    }

    TEST_F(ObjectBindingsTest, DestroyingNullRaisesNothing)
    {
        // Null is accepted by all three forms, whatever the delay or flag. Reaching the next line
        // is the whole check.
        OB::Destroy(nullptr, 0.0f);
        OB::DestroyObject(nullptr, 1.0f);
        OB::DestroyImmediate(nullptr, 1);
        GameObject* cube = Make("Cube");
        // Kept because the pointer is useless after the destroy; the lookup by ID then shows that
        // the object went at once.
        const InstanceID id = cube->GetInstanceID();
        OB::DestroyImmediate(Wrap(cube), 0);
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
    }

    TEST_F(ObjectBindingsTest, InstanceIDLiveness)
    {
        // 0 is the ID of no object.
        EXPECT_FALSE(OB::DoesObjectWithInstanceIDExist(0));
        GameObject* cube = Make("Cube");
        const InstanceID id = cube->GetInstanceID();
        EXPECT_TRUE(OB::DoesObjectWithInstanceIDExist(id));
        DestroyObjectImmediate(cube);
        EXPECT_FALSE(OB::DoesObjectWithInstanceIDExist(id));
    }

    TEST_F(ObjectBindingsTest, ClonesAreNamedAndAParentIsRequired)
    {
        GameObject* cube = Make("Cube");
        ScriptingObjectPtr clone = OB::Internal_CloneSingle(Wrap(cube));
        ASSERT_NE(clone, nullptr);
        GameObject* copy = static_cast<GameObject*>(GetCachedNativePointer(clone));
        // The clone did not come from Make, so its ID is added to the fixture's list by hand.
        m_GameObjects.push_back(copy->GetInstanceID());
        EXPECT_STREQ(copy->GetName(), "Cube(Clone)");
        // A null parent raises; it does not fall back to a clone without a parent.
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { OB::Internal_CloneSingleWithParent(Wrap(cube), nullptr, 1); }), "");

        GameObject* parent = Make("Parent");
        // The parent is passed as a Transform's wrapper, not as the game object's.
        ScriptingObjectPtr child = OB::Internal_CloneSingleWithParent(Wrap(cube), Wrap(parent->QueryTransform()), 0);
        ASSERT_NE(child, nullptr);
        GameObject* placed = static_cast<GameObject*>(GetCachedNativePointer(child));
        m_GameObjects.push_back(placed->GetInstanceID());
        EXPECT_EQ(placed->QueryTransform()->GetParent(), parent->QueryTransform());
    }

    TEST_F(ObjectBindingsTest, FindingObjectsInScenesSkipsInactiveOnes)
    {
        GameObject* shown = Make("Shown");
        Make("Hidden", false);
        ScriptingObjectPtr type = ScriptingClassGetTypeObject(Script<MorvaEngine::GameObject>());
        ScriptingArrayPtr found = OB::FindObjectsOfType(type);
        // Exactly one, so the inactive object is skipped. This also relies on no other active game
        // object being around.
        ASSERT_EQ(ScriptingArrayLength(found), 1);
        EXPECT_EQ(ScriptingArrayGetElement(found, 0), Wrap(shown));
        EXPECT_EQ(ScriptingArrayLength(OB::FindSceneObjectsOfType(type)), 1);
        // This search counts the inactive object too, which gives 2.
        EXPECT_EQ(ScriptingArrayLength(OB::FindObjectsOfTypeIncludingAssets(type)), 2);
    }
}

}  // namespace object_bindings_tests
