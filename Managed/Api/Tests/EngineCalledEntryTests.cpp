// The classes the engine calls or reads by name: the waits, MorvaException, SetupCoroutine,
// the unhandled-exception handler, the video player's callbacks and the attribute data.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include <math.h>

#include <string>
#include <vector>

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Animation/StateMachineBehaviour.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Attributes.h"
#include "Managed/Api/Core/MorvaException.h"
#include "Managed/Api/Core/SetupCoroutine.h"
#include "Managed/Api/Core/UnhandledExceptionHandler.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Video/VideoPlayer.h"

namespace engine_called_entry_tests
{

using namespace api_test;
using namespace MorvaEngine;
using fake_engine::Recorder;

namespace
{
    // Plays the engine's part: the tests call the entry points directly or look them up by name,
    // then check return values, stored fields, recorded native calls, log entries or the events
    // noted by handlers. InvokeTarget and QuietState are script classes registered in
    // "Assembly-CSharp.dll" for the tests that need a user's class. Time comes from the fake
    // engine and moves only when a test sets it. The video and rect transform tests share
    // s_VideoEvents, so each clears it before subscribing. Handlers on static events outlive the
    // object they report on, so their tests remove them or count relative to what is already
    // subscribed.
    class EngineCalledEntryTest : public ApiTest
    {
    };

    // Methods SetupCoroutine.InvokeMember calls by name.
    class InvokeTarget final : public System::Object
    {
        QUORAX_CLASS(InvokeTarget, "", "InvokeTarget", System::Object)

    public:
        Ref<System::String> Ping() { return QUORAX_STR("pong"); }
        Ref<System::String> Echo(Ref<System::Object> value) { return value->ToString(); }
        // Has no initializer, yet the test expects exactly 1 after a single call of Hidden, so a
        // new object must start with 0 here.
        int32_t pings;

    private:
        // Returns nothing, so the counter is the only sign that the call by name arrived.
        void Hidden() { ++pings; }
    };

    // Overrides nothing: no callback has an effect.
    class QuietState final : public StateMachineBehaviour
    {
        QUORAX_CLASS(QuietState, "", "QuietState", StateMachineBehaviour)
    };

    // Count and Last search the recorded calls by this text, so it must match the binding's full
    // name, parameter types included.
    constexpr const char* kNativeHandler =
        "MorvaEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler(System.String,System.String,System.String)";

