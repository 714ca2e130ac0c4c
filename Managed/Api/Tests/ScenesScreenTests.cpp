// Resources and resource requests, scenes and the scene events, the screen, resolutions and
// the system facts.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include "Managed/Api/Assets/Resources.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Screen.h"
#include "Managed/Api/Scenes/SceneManager.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/InternalCallTable.h"

namespace scenes_screen_tests
{

using namespace api_test;
using namespace MorvaEngine;
using namespace MorvaEngine::SceneManagement;
using fake_engine::Recorder;
using fake_engine::SettingsFakes;

namespace
{
    // The recorder is asked by the internal call's full name, parameter types included, and the
    // same constant serves to set an answer and to read the recorded arguments. A changed
    // signature therefore has to be changed here as well.
    constexpr const char* kLoad = "MorvaEngine.Resources::Load(System.String,System.Type)";
    constexpr const char* kLoadScene =
        "MorvaEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String,System.Int32,System.Boolean,System.Boolean)";
    constexpr const char* kSetResolution = "MorvaEngine.Screen::SetResolution(System.Int32,System.Int32,System.Boolean,System.Int32)";

    // Base set-up runs first and base tear-down last, so the settings fakes are installed and
    // reset while the base fixture is up.
    class ScenesScreenTest : public ApiTest
    {
    protected:
        void SetUp() override
        {
            ApiTest::SetUp();
            SettingsFakes::Get().Install();
        }
        void TearDown() override
        {
            // The slots are static fields of SceneManager, so a handler bound by one test would
            // outlive it. Clearing them gives the next test the null slots that the scene event
            // test starts from.
            SetSlot("sceneLoaded", nullptr);
            SetSlot("sceneUnloaded", nullptr);
            SetSlot("activeSceneChanged", nullptr);
            SettingsFakes::Get().Reset();
            ApiTest::TearDown();
        }
        static void SetSlot(const char* name, Ref<System::Object> handler)
        {
            // The null target goes with the field being static. The name has to be the field's own
            // name, because the slot is found by text.
            SetField(nullptr, TypeOf<SceneManager>(), name, handler);
        }
    };

    // What the scene events handed over.
    class SceneLog final : public System::Object
    {
        QUORAX_CLASS(SceneLog, "", "SceneLog", System::Object)

    public:
        void Loaded(Scene scene, LoadSceneMode mode)
        {
            // Handle and mode go into two plain integers, so one log can serve all three events.
            // For an additive load of scene 7 it holds first = 7 and second = 1.
            first = scene.get_handle();
            second = (int32_t)mode;
            ++calls;
        }
        void Unloaded(Scene scene)
        {
            // Only first is written here; second keeps what an earlier event left in it.
            first = scene.get_handle();
            ++calls;
        }
        void Changed(Scene previous, Scene next)
        {
            first = previous.get_handle();
            second = next.get_handle();
            ++calls;
        }
        // Nothing sets these before use: the tests count on New handing out a zeroed object, so
        // that calls is 1 after the first event.
        int32_t first, second, calls;
    };

    // Path and type are written straight into the fields, since the request is made without
    // arguments and get_asset reads both when it is called.
    Ref<ResourceRequest> Request(const char* path, Ref<System::Type> type)
    {
        Ref<ResourceRequest> request = New<ResourceRequest>();  // as the engine makes it
        SetField(request, TypeOf<ResourceRequest>(), "m_Path", Str(path));
        SetField(request, TypeOf<ResourceRequest>(), "m_Type", type);
        return request;
    }

    // The handle alone makes up the value, so a test can name a scene that was never loaded.
    Scene SceneOf(int32_t handle)
    {
        Scene scene;
        scene.m_Handle = handle;
        return scene;
    }

