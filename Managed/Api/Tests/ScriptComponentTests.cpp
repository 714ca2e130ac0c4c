// MorvaEngine.ManagedBehaviour's members: each reaches its own internal call with the
// defaults its overload fills in; the engine's delayed calls and coroutines are recorded here
// (the headless player's scenario runs them for real).
#include "Managed/Api/Tests/ApiTestSupport.h"

#include <set>
#include <string>

#include "Managed/Api/Core/UnhandledExceptionHandler.h"
#include "Managed/Api/InternalCallNames.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Math/Vector.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"

using namespace api_test;
using namespace MorvaEngine;
using fake_engine::Recorder;

namespace
{
    class Dealer final : public ManagedBehaviour
    {
        QUORAX_CLASS(Dealer, "", "Dealer", ManagedBehaviour)
    };

    class ScriptComponentTest : public ApiTest
    {
    protected:
        void SetUp() override
        {
            ApiTest::SetUp();
            go = Engine().CreateGameObject("Table");
            dealer = Cast<Dealer>(Engine().AddComponent(go, ClassOf<Dealer>()));
        }
        Ref<GameObject> go;
        Ref<Dealer> dealer;
    };

    // A routine the engine would step; the recorder never does.
    Ref<System::Collections::IEnumerator> Routine() { return New<WaitForRealtimeSeconds>(1.0f); }

    constexpr const char* kPrefix = "MorvaEngine.ManagedBehaviour::";
    std::string Call(const char* member) { return std::string(kPrefix) + member; }
}

QUORAX_REGISTER(Dealer, "Assembly-CSharp.dll")
{
    QUORAX_CONSTRUCTOR();
}

TEST_F(ScriptComponentTest, DelayedCallsForwardNameAndTimes)
{
    dealer->Invoke(QUORAX_STR("Deal"), 1.5f);
    EXPECT_EQ("<Dealer>, \"Deal\", 1.5", Recorder().Last(Call("Invoke(System.String,System.Single)").c_str())->args);
    dealer->InvokeRepeating(QUORAX_STR("Tick"), 0.0f, 0.5f);
    EXPECT_EQ("<Dealer>, \"Tick\", 0, 0.5",
              Recorder().Last(Call("InvokeRepeating(System.String,System.Single,System.Single)").c_str())->args);
    dealer->CancelInvoke(QUORAX_STR("Tick"));
    EXPECT_EQ("<Dealer>, \"Tick\"", Recorder().Last(Call("CancelInvoke(System.String)").c_str())->args);
}

TEST_F(ScriptComponentTest, FormsWithoutANameAskForEveryPendingCall)
{
    dealer->CancelInvoke();
    EXPECT_EQ(1u, Recorder().Count(Call("Internal_CancelInvokeAll()").c_str()));
    EXPECT_FALSE(dealer->IsInvoking());
    EXPECT_EQ(1u, Recorder().Count(Call("Internal_IsInvokingAll()").c_str()));
    Recorder().SetResult(Call("IsInvoking(System.String)").c_str(), (int32_t)1);
    EXPECT_TRUE(dealer->IsInvoking(QUORAX_STR("Tick")));
    EXPECT_EQ(0u, Recorder().Count(Call("CancelInvoke(System.String)").c_str()));
}

TEST_F(ScriptComponentTest, CoroutineStartersPassTheRoutineOrANullArgument)
{
    Ref<System::Collections::IEnumerator> routine = Routine();
    EXPECT_TRUE(dealer->StartCoroutine(routine).Get() == nullptr);
    dealer->StartCoroutine_Auto(routine);
    const std::string auto_ = Call("StartCoroutine_Auto_Internal(System.Collections.IEnumerator)");
    ASSERT_EQ(2u, Recorder().Count(auto_.c_str()));
    EXPECT_EQ("<Dealer>, <WaitForRealtimeSeconds>", Recorder().Last(auto_.c_str())->args);

    const std::string byName = Call("StartCoroutine(System.String,System.Object)");
    dealer->StartCoroutine(QUORAX_STR("Shuffle"));
    EXPECT_EQ("<Dealer>, \"Shuffle\", null", Recorder().Last(byName.c_str())->args);
    dealer->StartCoroutine(QUORAX_STR("Shuffle"), Box(3));
    EXPECT_EQ("<Dealer>, \"Shuffle\", <Int32>", Recorder().Last(byName.c_str())->args);
}

TEST_F(ScriptComponentTest, EachStopFormHasItsOwnCall)
{
    Ref<System::Collections::IEnumerator> routine = Routine();
    dealer->StopCoroutine(QUORAX_STR("Shuffle"));
    dealer->StopCoroutine(routine);
    dealer->StopCoroutine(Ref<Coroutine>());
    dealer->StopAllCoroutines();
    EXPECT_EQ("<Dealer>, \"Shuffle\"", Recorder().Last(Call("StopCoroutine(System.String)").c_str())->args);
    EXPECT_EQ("<Dealer>, <WaitForRealtimeSeconds>",
              Recorder().Last(Call("StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)").c_str())->args);
    EXPECT_EQ("<Dealer>, null", Recorder().Last(Call("StopCoroutine_Auto(MorvaEngine.Coroutine)").c_str())->args);
    EXPECT_EQ(1u, Recorder().Count(Call("StopAllCoroutines()").c_str()));
}

