// MorvaEngine.ManagedBehaviour's members: each reaches its own internal call with the
// defaults its overload fills in; the engine's delayed calls and coroutines are recorded here
// (the headless player's scenario runs them for real).
#include "Managed/Api/Tests/ApiTestSupport.h"

#include <string>

#include "Managed/Api/Core/UnhandledExceptionHandler.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Math/Vector.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/InternalCallTable.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace script_component_tests
{

using namespace api_test;
using namespace MorvaEngine;
using fake_engine::Recorder;

namespace
{
    // An empty script class is enough: the tests use only members inherited from ManagedBehaviour.
    // Its class name is what the recorder writes for the receiver, hence "<Dealer>" at the head of
    // the expected texts.
    class Dealer final : public ManagedBehaviour
    {
        QUORAX_CLASS(Dealer, "", "Dealer", ManagedBehaviour)
    };

    // Every test starts with one Dealer on one GameObject, both made by the fake engine after the
    // base set-up.
    class ScriptComponentTest : public ApiTest
    {
    protected:
        void SetUp() override
        {
            ApiTest::SetUp();
            go = Engine().CreateGameObject("Table");
            // AddComponent is given the class at run time, so its result has to be cast back to
            // Dealer.
            dealer = Cast<Dealer>(Engine().AddComponent(go, ClassOf<Dealer>()));
        }
        Ref<GameObject> go;
        Ref<Dealer> dealer;
    };

    // A routine the engine would step; the recorder never does. Making it calls nothing.
    Ref<System::Collections::IEnumerator> Routine() { co_yield nullptr; }

    // The tests write only the member and its parameter list; the class part of the full
    // internal-call name is put in front here.
    constexpr const char* kPrefix = "MorvaEngine.ManagedBehaviour::";
    // The string is returned by value, so a c_str() taken from it lives only to the end of the
    // full expression. That suffices for a single recorder query; names used in several statements
    // are kept in local strings.
    std::string Call(const char* member) { return std::string(kPrefix) + member; }
}

// Registration gives the class its assembly name and a constructor, which AddComponent relies on
// when it creates a Dealer from ClassOf alone.
QUORAX_REGISTER(Dealer, "Assembly-CSharp.dll")
{
    QUORAX_CONSTRUCTOR();
}

TEST_F(ScriptComponentTest, DelayedCallsForwardNameAndTimes)
{
    dealer->Invoke(QUORAX_STR("Deal"), 1.5f);
    // The receiver is recorded as the first argument, ahead of the declared parameters. Floats are
    // written in short form, so 1.5f gives 1.5 and 0.0f gives 0.
    EXPECT_EQ("<Dealer>, \"Deal\", 1.5", Recorder().Last(Call("Invoke(System.String,System.Single)").c_str())->args);
    dealer->InvokeRepeating(QUORAX_STR("Tick"), 0.0f, 0.5f);
    EXPECT_EQ("<Dealer>, \"Tick\", 0, 0.5",
              Recorder().Last(Call("InvokeRepeating(System.String,System.Single,System.Single)").c_str())->args);
    dealer->CancelInvoke(QUORAX_STR("Tick"));
    EXPECT_EQ("<Dealer>, \"Tick\"", Recorder().Last(Call("CancelInvoke(System.String)").c_str())->args);
}

// Cancelling or asking without a name is not the named form with a null string: each has an
// internal call of its own, ending in All.
TEST_F(ScriptComponentTest, FormsWithoutANameAskForEveryPendingCall)
{
    dealer->CancelInvoke();
    EXPECT_EQ(1u, Recorder().Count(Call("Internal_CancelInvokeAll()").c_str()));
    EXPECT_FALSE(dealer->IsInvoking());
    EXPECT_EQ(1u, Recorder().Count(Call("Internal_IsInvokingAll()").c_str()));
    // The answer is set for the named form only. The engine's boolean is given as an int32, and
    // non-zero has to come back as true.
    Recorder().SetResult(Call("IsInvoking(System.String)").c_str(), (int32_t)1);
    EXPECT_TRUE(dealer->IsInvoking(QUORAX_STR("Tick")));
    // Shows that the earlier CancelInvoke() did not pass through the call that takes a name.
    EXPECT_EQ(0u, Recorder().Count(Call("CancelInvoke(System.String)").c_str()));
}

TEST_F(ScriptComponentTest, CoroutineStartersPassTheRoutineOrANullArgument)
{
    Ref<System::Collections::IEnumerator> routine = Routine();
    // The recorder has no answer for the start call, so the Coroutine that comes back is null;
    // StartCoroutine passes the engine's answer on without making one itself.
    EXPECT_TRUE(dealer->StartCoroutine(routine).Get() == nullptr);
    dealer->StartCoroutine_Auto(routine);
    const std::string auto_ = Call("StartCoroutine_Auto_Internal(System.Collections.IEnumerator)");
    // Both public starters end in the same internal call, so the two starts add up under one name.
    ASSERT_EQ(2u, Recorder().Count(auto_.c_str()));
    EXPECT_EQ("<Dealer>, <Iterator>", Recorder().Last(auto_.c_str())->args);

    const std::string byName = Call("StartCoroutine(System.String,System.Object)");
    dealer->StartCoroutine(QUORAX_STR("Shuffle"));
    // The short form fills in null for the value handed to the routine. The call after it passes a
    // boxed integer, which the recorder writes by its class, not by its value.
    EXPECT_EQ("<Dealer>, \"Shuffle\", null", Recorder().Last(byName.c_str())->args);
    dealer->StartCoroutine(QUORAX_STR("Shuffle"), Box(3));
    EXPECT_EQ("<Dealer>, \"Shuffle\", <Int32>", Recorder().Last(byName.c_str())->args);
}

TEST_F(ScriptComponentTest, EachStopFormHasItsOwnCall)
{
    Ref<System::Collections::IEnumerator> routine = Routine();
    dealer->StopCoroutine(QUORAX_STR("Shuffle"));
    dealer->StopCoroutine(routine);
    // An empty Ref of the right type selects the Coroutine overload. The null is passed on to the
    // engine and recorded as such; it is not refused on the way.
    dealer->StopCoroutine(Ref<Coroutine>());
    dealer->StopAllCoroutines();
    EXPECT_EQ("<Dealer>, \"Shuffle\"", Recorder().Last(Call("StopCoroutine(System.String)").c_str())->args);
    EXPECT_EQ("<Dealer>, <Iterator>",
              Recorder().Last(Call("StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)").c_str())->args);
    EXPECT_EQ("<Dealer>, null", Recorder().Last(Call("StopCoroutine_Auto(MorvaEngine.Coroutine)").c_str())->args);
    EXPECT_EQ(1u, Recorder().Count(Call("StopAllCoroutines()").c_str()));
}

// The start call is resolved on its first use, so what serves later starts must be the hook
// set last, not the fake that was registered when the first one ran.
TEST_F(ScriptComponentTest, CoroutineStartsFollowTheHookSetLast)
{
    using fake_engine::CoroutineDriver;
    using fake_engine::CoroutineHooks;
    // The lambda below has to be captureless to serve as a plain function, so it can reach only
    // static storage. A static keeps its value between runs in one process, hence the reset on the
    // next line.
    static int caught = 0;
    caught = 0;
    const std::string start = Call("StartCoroutine_Auto_Internal(System.Collections.IEnumerator)");
    const std::string stop = Call("StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)");
    Ref<System::Collections::IEnumerator> routine = Routine();
    // This first start resolves the internal call while the recorder's fake is in place. The later
    // steps would still reach that fake if the resolved function were bound to it for good.
    dealer->StartCoroutine(routine);
    EXPECT_EQ(1u, Recorder().Count(start.c_str()));

    // Installed after the call was resolved, the driver must still receive the next start: Running
    // goes from 0 to 1, and back to 0 on the stop.
    CoroutineDriver::Install();
    dealer->StartCoroutine(routine);
    EXPECT_EQ(1, CoroutineDriver::Running());
    dealer->StopCoroutine(routine);
    EXPECT_EQ(0, CoroutineDriver::Running());

    // Replaces the start hook while the driver is installed. The next start is counted in caught
    // and gets null back, and Running stays at 0 because the driver no longer sees it.
    CoroutineHooks::SetStart([](QuoraxObject*, QuoraxObject*) -> QuoraxObject* {
        ++caught;
        return nullptr;
    });
    dealer->StartCoroutine(Routine());
    EXPECT_EQ(1, caught);
    EXPECT_EQ(0, CoroutineDriver::Running());

    // Installing the engine again also empties the record: the start count was 1 before and is 1
    // again after one more start, not 2.
    Engine().Install();  // as a new test begins: both back to the recorder
    Ref<Dealer> next = Cast<Dealer>(Engine().AddComponent(Engine().CreateGameObject("Next"), ClassOf<Dealer>()));
    next->StartCoroutine(routine);
    next->StopCoroutine(routine);
    // Unchanged, which shows that the lambda is no longer called; the start went to the recorder.
    EXPECT_EQ(1, caught);
    EXPECT_EQ(1u, Recorder().Count(start.c_str()));
    EXPECT_EQ(1u, Recorder().Count(stop.c_str()));
    EXPECT_EQ(0, CoroutineDriver::Running());
}

TEST_F(ScriptComponentTest, GuiLayoutFlagAndPrint)
{
    dealer->set_useGUILayout(false);
    // This call's boolean reaches the recorder as a number, so false is written as 0 and not as a
    // word.
    EXPECT_EQ("<Dealer>, 0", Recorder().Last(Call("set_useGUILayout(System.Boolean)").c_str())->args);
    Recorder().SetResult(Call("get_useGUILayout()").c_str(), (int32_t)1);
    EXPECT_TRUE(dealer->get_useGUILayout());

    // The sink has to exist before the prints it should catch.
    fake_engine::LogSink sink;
    ManagedBehaviour::print(QUORAX_STR("dealt"));
    ManagedBehaviour::print(nullptr);
    // An ASSERT, because both entries are indexed right after.
    ASSERT_EQ(2u, sink.entries.size());
    EXPECT_EQ("dealt", sink.entries[0].message);
    EXPECT_EQ("Null", sink.entries[1].message) << "print(null) logs what Debug.Log logs for null";
}

TEST_F(ScriptComponentTest, ADestroyedScriptRaisesBeforeTheEngine)
{
    Engine().Destroy(dealer);
    // The receiver conversion is the engine's: the recorder sees the call, the engine would raise.
    Raised<System::NullReferenceException>([&] { Ref<Dealer>()->Invoke(QUORAX_STR("Deal"), 0.0f); });
    // The exception for an empty receiver comes before the internal call is reached, so nothing
    // was recorded.
    EXPECT_EQ(0u, Recorder().Count(Call("Invoke(System.String,System.Single)").c_str()));
}

// [SECTION] Rows of the internal-call table
namespace
{
    // The rows run outside the fixture, so these helpers go to the fake engine directly. Each call
    // makes a new object, which lets a row destroy or rename its own without touching those of
    // another row.
    Ref<GameObject> Table() { return FakeEngine::Get().CreateGameObject("Table"); }
    Ref<Dealer> DealerOf() { return Cast<Dealer>(FakeEngine::Get().AddComponent(Table(), ClassOf<Dealer>())); }
    // Returned as the base class, so the rows for the plain Object forms are given an Object and
    // not a GameObject.
    Ref<MorvaEngine::Object> Source() { return Table(); }
    const Vector3 kAt{};
    // The identity rotation, with w = 1; four zeros would not be a rotation.
    const Quaternion kTurn{ 0.0f, 0.0f, 0.0f, 1.0f };
    void AnswerNoObjects()
    {
        // Without this the recorder would answer null. The rows that look for a single object get
        // an empty array instead, so the search ends normally with nothing found.
        Recorder().SetObjectResult("MorvaEngine.Object::FindObjectsOfType(System.Type)", Array<Ref<MorvaEngine::Object>>::New(0).GetObject());
    }

    // As before the first GetInstanceID of the process: the offset not asked yet.
    void ForgetInstanceIdOffset()
    {
        // The offset is kept in a static field and outlives a single row. Unless it is put back to
        // -1, an earlier GetInstanceID in the process would let this row finish without asking the
        // engine. The cast writes four bytes, so the field must stay an int32.
        const QuoraxField* field = QuoraxClassGetFieldFromName(ClassOf<MorvaEngine::Object>(), "instanceIdOffset");
        *static_cast<int32_t*>(const_cast<void*>(QuoraxFieldGetStaticAddress(field))) = -1;
    }

    using O = MorvaEngine::Object;
    // Overloads have a row each, even where two end in the same internal call, since each fills in
    // its own defaults. Some rows prepare state before their call: the single-object searches set
    // an answer and GetInstanceID forgets its offset.
    const InternalCallRow kObjectRows[] = {
        { "MorvaEngine.Object.Instantiate(Object)", [] { O::Instantiate(Source()); } },
        { "MorvaEngine.Object.Instantiate(Object,Vector3,Quaternion)", [] { O::Instantiate(Source(), kAt, kTurn); } },
        { "MorvaEngine.Object.Instantiate(Object,Vector3,Quaternion,Transform)",
          [] { O::Instantiate(Source(), kAt, kTurn, Table()->get_transform()); } },
        { "MorvaEngine.Object.Instantiate(Object,Transform)", [] { O::Instantiate(Source(), Table()->get_transform()); } },
        { "MorvaEngine.Object.Instantiate(Object,Transform,Boolean)", [] { O::Instantiate(Source(), Table()->get_transform(), true); } },
        { "MorvaEngine.Object.Instantiate<T>(T)", [] { O::Instantiate<GameObject>(Table()); } },
        { "MorvaEngine.Object.Instantiate<T>(T,Vector3,Quaternion)", [] { O::Instantiate<GameObject>(Table(), kAt, kTurn); } },
        { "MorvaEngine.Object.Destroy(Object,Single)", [] { O::Destroy(Source(), 2.0f); } },
        { "MorvaEngine.Object.Destroy(Object)", [] { O::Destroy(Source()); } },
        { "MorvaEngine.Object.DestroyImmediate(Object,Boolean)", [] { O::DestroyImmediate(Source(), true); } },
        { "MorvaEngine.Object.DestroyImmediate(Object)", [] { O::DestroyImmediate(Source()); } },
        { "MorvaEngine.Object.DestroyObject(Object,Single)", [] { O::DestroyObject(Source(), 2.0f); } },
        { "MorvaEngine.Object.DestroyObject(Object)", [] { O::DestroyObject(Source()); } },
        { "MorvaEngine.Object.FindObjectsOfType(Type)", [] { O::FindObjectsOfType(TypeOf<GameObject>()); } },
        { "MorvaEngine.Object.FindObjectOfType(Type)", [] { AnswerNoObjects(); O::FindObjectOfType(TypeOf<GameObject>()); } },
        { "MorvaEngine.Object.FindObjectOfType<T>()", [] { AnswerNoObjects(); O::FindObjectOfType<GameObject>(); } },
        { "MorvaEngine.Object.FindObjectsOfType<T>()", [] { O::FindObjectsOfType<GameObject>(); } },
        { "MorvaEngine.Object.FindSceneObjectsOfType(Type)", [] { O::FindSceneObjectsOfType(TypeOf<GameObject>()); } },
        { "MorvaEngine.Object.FindObjectsOfTypeIncludingAssets(Type)", [] { O::FindObjectsOfTypeIncludingAssets(TypeOf<GameObject>()); } },
        { "MorvaEngine.Object.DontDestroyOnLoad(Object)", [] { O::DontDestroyOnLoad(Source()); } },
        { "MorvaEngine.Object.DoesObjectWithInstanceIDExist(Int32)", [] { O::DoesObjectWithInstanceIDExist(4); } },
        { "MorvaEngine.Object.GetInstanceID()", [] { ForgetInstanceIdOffset(); Source()->GetInstanceID(); } },
        { "MorvaEngine.Object.GetOffsetOfInstanceIDInCPlusPlusObject()", [] { O::GetOffsetOfInstanceIDInCPlusPlusObject(); } },
        { "MorvaEngine.Object.EnsureRunningOnMainThread()", [] { O::EnsureRunningOnMainThread(); } },
        { "MorvaEngine.Object.get_name()", [] { Source()->get_name(); } },
        { "MorvaEngine.Object.set_name(String)", [] { Source()->set_name(QUORAX_STR("Table")); } },
        { "MorvaEngine.Object.get_hideFlags()", [] { Source()->get_hideFlags(); } },
        { "MorvaEngine.Object.set_hideFlags(HideFlags)", [] { Source()->set_hideFlags(HideFlags::None); } },
        { "MorvaEngine.Object.ToString()", [] { Source()->ToString(); } },
        { "MorvaEngine.ScriptableObject..ctor()", [] { New<ScriptableObject>(); } },
        { "MorvaEngine.ScriptableObject.CreateInstance(String)", [] { ScriptableObject::CreateInstance(QUORAX_STR("Settings")); } },
        { "MorvaEngine.ScriptableObject.CreateInstance(Type)", [] { ScriptableObject::CreateInstance(TypeOf<ScriptableObject>()); } },
        { "MorvaEngine.ScriptableObject.CreateInstance<T>()", [] { ScriptableObject::CreateInstance<ScriptableObject>(); } },
        { "MorvaEngine.ScriptableObject.CreateInstanceFromType(Type)",
          [] { ScriptableObject::CreateInstanceFromType(TypeOf<ScriptableObject>()); } },
        { "MorvaEngine.ManagedBehaviour.Invoke(String,Single)", [] { DealerOf()->Invoke(QUORAX_STR("A"), 0.0f); } },
        { "MorvaEngine.ManagedBehaviour.InvokeRepeating(String,Single,Single)", [] { DealerOf()->InvokeRepeating(QUORAX_STR("A"), 0.0f, 0.0f); } },
        { "MorvaEngine.ManagedBehaviour.CancelInvoke(String)", [] { DealerOf()->CancelInvoke(QUORAX_STR("A")); } },
        { "MorvaEngine.ManagedBehaviour.CancelInvoke()", [] { DealerOf()->CancelInvoke(); } },
        { "MorvaEngine.ManagedBehaviour.IsInvoking(String)", [] { DealerOf()->IsInvoking(QUORAX_STR("A")); } },
        { "MorvaEngine.ManagedBehaviour.IsInvoking()", [] { DealerOf()->IsInvoking(); } },
        { "MorvaEngine.ManagedBehaviour.StartCoroutine(IEnumerator)", [] { DealerOf()->StartCoroutine(Routine()); } },
        { "MorvaEngine.ManagedBehaviour.StartCoroutine_Auto(IEnumerator)", [] { DealerOf()->StartCoroutine_Auto(Routine()); } },
        { "MorvaEngine.ManagedBehaviour.StartCoroutine(String,Object)", [] { DealerOf()->StartCoroutine(QUORAX_STR("A"), Box(1)); } },
        { "MorvaEngine.ManagedBehaviour.StartCoroutine(String)", [] { DealerOf()->StartCoroutine(QUORAX_STR("A")); } },
        { "MorvaEngine.ManagedBehaviour.StopCoroutine(String)", [] { DealerOf()->StopCoroutine(QUORAX_STR("A")); } },
        { "MorvaEngine.ManagedBehaviour.StopCoroutine(IEnumerator)", [] { DealerOf()->StopCoroutine(Routine()); } },
        { "MorvaEngine.ManagedBehaviour.StopCoroutine(Coroutine)", [] { DealerOf()->StopCoroutine(Ref<Coroutine>()); } },
        { "MorvaEngine.ManagedBehaviour.StopAllCoroutines()", [] { DealerOf()->StopAllCoroutines(); } },
        { "MorvaEngine.ManagedBehaviour.get_useGUILayout()", [] { DealerOf()->get_useGUILayout(); } },
        { "MorvaEngine.ManagedBehaviour.set_useGUILayout(Boolean)", [] { DealerOf()->set_useGUILayout(true); } },
        { "MorvaEngine.UnhandledExceptionHandler.NativeUnhandledExceptionHandler(String,String,String)",
          [] { UnhandledExceptionHandler::NativeUnhandledExceptionHandler(nullptr, nullptr, nullptr); } },
    };
    InternalCallBlock s_ObjectBlock(kObjectRows);
}

}  // namespace script_component_tests