    // At file scope because the handlers are lambdas without captures.
    std::vector<std::string> s_VideoEvents;  // also the rect transforms' notifications
}

QUORAX_REGISTER(InvokeTarget, "Assembly-CSharp.dll")
{
    QUORAX_FIELD(pings);
    QUORAX_METHOD(Ping);
    QUORAX_METHOD(Echo);
    // The private flag belongs to the registration; it is what makes the call of Hidden a test of
    // non-public lookup.
    QUORAX_METHOD(Hidden, QUORAX_PRIVATE);
}

QUORAX_REGISTER(QuietState, "Assembly-CSharp.dll")
{
    QUORAX_CONSTRUCTOR();
}

TEST_F(EngineCalledEntryTest, WaitLayoutsAndStoredValues)
{
    const QuoraxField* field = QuoraxClassGetFieldFromName(ClassOf<WaitForSeconds>(), "seconds");
    ASSERT_TRUE(field != nullptr);
    // Checked before the loop, which reads the float straight from byte 16 of the object.
    EXPECT_EQ(16, QuoraxFieldGetOffset(field));
    // Zero, a negative value and NaN show that the constructor neither clamps nor rejects its
    // argument.
    const float values[] = { 1.0f, 0.0f, -2.0f, NAN };
    for (float v : values)
    {
        Ref<WaitForSeconds> wait = New<WaitForSeconds>(v);
        float stored;
        __builtin_memcpy(&stored, reinterpret_cast<const char*>(wait.Get()) + 16, sizeof(stored));
        // Compares bits because NaN is unequal to itself: a comparison of floats would fail even
        // when the value was stored correctly.
        EXPECT_EQ(BitsOf(v), BitsOf(stored)) << "stored unchecked";
    }
    EXPECT_TRUE(QuoraxClassHasParent(ClassOf<WaitForEndOfFrame>(), ClassOf<YieldInstruction>()));
    EXPECT_TRUE(QuoraxClassHasParent(ClassOf<WaitForFixedUpdate>(), ClassOf<YieldInstruction>()));
    EXPECT_TRUE(QuoraxClassHasParent(ClassOf<Coroutine>(), ClassOf<YieldInstruction>()));
}

TEST_F(EngineCalledEntryTest, RealtimeWaitIgnoresTheTimeScale)
{
    // With a scale of 0, a wait measured in scaled time would never end.
    Engine().timeScale = 0.0f;
    Engine().realtimeSinceStartup = 10.0f;
    Ref<WaitForRealtimeSeconds> wait = New<WaitForRealtimeSeconds>(1.0f);
    // The constructor stores the end time, not the duration: 10 + 1 = 11.
    EXPECT_EQ(11.0f, wait->waitTime);
    EXPECT_TRUE(wait->get_isWaiting());
    // Just before the end, 10.999 < 11, MoveNext still answers true. At exactly 11 the wait is
    // over, so the comparison is strict.
    Engine().realtimeSinceStartup = 10.999f;
    EXPECT_TRUE(wait->MoveNext());
    Engine().realtimeSinceStartup = 11.0f;
    EXPECT_FALSE(wait->get_isWaiting());
}

TEST_F(EngineCalledEntryTest, MorvaExceptionHResult)
{
    Ref<MorvaException> plain = New<MorvaException>();
    Ref<MorvaException> withMessage = New<MorvaException>(QUORAX_STR("Transform child out of bounds"));
    Ref<MorvaException> withInner = New<MorvaException>(QUORAX_STR("outer"), New<System::InvalidOperationException>());
    // Each of the three constructors has to set the code itself or through a shared path; a
    // constructor that kept the base class's value would fail here.
    for (const Ref<MorvaException>& e : { plain, withMessage, withInner })
        EXPECT_EQ(-2147467261, e->get_HResult());
    EXPECT_EQ(Utf8(ApiTexts::MorvaExceptionDefault()), Utf8(plain->get_Message()));
    EXPECT_EQ("Transform child out of bounds", Utf8(withMessage->get_Message()));
    EXPECT_TRUE(withInner->get_InnerException().Get() != nullptr);
    // Tests the direct parent, so a class inserted between the two would fail, unlike with the
    // HasParent checks elsewhere.
    EXPECT_EQ(ClassOf<System::Exception>(), QuoraxClassGetParent(ClassOf<MorvaException>()));
}

TEST_F(EngineCalledEntryTest, InvokeMoveNextWritesTheStepResult)
{
    // Both the iterator and the result address are null. An ArgumentException, not a
    // NullReferenceException, shows that the address is checked before the iterator is used.
    Raised<System::ArgumentException>([] { SetupCoroutine::InvokeMoveNext(nullptr, System::IntPtr{ nullptr }); });
    Engine().realtimeSinceStartup = 0.0f;
    Ref<WaitForRealtimeSeconds> wait = New<WaitForRealtimeSeconds>(1.0f);
    // Starts at 7, a value neither step writes, so a call that left the byte alone would be
    // noticed.
    uint8_t result = 7;
    // The wait ends at 1. At time 0 MoveNext answers true and the byte becomes 1; at time 2 it
    // answers false and the byte becomes 0.
    SetupCoroutine::InvokeMoveNext(wait, System::IntPtr{ &result });
    EXPECT_EQ(1, result);
    Engine().realtimeSinceStartup = 2.0f;
    SetupCoroutine::InvokeMoveNext(wait, System::IntPtr{ &result });
    EXPECT_EQ(0, result);
}

TEST_F(EngineCalledEntryTest, InvokeMemberByNameAndArgumentCount)
{
    Ref<InvokeTarget> target = New<InvokeTarget>();
    // A null value selects the overload without parameters; a value that isn't null, as for Echo,
    // is passed as the single argument. The result comes back as a plain object, hence the cast.
    EXPECT_EQ("pong", Utf8(Cast<System::String>(SetupCoroutine::InvokeMember(target, QUORAX_STR("Ping"), nullptr))));
    EXPECT_EQ("7", Utf8(Cast<System::String>(SetupCoroutine::InvokeMember(target, QUORAX_STR("Echo"), QUORAX_STR("7")))));
    SetupCoroutine::InvokeMember(target, QUORAX_STR("Hidden"), nullptr);
    EXPECT_EQ(1, target->pings) << "non-public methods are found";
    Raised<System::MissingMethodException>([&] { SetupCoroutine::InvokeMember(target, QUORAX_STR("Nope"), nullptr); });
    // A value where the method takes none: no such overload.
    Raised<System::MissingMethodException>([&] { SetupCoroutine::InvokeMember(target, QUORAX_STR("Ping"), Box(1)); });
}

TEST_F(EngineCalledEntryTest, UnhandledExceptionsLogTheChainThenReachTheEngine)
{
    UnhandledExceptionHandler::RegisterUECatcher();
    Ref<System::Exception> inner = New<System::InvalidOperationException>(QUORAX_STR("inner"));
    Ref<System::Exception> middle = New<System::Exception>(QUORAX_STR("middle"), inner);
    // Three exceptions deep, so one pass of the handler logs three entries, outermost first.
    Ref<MorvaException> outer = New<MorvaException>(QUORAX_STR("outer"), middle);
    {
        // The block ends this sink before the second one is created, so the closing check that
        // nothing was logged sees only its own entries.
        fake_engine::LogSink sink;
        Recorder().Reset();
        QuoraxReportUnhandledException(outer.GetObject());
        ASSERT_GE(Recorder().Count(kNativeHandler), 1u);
        // Measured, not assumed to be 1, because the handler may already be subscribed from
        // before. Each subscription makes one native call and three log entries: with two of them,
        // 2 calls and 6 entries.
        const size_t perReport = Recorder().Count(kNativeHandler);
        ASSERT_EQ(3u * perReport, sink.entries.size());
        EXPECT_EQ("MorvaEngine.MorvaException: outer", sink.entries[0].message);
        EXPECT_EQ("System.Exception: middle", sink.entries[1].message);
        EXPECT_EQ("System.InvalidOperationException: inner", sink.entries[2].message);
        // The native call gets the type and message of the outermost exception only; the inner
        // ones appear just in the log.
        EXPECT_EQ("\"MorvaEngine.MorvaException\", \"outer\", null", Recorder().Last(kNativeHandler)->args);

        // A second registration subscribes the same handler once more.
        UnhandledExceptionHandler::RegisterUECatcher();
        // Clears the recorded calls but not the sink, so only the native calls are counted after
        // the second registration.
        Recorder().Reset();
        QuoraxReportUnhandledException(outer.GetObject());
        EXPECT_EQ(perReport + 1, Recorder().Count(kNativeHandler));
    }
    // Something that is no exception: three null texts, nothing logged.
    Ref<System::UnhandledExceptionEventArgs> args = New<System::UnhandledExceptionEventArgs>(QUORAX_STR("x"), true);
    fake_engine::LogSink sink;
    Recorder().Reset();
    // Called directly, since the case needs event arguments whose exception object is a string.
    UnhandledExceptionHandler::HandleUnhandledException(nullptr, args);
    EXPECT_EQ("null, null, null", Recorder().Last(kNativeHandler)->args);
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(EngineCalledEntryTest, VideoCallbacksReachOnlyTheirSubscribers)
{
    using Video::VideoPlayer;
    Ref<GameObject> go = Engine().CreateGameObject("Screen");
    Ref<VideoPlayer> player = Cast<VideoPlayer>(Engine().AddComponent(go, ClassOf<VideoPlayer>()));
    s_VideoEvents.clear();
    VideoPlayer::InvokeStartedCallback_Internal(player);  // nobody subscribed
    player->frameReady.Add(VideoPlayer::PlayerFrameHandler::Create(
        [](Ref<VideoPlayer>, int64_t frame) { s_VideoEvents.push_back("frame " + std::to_string(frame)); }));
    player->errorReceived.Add(VideoPlayer::PlayerErrorHandler::Create(
        [](Ref<VideoPlayer>, Ref<System::String> message) { s_VideoEvents.push_back("error " + Utf8(message)); }));
    player->started.Add(VideoPlayer::PlayerEventHandler::Create([](Ref<VideoPlayer>) { s_VideoEvents.push_back("started"); }));
    // Larger than 32 bits can hold: a frame number cut to 32 bits would arrive as 705032704.
    VideoPlayer::InvokeFrameReadyCallback_Internal(player, 5000000000LL);
    VideoPlayer::InvokeErrorReceivedCallback_Internal(player, QUORAX_STR("decode"));
    VideoPlayer::InvokeStartedCallback_Internal(player);
    // This callback and the next three have no subscriber. They must neither raise nor reach the
    // handlers above, so the expected list stays at three entries.
    VideoPlayer::InvokePrepareCompletedCallback_Internal(player);
    VideoPlayer::InvokeLoopPointReachedCallback_Internal(player);
    VideoPlayer::InvokeFrameDroppedCallback_Internal(player);
    VideoPlayer::InvokeSeekCompletedCallback_Internal(player);
    EXPECT_EQ((std::vector<std::string>{ "frame 5000000000", "error decode", "started" }), s_VideoEvents);
    // The handlers live on the player, so without one there is nothing to look them up on.
    Raised<System::NullReferenceException>([] { VideoPlayer::InvokeStartedCallback_Internal(nullptr); });
}

TEST_F(EngineCalledEntryTest, ReapplyingDrivenPropertiesReachesEveryHandlerInOrder)
{
    Ref<GameObject> go = Engine().CreateGameObject("Panel");
    Ref<RectTransform> panel = Cast<RectTransform>(Engine().AddComponent(go, ClassOf<RectTransform>()));
    s_VideoEvents.clear();
    RectTransform::SendReapplyDrivenProperties(panel);  // nobody listens
    Ref<RectTransform::ReapplyHandler> first = RectTransform::ReapplyHandler::Create([](Ref<RectTransform> driven) {
        s_VideoEvents.push_back(std::string("first ") + (driven.Get() != nullptr ? "panel" : "null"));
    });
    Ref<RectTransform::ReapplyHandler> second =
        RectTransform::ReapplyHandler::Create([](Ref<RectTransform>) { s_VideoEvents.push_back("second"); });
    // The event is static, so both handlers stay subscribed until removed below; one left behind
    // would write into the list during later tests.
    RectTransform::add_reapplyDrivenProperties(first);
    RectTransform::add_reapplyDrivenProperties(second);
    RectTransform::SendReapplyDrivenProperties(panel);
    RectTransform::remove_reapplyDrivenProperties(first);
    // The driven transform is passed on unchecked: with null, the remaining handler still runs.
    RectTransform::SendReapplyDrivenProperties(nullptr);
    RectTransform::remove_reapplyDrivenProperties(second);
    RectTransform::SendReapplyDrivenProperties(panel);
    // The first send adds "first panel" and "second", the one after the removal adds "second", and
    // the last finds no handler and adds nothing.
    EXPECT_EQ((std::vector<std::string>{ "first panel", "second", "second" }), s_VideoEvents);
}

TEST_F(EngineCalledEntryTest, EngineLooksTheseUpByName)
{
    struct Row
    {
        const char* nameSpace;
        const char* className;
        const char* method;
        // Part of the lookup, which is how the two OnStateEnter overloads with 3 and 4 parameters
        // get separate rows. Unused when method is null.
        int32_t parameters;
    };
    const Row rows[] = {
        { "MorvaEngine", "SetupCoroutine", "InvokeMoveNext", 2 },
        { "MorvaEngine", "SetupCoroutine", "InvokeMember", 3 },
        { "MorvaEngine", "UnhandledExceptionHandler", "RegisterUECatcher", 0 },
        { "MorvaEngine", "MorvaException", nullptr, 0 },
        { "MorvaEngine", "YieldInstruction", nullptr, 0 },
        { "MorvaEngine", "WaitForSeconds", nullptr, 0 },
        { "MorvaEngine", "WaitForFixedUpdate", nullptr, 0 },
        { "MorvaEngine", "WaitForEndOfFrame", nullptr, 0 },
        { "MorvaEngine", "SerializeField", nullptr, 0 },
        { "MorvaEngine", "SerializePrivateVariables", nullptr, 0 },
        { "MorvaEngine", "PreferBinarySerialization", nullptr, 0 },
        { "MorvaEngine", "RectTransform", "SendReapplyDrivenProperties", 1 },
        { "MorvaEngine", "StateMachineBehaviour", "OnStateEnter", 3 },
        { "MorvaEngine", "StateMachineBehaviour", "OnStateEnter", 4 },
        { "MorvaEngine", "StateMachineBehaviour", "OnStateMachineExit", 3 },
        { "MorvaEngine.Video", "VideoPlayer", "InvokePrepareCompletedCallback_Internal", 1 },
        { "MorvaEngine.Video", "VideoPlayer", "InvokeFrameReadyCallback_Internal", 2 },
        { "MorvaEngine.Video", "VideoPlayer", "InvokeLoopPointReachedCallback_Internal", 1 },
        { "MorvaEngine.Video", "VideoPlayer", "InvokeStartedCallback_Internal", 1 },
        { "MorvaEngine.Video", "VideoPlayer", "InvokeFrameDroppedCallback_Internal", 1 },
        { "MorvaEngine.Video", "VideoPlayer", "InvokeErrorReceivedCallback_Internal", 2 },
        { "MorvaEngine.Video", "VideoPlayer", "InvokeSeekCompletedCallback_Internal", 1 },
    };
    const QuoraxImage* image = QuoraxImageFromName("MorvaEngine.dll");
    for (const Row& row : rows)
    {
        const QuoraxClass* klass = QuoraxClassFromName(image, row.nameSpace, row.className);
        // Stops the test, because the method lookup below needs the class. A missing method is
        // only noted, so one run lists them all.
        ASSERT_TRUE(klass != nullptr) << row.className;
        if (row.method != nullptr)
        {
            EXPECT_TRUE(QuoraxClassGetMethodFromName(klass, row.method, row.parameters) != nullptr) << row.className << "::" << row.method;
        }
    }
}

TEST_F(EngineCalledEntryTest, StateMachineCallbacksDoNothingUnlessOverridden)
{
    Ref<QuietState> state = New<QuietState>();
    // Taken after the object is created, so that only native calls made by the two callbacks could
    // change the count.
    const size_t before = Recorder().All().size();
    state->OnStateEnter(nullptr, AnimatorStateInfo{}, 0);
    state->OnStateMachineExit(nullptr, 0, nullptr);
    EXPECT_EQ(before, Recorder().All().size());
    EXPECT_TRUE(QuoraxClassHasParent(ClassOf<StateMachineBehaviour>(), ClassOf<ScriptableObject>()));
}

TEST_F(EngineCalledEntryTest, AttributeConstructorsStoreTheirData)
{
    Ref<NativeClassNameAttribute> native = New<NativeClassNameAttribute>(QUORAX_STR("UI::RectTransform"));
    EXPECT_EQ("UI::RectTransform", Utf8(native->get_QualifiedNativeName()));
    // The setter replaces the value the constructor stored; both go through the same property.
    native->set_QualifiedNativeName(QUORAX_STR("UI::Canvas"));
    EXPECT_EQ("UI::Canvas", Utf8(native->get_QualifiedNativeName()));
    // With the name alone, nested namespaces are not included; the second argument turns them on.
    EXPECT_FALSE(New<Internal::NamespaceHintAttribute>(QUORAX_STR("Game"))->get_IncludeNested());
    EXPECT_TRUE(New<Internal::NamespaceHintAttribute>(QUORAX_STR("Game"), true)->get_IncludeNested());
    EXPECT_EQ(8.0f, New<Internal::SpacingHintAttribute>()->height);
    EXPECT_EQ(3.0f, New<Internal::SpacingHintAttribute>(3.0f)->height);
    Ref<Internal::LineRangeHintAttribute> range = New<Internal::LineRangeHintAttribute>(2, 5);
    EXPECT_EQ(2, range->minLines);
    EXPECT_EQ(5, range->maxLines);
    Ref<Internal::TypeReferenceAttribute> types = New<Internal::TypeReferenceAttribute>(TypeOf<GameObject>(), TypeOf<Transform>());
    EXPECT_TRUE(ReferenceEquals(TypeOf<Transform>(), types->get_SecondType()));
    // The one-argument constructor leaves the second type null instead of repeating the first.
    EXPECT_TRUE(New<Internal::TypeReferenceAttribute>(TypeOf<GameObject>())->get_SecondType().Get() == nullptr);
}

}  // namespace engine_called_entry_tests