TEST_F(ScriptComponentTest, GuiLayoutFlagAndPrint)
{
    dealer->set_useGUILayout(false);
    EXPECT_EQ("<Dealer>, 0", Recorder().Last(Call("set_useGUILayout(System.Boolean)").c_str())->args);
    Recorder().SetResult(Call("get_useGUILayout()").c_str(), (int32_t)1);
    EXPECT_TRUE(dealer->get_useGUILayout());

    fake_engine::LogSink sink;
    ManagedBehaviour::print(QUORAX_STR("dealt"));
    ManagedBehaviour::print(nullptr);
    ASSERT_EQ(2u, sink.entries.size());
    EXPECT_EQ("dealt", sink.entries[0].message);
    EXPECT_EQ("Null", sink.entries[1].message) << "print(null) logs what Debug.Log logs for null";
}

TEST_F(ScriptComponentTest, ADestroyedScriptRaisesBeforeTheEngine)
{
    Engine().Destroy(dealer);
    // The receiver conversion is the engine's: the recorder sees the call, the engine would raise.
    Raised<System::NullReferenceException>([&] { Ref<Dealer>()->Invoke(QUORAX_STR("Deal"), 0.0f); });
    EXPECT_EQ(0u, Recorder().Count(Call("Invoke(System.String,System.Single)").c_str()));
}

// Every member asks for the internal call of its full name: calling each one against the
// recorder reproduces the table of names (the rows served by working fakes are checked by the
// tests of those members).
TEST_F(ScriptComponentTest, MembersReproduceTheInternalCallTable)
{
    Ref<Transform> parent = go->get_transform();
    const Vector3 p{};
    const Quaternion q{ 0.0f, 0.0f, 0.0f, 1.0f };
    Recorder().Reset();
    Recorder().SetObjectResult("MorvaEngine.Object::FindObjectsOfType(System.Type)", Array<Ref<MorvaEngine::Object>>::New(0).GetObject());
    MorvaEngine::Object::Instantiate(Ref<MorvaEngine::Object>(go));
    MorvaEngine::Object::Instantiate(Ref<MorvaEngine::Object>(go), p, q);
    MorvaEngine::Object::Instantiate(Ref<MorvaEngine::Object>(go), p, q, parent);
    MorvaEngine::Object::Instantiate(Ref<MorvaEngine::Object>(go), parent, true);
    MorvaEngine::Object::Destroy(go);
    MorvaEngine::Object::DestroyImmediate(go);
    MorvaEngine::Object::DestroyObject(go);
    MorvaEngine::Object::FindObjectOfType(TypeOf<GameObject>());
    MorvaEngine::Object::FindSceneObjectsOfType(TypeOf<GameObject>());
    MorvaEngine::Object::FindObjectsOfTypeIncludingAssets(TypeOf<GameObject>());
    MorvaEngine::Object::DontDestroyOnLoad(go);
    MorvaEngine::Object::DoesObjectWithInstanceIDExist(4);
    MorvaEngine::Object::EnsureRunningOnMainThread();
    go->set_name(QUORAX_STR("Table"));
    go->get_hideFlags();
    go->set_hideFlags(HideFlags::None);
    ScriptableObject::CreateInstance(QUORAX_STR("Settings"));
    ScriptableObject::CreateInstance(TypeOf<ScriptableObject>());
    dealer->Invoke(QUORAX_STR("A"), 0.0f);
    dealer->InvokeRepeating(QUORAX_STR("A"), 0.0f, 0.0f);
    dealer->CancelInvoke(QUORAX_STR("A"));
    dealer->CancelInvoke();
    dealer->IsInvoking(QUORAX_STR("A"));
    dealer->IsInvoking();
    dealer->StartCoroutine(Routine());
    dealer->StartCoroutine(QUORAX_STR("A"));
    dealer->StopCoroutine(QUORAX_STR("A"));
    dealer->StopCoroutine(Routine());
    dealer->StopCoroutine(Ref<Coroutine>());
    dealer->StopAllCoroutines();
    dealer->get_useGUILayout();
    dealer->set_useGUILayout(true);
    UnhandledExceptionHandler::NativeUnhandledExceptionHandler(nullptr, nullptr, nullptr);

    const std::set<std::string> servedByFakes = {
        "MorvaEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()",
        "MorvaEngine.Object::get_name()",
        "MorvaEngine.Object::ToString()",
        "MorvaEngine.ScriptableObject::Internal_CreateScriptableObject(MorvaEngine.ScriptableObject)",
    };
    std::set<std::string> recorded;
    for (const fake_engine::RecordedCall& call : Recorder().All())
        recorded.insert(call.name);
    std::set<std::string> table;
    const InternalCallNameTable names = ObjectAndScriptInternalCallNames();
    for (size_t i = 0; i < names.count; ++i)
    {
        table.insert(names.names[i]);
        if (servedByFakes.count(names.names[i]) == 0)
        {
            EXPECT_EQ(1u, recorded.count(names.names[i])) << names.names[i] << " was not asked for";
        }
    }
    for (const std::string& name : recorded)
        EXPECT_EQ(1u, table.count(name)) << name << " is not in the table";
}