    Resolution ResolutionOf(int32_t width, int32_t height, int32_t refreshRate)
    {
        Resolution r;
        r.m_Width = width;
        r.m_Height = height;
        r.m_RefreshRate = refreshRate;
        return r;
    }
}

// [SECTION] Resources
TEST_F(ScenesScreenTest, ResourcesPassPathAndTypeAndAnswerTheEnginesObject)
{
    Ref<GameObject> prefab = Engine().CreateGameObject("Table");
    // The recorder answers with this very object, so the reference comparison below shows that
    // Load hands the engine's object through and makes no new one.
    Recorder().SetObjectResult(kLoad, prefab.GetObject());
    EXPECT_TRUE(ReferenceEquals(prefab, Resources::Load(Str("Prefabs/Table"), TypeOf<GameObject>())));
    // The recorder writes arguments as text: strings in quotes, types as typeof(full name), parted
    // by a comma and a space. The text checks both the values and their order.
    EXPECT_EQ("\"Prefabs/Table\", typeof(MorvaEngine.GameObject)", Recorder().Last(kLoad)->args);

    // This call takes the type before the path, the reverse of Load, so the expected text is
    // turned round as well.
    Resources::GetBuiltinResource(TypeOf<GameObject>(), Str("Arial.ttf"));
    EXPECT_EQ("typeof(MorvaEngine.GameObject), \"Arial.ttf\"",
              Recorder().Last("MorvaEngine.Resources::GetBuiltinResource(System.Type,System.String)")->args);
    EXPECT_TRUE(Resources::UnloadUnusedAssets().Get() == nullptr);  // the engine answered none
}

// The typed forms take only the path; the type argument the engine sees comes from the template
// parameter. Each of the two forms is checked for a matching object, an object of another class
// and null.
TEST_F(ScenesScreenTest, TypedFormsAskForTheirTypeAndCastTheResult)
{
    constexpr const char* kBuiltin = "MorvaEngine.Resources::GetBuiltinResource(System.Type,System.String)";
    Ref<GameObject> prefab = Engine().CreateGameObject("Table");
    Recorder().SetObjectResult(kLoad, prefab.GetObject());
    EXPECT_TRUE(ReferenceEquals(prefab, Resources::Load<GameObject>(Str("Prefabs/Table"))));
    EXPECT_EQ("\"Prefabs/Table\", typeof(MorvaEngine.GameObject)", Recorder().Last(kLoad)->args);
    Recorder().SetObjectResult(kBuiltin, prefab.GetObject());
    EXPECT_TRUE(ReferenceEquals(prefab, Resources::GetBuiltinResource<GameObject>(Str("Arial.ttf"))));
    EXPECT_EQ("typeof(MorvaEngine.GameObject), \"Arial.ttf\"", Recorder().Last(kBuiltin)->args);

    // A cast, not an as-conversion: an object of another class raises, none stays none.
    Ref<System::InvalidCastException> e =
        Raised<System::InvalidCastException>([] { Resources::Load<Transform>(Str("Prefabs/Table")); });
    // An ASSERT, because the next line reads the message through e. The recorder still answers the
    // GameObject set above, which is why asking for a Transform fails in the cast and not in the
    // lookup.
    ASSERT_TRUE(e.Get() != nullptr);
    EXPECT_EQ("Unable to cast object of type 'MorvaEngine.GameObject' to type 'MorvaEngine.Transform'.", Utf8(e->get_Message()));
    Raised<System::InvalidCastException>([] { Resources::GetBuiltinResource<Transform>(Str("Arial.ttf")); });
    // With null as the answer the same Transform request must pass: null can be cast to any
    // reference type, so a missing asset gives null and no exception.
    Recorder().SetObjectResult(kLoad, nullptr);
    EXPECT_TRUE(Resources::Load<Transform>(Str("Missing")).Get() == nullptr);
    Recorder().SetObjectResult(kBuiltin, nullptr);
    EXPECT_TRUE(Resources::GetBuiltinResource<Transform>(Str("Missing.ttf")).Get() == nullptr);
}

TEST_F(ScenesScreenTest, EveryReadOfARequestsAssetLooksItUpAgain)
{
    Ref<ResourceRequest> request = Request("Sounds/Deal", TypeOf<GameObject>());
    Ref<GameObject> first = Engine().CreateGameObject("first");
    Recorder().SetObjectResult(kLoad, first.GetObject());
    EXPECT_TRUE(ReferenceEquals(first, request->get_asset()));
    Ref<GameObject> second = Engine().CreateGameObject("second");
    // The answer changes between the two reads. A request that kept its first result would return
    // the object named first again and make only one Load call, not the two counted below.
    Recorder().SetObjectResult(kLoad, second.GetObject());
    EXPECT_TRUE(ReferenceEquals(second, request->get_asset()));
    ASSERT_EQ(2u, Recorder().Count(kLoad));
    EXPECT_EQ("\"Sounds/Deal\", typeof(MorvaEngine.GameObject)", Recorder().Last(kLoad)->args);
}

// [SECTION] Scenes
TEST_F(ScenesScreenTest, ScenesAreEqualByHandleOnly)
{
    const Scene scene = SceneOf(3);
    EXPECT_TRUE(scene.Equals(Box(SceneOf(3))));
    EXPECT_FALSE(scene.Equals(Box(SceneOf(4))));
    // Equals has to look at the boxed value's class before its handle; comparing the number alone
    // would make the integer 3 equal to scene 3.
    EXPECT_FALSE(scene.Equals(Box((int32_t)3)));  // a boxed int of the same value
    EXPECT_FALSE(scene.Equals(nullptr));
    // The hash is the handle itself, so scenes that are equal also hash alike, as hashed
    // collections require.
    EXPECT_EQ(3, scene.GetHashCode());
    EXPECT_EQ(3, scene.get_handle());
}

TEST_F(ScenesScreenTest, OnlyModeOneLoadsAdditively)
{
    struct Case
    {
        int32_t mode;
        const char* args;
    };
    // The third argument is the additive flag and -1 is the index passed when loading by name.
    // Mode 5 is there to tell a test for 1 from a test for non-zero: it must give false, as mode 0
    // does.
    const Case cases[] = { { 1, "\"Hall\", -1, true, false" }, { 0, "\"Hall\", -1, false, false" }, { 5, "\"Hall\", -1, false, false" } };
    for (const Case& c : cases)
    {
        SceneManager::LoadSceneAsync(Str("Hall"), (LoadSceneMode)c.mode);
        EXPECT_EQ(c.args, Recorder().Last(kLoadScene)->args) << c.mode;
    }
}

TEST_F(ScenesScreenTest, UnloadSceneAnswersSuccessAndRaisesForAnUnknownScene)
{
    // The fake knows one loaded scene. The first UnloadScene takes it out, so the second call with
    // the same name meets an unknown scene and raises.
    fake_engine::Forwarders().loadedScenes = { "Hall" };
    EXPECT_TRUE(SceneManager::UnloadScene(Str("Hall")));
    EXPECT_EQ("Scene to unload is invalid", RaisedMessage<System::ArgumentException>([] { SceneManager::UnloadScene(Str("Hall")); }));
}

TEST_F(ScenesScreenTest, SceneEventsReachTheirSlotsOnlyWhenSet)
{
    // An event without a handler has to be a quiet no-op, since the engine sends these whether or
    // not a script listens.
    SceneManager::Internal_SceneLoaded(SceneOf(1), LoadSceneMode::Single);  // all slots null
    SceneManager::Internal_SceneUnloaded(SceneOf(1));
    SceneManager::Internal_ActiveSceneChanged(SceneOf(1), SceneOf(2));

    Ref<SceneLog> log = New<SceneLog>();
    // The delegate's type arguments must match the handler's parameters, here Scene and
    // LoadSceneMode.
    SetSlot("sceneLoaded", Events::MorvaAction<Scene, LoadSceneMode>::Bind<&SceneLog::Loaded>(log));
    SceneManager::Internal_SceneLoaded(SceneOf(7), LoadSceneMode::Additive);
    EXPECT_EQ(7, log->first);
    EXPECT_EQ(1, log->second);
    SceneManager::Internal_SceneUnloaded(SceneOf(8));  // its slot is still null
    // Still 1: the unload event went to its own empty slot and did not reach the handler bound to
    // sceneLoaded.
    EXPECT_EQ(1, log->calls);

    SetSlot("sceneUnloaded", Events::MorvaAction<Scene>::Bind<&SceneLog::Unloaded>(log));
    SceneManager::Internal_SceneUnloaded(SceneOf(8));
    EXPECT_EQ(8, log->first);

    SetSlot("activeSceneChanged", Events::MorvaAction<Scene, Scene>::Bind<&SceneLog::Changed>(log));
    // Previous comes before next: 8 lands in first and 9 in second, so swapped arguments would
    // show.
    SceneManager::Internal_ActiveSceneChanged(SceneOf(8), SceneOf(9));
    EXPECT_EQ(8, log->first);
    EXPECT_EQ(9, log->second);
    // One call each from Loaded, Unloaded and Changed; the three events sent while the slots were
    // null left no trace.
    EXPECT_EQ(3, log->calls);
}

TEST_F(ScenesScreenTest, TheEngineFindsTheSceneEntryPointsByName)
{
    using System::Reflection::BindingFlags;
    struct Case
    {
        const char* name;
        int32_t parameters;
    };
    // The engine looks these up by text, so renaming a method breaks the link without a compile
    // error. The parameter count is checked too, because a caller by name has to pass a matching
    // argument list.
    const Case cases[] = { { "Internal_SceneLoaded", 2 }, { "Internal_SceneUnloaded", 1 }, { "Internal_ActiveSceneChanged", 2 } };
    for (const Case& c : cases)
    {
        // Both flags are needed: the lookup returns only methods that are static and not public,
        // so making one of them public would fail here.
        Ref<System::Reflection::MethodInfo> method = TypeOf<SceneManager>()->GetMethod(Str(c.name), BindingFlags::Static | BindingFlags::NonPublic);
        ASSERT_TRUE(method.Get() != nullptr) << c.name;
        EXPECT_EQ(c.parameters, method->GetParameters()->get_Length()) << c.name;
    }
}

// [SECTION] Screen, resolutions, system facts
TEST_F(ScenesScreenTest, ScreenMembersPassTheirValues)
{
    Screen::SetResolution(1136, 640, true);
    // The form without a refresh rate fills in 0 as the fourth argument, while the four-argument
    // form passes its own value on.
    EXPECT_EQ("1136, 640, true, 0", Recorder().Last(kSetResolution)->args);
    Screen::SetResolution(640, 1136, false, 60);
    EXPECT_EQ("640, 1136, false, 60", Recorder().Last(kSetResolution)->args);
    Screen::set_sleepTimeout(-1);
    EXPECT_EQ("-1", Recorder().Last("MorvaEngine.Screen::set_sleepTimeout(System.Int32)")->args);
    Recorder().SetResult("MorvaEngine.Screen::get_dpi()", 326.0f);
    EXPECT_EQ(326.0f, Screen::get_dpi());
}

TEST_F(ScenesScreenTest, ResolutionTextAndLayout)
{
    EXPECT_EQ("1136 x 640 @ 60Hz", Utf8(ResolutionOf(1136, 640, 60).ToString()));
    // The offsets count 16 bytes ahead of the first field. With 4-byte integers in order, the
    // width is at 16, the height at 20 and the refresh rate at 24; native code that shares this
    // layout depends on it.
    EXPECT_EQ(16, QuoraxFieldGetOffset(FieldOf(TypeOf<Resolution>(), "m_Width")->Field()));
    EXPECT_EQ(24, QuoraxFieldGetOffset(FieldOf(TypeOf<Resolution>(), "m_RefreshRate")->Field()));
}

TEST_F(ScenesScreenTest, SystemFactsComeFromTheEngine)
{
    Recorder().SetObjectResult("MorvaEngine.SystemInfo::get_deviceUniqueIdentifier()", Str("5f1c").GetObject());
    EXPECT_EQ("5f1c", Utf8(SystemInfo::get_deviceUniqueIdentifier()));
    // No answer was set for this call, and the recorder then gives 0.
    EXPECT_EQ(0, SystemInfo::get_operatingSystemFamily());
}

// [SECTION] Rows of the internal-call table
namespace
{
    // Each row pairs a member's name, written with short type names, with a lambda that calls it.
    // Nothing is called while the array is built; objects and strings are made when a row is run,
    // so they need a runtime that is already up.
    const InternalCallRow kScreenRows[] = {
        { "MorvaEngine.Resources.Load(String,Type)", [] { Resources::Load(Str("p"), TypeOf<GameObject>()); } },
        { "MorvaEngine.Resources.GetBuiltinResource(Type,String)", [] { Resources::GetBuiltinResource(TypeOf<GameObject>(), Str("p")); } },
        { "MorvaEngine.Resources.UnloadUnusedAssets()", [] { Resources::UnloadUnusedAssets(); } },
        { "MorvaEngine.Resources.Load<T>(String)", [] { Resources::Load<GameObject>(Str("p")); } },
        { "MorvaEngine.Resources.GetBuiltinResource<T>(String)", [] { Resources::GetBuiltinResource<GameObject>(Str("p")); } },
        { "MorvaEngine.ResourceRequest.asset", [] { Request("p", TypeOf<GameObject>())->get_asset(); } },
        { "MorvaEngine.SceneManagement.SceneManager.LoadSceneAsync(String,LoadSceneMode)",
          [] { SceneManager::LoadSceneAsync(Str("Hall"), LoadSceneMode::Additive); } },
        { "MorvaEngine.SceneManagement.SceneManager.UnloadScene(String)", [] { SceneManager::UnloadScene(Str("Hall")); } },
        { "MorvaEngine.Screen.width", [] { Screen::get_width(); } },
        { "MorvaEngine.Screen.height", [] { Screen::get_height(); } },
        { "MorvaEngine.Screen.dpi", [] { Screen::get_dpi(); } },
        { "MorvaEngine.Screen.sleepTimeout", [] { Screen::set_sleepTimeout(30); } },
        { "MorvaEngine.Screen.SetResolution(Int32,Int32,Boolean,Int32)", [] { Screen::SetResolution(1, 2, true, 3); } },
        { "MorvaEngine.Screen.SetResolution(Int32,Int32,Boolean)", [] { Screen::SetResolution(1, 2, true); } },
        { "MorvaEngine.SystemInfo.operatingSystemFamily", [] { SystemInfo::get_operatingSystemFamily(); } },
        { "MorvaEngine.SystemInfo.deviceUniqueIdentifier", [] { SystemInfo::get_deviceUniqueIdentifier(); } },
    };
    // Built during static initialization, before main. It has to stay below the array, because
    // objects in one source file are initialized in the order of their definitions.
    InternalCallBlock s_ScreenBlock(kScreenRows);
}

}  // namespace scenes_screen_tests
