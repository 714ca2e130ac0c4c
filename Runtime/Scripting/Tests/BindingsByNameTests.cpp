// Managed stubs reach the engine's internal calls by name, as the scripting API does: create
// a game object, add a script, tag, parent and find it, start a coroutine and invoke a method.
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Runtime/Objects/BaseObjects/TagManager.h"
#include "Runtime/Scripting/Behaviour/Coroutine.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"
#include "Platform/Quorax/QuoraxKeptRefs.h"

namespace bindings_by_name_tests
{

using namespace scripting_test;

namespace
{
    using Obj = QuoraxObject*;

    // A plain pointer cast, so object identity is kept and the EXPECT_EQ checks below compare
    // managed references by address.
    Obj AsObj(ScriptingObjectPtr object) { return reinterpret_cast<Obj>(object); }
    Obj Str(const char* text) { return AsObj(reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(text))); }

    // The managed side of the calls, written as the API writes them.
    namespace Stub
    {
        // The call returns nothing: it gives the already allocated managed object its native side,
        // so that object has to exist first and is itself the result.
        Obj NewGameObject(const char* name)
        {
            Obj self = AsObj(ScriptingObjectNew(Script<MorvaEngine::GameObject>()));
            // For a static call the name lists every argument, so the pointer type has the same
            // two. An instance call's name leaves out the receiver, so its pointer type starts
            // with one extra Obj, as in set_tag below. The cast must match the registered function
            // exactly, since the name lookup cannot check it.
            QUORAX_ICALL("MorvaEngine.GameObject::Internal_CreateGameObject(MorvaEngine.GameObject,System.String)", void (*)(Obj, Obj))(
                self, Str(name));
            return self;
        }
        Obj AddComponent(Obj gameObject, ScriptingClassPtr klass)
        {
            // The call takes a System.Type object rather than a class pointer, hence the
            // conversion.
            return QUORAX_ICALL("MorvaEngine.GameObject::Internal_AddComponentWithType(System.Type)", Obj (*)(Obj, Obj))(
                gameObject, AsObj(ScriptingClassGetTypeObject(klass)));
        }
        void SetTag(Obj gameObject, const char* tag)
        {
            QUORAX_ICALL("MorvaEngine.GameObject::set_tag(System.String)", void (*)(Obj, Obj))(gameObject, Str(tag));
        }
        Obj FindWithTag(const char* tag)
        {
            return QUORAX_ICALL("MorvaEngine.GameObject::FindGameObjectWithTag(System.String)", Obj (*)(Obj))(Str(tag));
        }
        Obj Transform(Obj gameObject)
        {
            return QUORAX_ICALL("MorvaEngine.GameObject::get_transform()", Obj (*)(Obj))(gameObject);
        }
        void SetParent(Obj transform, Obj parent)
        {
            QUORAX_ICALL("MorvaEngine.Transform::SetParent(MorvaEngine.Transform,System.Boolean)", void (*)(Obj, Obj, bool))(
                transform, parent, true);
        }
        Obj Find(const char* path)
        {
            return QUORAX_ICALL("MorvaEngine.GameObject::Find(System.String)", Obj (*)(Obj))(Str(path));
        }
        Obj StartCoroutine(Obj script, const char* name)
        {
            return QUORAX_ICALL("MorvaEngine.ManagedBehaviour::StartCoroutine(System.String,System.Object)", Obj (*)(Obj, Obj, Obj))(
                script, Str(name), nullptr);
        }
        void Invoke(Obj script, const char* name, float time)
        {
            QUORAX_ICALL("MorvaEngine.ManagedBehaviour::Invoke(System.String,System.Single)", void (*)(Obj, Obj, float))(script, Str(name),
                                                                                                                     time);
        }
    }

    class BindingsByName : public WaiterTest
    {
    protected:
        // The stubs resolve calls by name, so registration comes before the first stub runs. The
        // old tag manager is read out of its slot before the test's own replaces it.
        void SetUp() override
        {
            WaiterTest::SetUp();
            RegisterAllInternalCalls();
            m_Tags = CreateTestObject<TagManager>();
            m_Tags->RegisterDefaults();
            m_PreviousTags = GetGameManagerIfExists(kTagManagerSlot);
            SetGameManager(kTagManagerSlot, m_Tags);
        }
        // The base teardown runs while the test's tag manager is still in its slot. The previous
        // one goes back before m_Tags is deleted, so the slot does not point at a deleted object.
        void TearDown() override
        {
            WaiterTest::TearDown();
            SetGameManager(kTagManagerSlot, m_PreviousTags);
            DeleteObjectInternal(m_Tags);
        }
        TagManager* m_Tags = nullptr;
        GameManager* m_PreviousTags = nullptr;
    };

    TEST_F(BindingsByName, AGameObjectIsMadeScriptedTaggedParentedFoundAndRun)
    {
        Obj root = Stub::NewGameObject("Table");
        Obj seat = Stub::NewGameObject("Seat");
        for (Obj made : {root, seat})
        {
            // A null pointer here means the create call did not bind the wrapper; the assertion
            // stops before an instance ID is read from it.
            ASSERT_NE(GetCachedNativePointer(reinterpret_cast<ScriptingObjectPtr>(made)), nullptr);
            m_GameObjects.push_back(ScriptingWrapperGetInstanceID(reinterpret_cast<ScriptingObjectPtr>(made)));
        }
        Obj script = Stub::AddComponent(seat, Script<ScriptTest::Waiter>());
        ASSERT_NE(script, nullptr);

        // The test adds no tag of its own, so "Player" has to come from RegisterDefaults in SetUp.
        Stub::SetTag(seat, "Player");
        EXPECT_EQ(Stub::FindWithTag("Player"), seat);
        Stub::SetParent(Stub::Transform(seat), Stub::Transform(root));
        // The path names parent then child, so this passes only if SetParent took effect.
        EXPECT_EQ(Stub::Find("Table/Seat"), seat);

        quorax::KeptRefs<System::Object> yields;
        yields.push_back(nullptr);
        // s_Yields points at a local, so it must be reset before the test ends. The checks up to
        // that reset are EXPECTs, which do not return early.
        ScriptTest::Waiter::s_Yields = &yields;
        EXPECT_NE(Stub::StartCoroutine(script, "Yielding"), nullptr);
        Stub::Invoke(script, "Plain", 0.0f);
        // Drops whatever starting the coroutine traced, leaving the entries of the one frame that
        // follows.
        ScriptTest::Trace().clear();
        Frame();
        ScriptTest::Waiter::s_Yields = nullptr;
        int plain = 0;
        // Other entries, such as those of the coroutine, are passed over. A single match shows
        // that the zero-delay Invoke ran in this frame and did not repeat within it.
        for (const std::string& entry : ScriptTest::Trace())
            plain += entry == "0:Plain";
        EXPECT_EQ(plain, 1);
    }
}

}  // namespace bindings_by_name_tests
