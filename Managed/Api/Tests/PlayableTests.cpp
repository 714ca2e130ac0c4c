// Playables against the fake engine's graph: nodes with versions, and the engine's handle check
// before every node call (a handle never created, a deleted node, a null node).
#include "Managed/Api/Tests/ApiTestSupport.h"

#include <math.h>

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Animation/Playables.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Platform/ClassLibrary/Collections/Comparers.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace playable_tests
{

using namespace api_test;
using namespace MorvaEngine;
using namespace MorvaEngine::Experimental::Director;
using fake_engine::NameHash;
using fake_engine::Recorder;

namespace
{
    using ClipInfoList = System::Collections::Generic::List<AnimatorClipInfo>;
    using Controller = AnimatorControllerPlayable;

    // The node operation test compares this text and the two after it as prefixes, so a raised
    // message may go on after the text but must begin with it. Each belongs to one kind of bad
    // handle: never created, deleted, or with a null node.
    const char* const kNeverCreated =
        "The playable passed as an argument is invalid. To create a valid playable, please use the appropriate Create method";
    const char* const kDeleted = "The playable passed as an argument is invalid. It may have been deleted.";
    const char* const kNullNode =
        "The playable passed as an argument is null. Call IsValid() on playables to verify that they are valid before you use them.";

    template<class T>
    Ref<T> NewPlayable(const PlayableHandle& handle)
    {
        return Ref<T>::FromObject(fake_engine::NewPlayable(ClassOf<T>(), handle));
    }

    // A null node with version 0 is the handle of a playable that was never created. A null node
    // with a nonzero version is a different case: node calls raise another exception for it,
    // although neither handle is valid.
    PlayableHandle NullHandle() { return PlayableHandle{ nullptr, 0 }; }

    // One node operation, on an object of its class whose handle is given.
    struct NodeOperation
    {
        // The source text of the call. It goes into the trace, because the test's own name holds
        // just an index.
        const char* name;
        // A function and not the class itself, so the class is looked up when the test runs and
        // not when the table is built.
        const QuoraxClass* (*klass)();
        // A plain function pointer, so the lambda behind it can capture nothing and gets its
        // object through the parameter. Whatever the operation returns is dropped.
        void (*run)(QuoraxObject* playable);
    };

    template<class T> const QuoraxClass* K() { return ClassOf<T>(); }
    template<class T> Ref<T> As_(QuoraxObject* o) { return Ref<T>::FromObject(o); }
    Ref<Controller> C(QuoraxObject* o) { return As_<Controller>(o); }
    Ref<AnimationClipPlayable> Clip(QuoraxObject* o) { return As_<AnimationClipPlayable>(o); }
    Ref<AnimationOffsetPlayable> Offset(QuoraxObject* o) { return As_<AnimationOffsetPlayable>(o); }
    Ref<System::String> S(const char* s) { return Str(s); }

// Turns one call into a table row: its text, its class lookup and a lambda that runs it on the
// object p. Body has to be a single macro argument, so commas may stand only inside parentheses,
// as in SetFloat(1, 1.0f); a bare comma would split it in two.
#define OP(Class, Body) { #Body, &K<Class>, [](QuoraxObject* p) { Body; } }
    // Overloads by name and by number have their own rows, because each must hand on the handle
    // itself. A row's position becomes its test name, so a row put in the middle renames those
    // after it; adding at the end keeps the names. The static GetAnimatorControllerInternal gets
    // the object's handle field directly, so the address check holds for it too.
    const NodeOperation kNodeOperations[] = {
        OP(AnimationClipPlayable, Clip(p)->GetAnimationClip()),
        OP(AnimationClipPlayable, Clip(p)->GetSpeed()),
        OP(AnimationClipPlayable, Clip(p)->SetSpeed(2.0f)),
        OP(AnimationClipPlayable, Clip(p)->GetApplyFootIK()),
        OP(AnimationClipPlayable, Clip(p)->SetApplyFootIK(true)),
        OP(AnimationClipPlayable, Clip(p)->GetRemoveStartOffset()),
        OP(AnimationClipPlayable, Clip(p)->SetRemoveStartOffset(true)),
        OP(AnimationOffsetPlayable, Offset(p)->GetPosition()),
        OP(AnimationOffsetPlayable, Offset(p)->SetPosition(Vector3(1.0f, 2.0f, 3.0f))),
        OP(AnimationOffsetPlayable, Offset(p)->GetRotation()),
        OP(AnimationOffsetPlayable, Offset(p)->SetRotation(Quaternion(0.0f, 0.0f, 0.0f, 1.0f))),
        OP(Controller, C(p)->GetFloat(S("Speed"))),
        OP(Controller, C(p)->GetFloat(1)),
        OP(Controller, C(p)->SetFloat(S("Speed"), 1.0f)),
        OP(Controller, C(p)->SetFloat(1, 1.0f)),
        OP(Controller, C(p)->GetBool(S("Open"))),
        OP(Controller, C(p)->GetBool(1)),
        OP(Controller, C(p)->SetBool(S("Open"), true)),
        OP(Controller, C(p)->SetBool(1, true)),
        OP(Controller, C(p)->GetInteger(S("Seat"))),
        OP(Controller, C(p)->GetInteger(1)),
        OP(Controller, C(p)->SetInteger(S("Seat"), 2)),
        OP(Controller, C(p)->SetInteger(1, 2)),
        OP(Controller, C(p)->SetTrigger(S("Deal"))),
        OP(Controller, C(p)->SetTrigger(1)),
        OP(Controller, C(p)->ResetTrigger(S("Deal"))),
        OP(Controller, C(p)->ResetTrigger(1)),
        OP(Controller, C(p)->IsParameterControlledByCurve(S("Speed"))),
        OP(Controller, C(p)->IsParameterControlledByCurve(1)),
        OP(Controller, C(p)->get_layerCount()),
        OP(Controller, C(p)->GetLayerName(0)),
        OP(Controller, C(p)->GetLayerIndex(S("Base"))),
        OP(Controller, C(p)->GetLayerWeight(0)),
        OP(Controller, C(p)->SetLayerWeight(0, 0.5f)),
        OP(Controller, C(p)->GetCurrentAnimatorStateInfo(0)),
        OP(Controller, C(p)->GetNextAnimatorStateInfo(0)),
        OP(Controller, C(p)->GetAnimatorTransitionInfo(0)),
        OP(Controller, C(p)->GetCurrentAnimatorClipInfo(0)),
        OP(Controller, C(p)->GetNextAnimatorClipInfo(0)),
        OP(Controller, C(p)->GetCurrentAnimatorClipInfo(0, New<ClipInfoList>())),
        OP(Controller, C(p)->GetNextAnimatorClipInfo(0, New<ClipInfoList>())),
        OP(Controller, C(p)->GetCurrentAnimatorClipInfoCount(0)),
        OP(Controller, C(p)->GetNextAnimatorClipInfoCount(0)),
        OP(Controller, C(p)->IsInTransition(0)),
        OP(Controller, C(p)->ResolveHash(5)),
        OP(Controller, C(p)->HasState(0, 5)),
        OP(Controller, C(p)->get_parameterCount()),
        OP(Controller, C(p)->GetParameter(0)),
        OP(Controller, Controller::GetAnimatorControllerInternal(C(p)->handle)),
        OP(Controller, C(p)->CrossFadeInFixedTime(S("Deal"), 0.2f)),
        OP(Controller, C(p)->CrossFadeInFixedTime(5, 0.2f, 1, 0.5f)),
        OP(Controller, C(p)->CrossFade(S("Deal"), 0.2f)),
        OP(Controller, C(p)->CrossFade(5, 0.2f, 1, 0.5f)),
        OP(Controller, C(p)->PlayInFixedTime(S("Deal"))),
        OP(Controller, C(p)->PlayInFixedTime(5, 1, 0.5f)),
        OP(Controller, C(p)->Play(S("Deal"))),
        OP(Controller, C(p)->Play(5, 1, 0.5f)),
    };
#undef OP

    // The parameter interface makes a row reachable through GetParam, while ApiTest still does the
    // set-up for every row and case.
    class NodeOperationTest : public ApiTest, public ::testing::WithParamInterface<NodeOperation>
    {
    };

    // GoogleTest accepts only letters, digits and underscores in a parameter's name, so the call's
    // text with its parentheses can't serve. The first row becomes Operation0.
    std::string OperationName(const ::testing::TestParamInfo<NodeOperation>& info) { return "Operation" + std::to_string(info.index); }

    // Gives the exact class of the exception. ArgumentNullException derives from
    // ArgumentException, so a catch by type could take one for the other; comparing full names
    // keeps them apart.
    std::string ExceptionClass(const QuoraxExceptionWrapper& w) { return FullName(w.Exception()->QuoraxGetClass()); }
}

TEST_P(NodeOperationTest, PassesItsOwnHandleAndLetsTheEngineCheckReachTheCaller)
{
    const NodeOperation& op = GetParam();
    SCOPED_TRACE(op.name);
    struct Case
    {
        // Makes the handle inside the test, once per case, so a case that reuses its node leaves
        // the nodes of the other cases alone.
        PlayableHandle (*handle)();
        // Null when the operation is expected to raise nothing; the message is then null as well.
        const char* exceptionClass;
        const char* message;
    };
    // One live handle, then the three bad ones. In the deleted case h still carries the old
    // version while its node has moved on to another. The null node with version 1 must raise
    // ArgumentNullException, and the one with version 0 a plain ArgumentException.
    const Case cases[] = {
        { [] { return fake_engine::MakeNode(); }, nullptr, nullptr },
        { [] { return NullHandle(); }, "System.ArgumentException", kNeverCreated },
        { [] {
             PlayableHandle h = fake_engine::MakeNode();
             fake_engine::ReuseNode(h);
             return h;
         },
          "System.InvalidOperationException", kDeleted },
        { [] { return PlayableHandle{ nullptr, 1 }; }, "System.ArgumentNullException", kNullNode },
    };
    for (const Case& c : cases)
    {
        Ref<QuoraxObject> playable = Ref<QuoraxObject>::FromObject(fake_engine::NewPlayable(op.klass(), c.handle()));
        // Cleared before each run, so a pointer left by the previous case can't pass for this
        // one's.
        fake_engine::Forwarders().lastHandle = nullptr;
        std::string raised, message;
        // Both outcomes go on to the same checks below. With a bad handle too the engine must have
        // been given the handle, which shows that the error comes from its check and not from an
        // earlier one in the wrapper.
        try
        {
            op.run(playable.GetObject());
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            raised = ExceptionClass(w);
            message = Utf8(Cast<System::Exception>(w.Exception())->get_Message());
        }
        // The handle field lies 16 bytes into the object, so for an object at 0x1000 the engine
        // must have received 0x1010. A copy on the stack would hold the same node and version but
        // fail here. A field placed before the handle would change this offset.
        EXPECT_EQ(static_cast<const void*>(reinterpret_cast<char*>(playable.GetObject()) + 16), fake_engine::Forwarders().lastHandle)
            << "the object's own handle, by reference";
        // An expected null becomes an empty string, which equals raised when nothing was thrown.
        // One comparison thus covers both the good and the bad handles.
        EXPECT_EQ(c.exceptionClass != nullptr ? c.exceptionClass : "", raised);
        if (c.message != nullptr)
        {
            // Position 0 means the message starts with the expected text; text found further on,
            // or not found, fails.
            EXPECT_EQ(0u, message.find(c.message)) << message;
        }
    }
}

// Makes one test per table row; without it the parameterized test above has no values to run on.
INSTANTIATE_TEST_SUITE_P(Playables, NodeOperationTest, ::testing::ValuesIn(kNodeOperations), OperationName);

namespace
{
    class PlayableTest : public ApiTest
    {
    };
}

TEST_F(PlayableTest, HandlesAreEqualOnlyForTheSameNodeAndVersion)
{
    PlayableHandle a = fake_engine::MakeNode();
    PlayableHandle b = fake_engine::MakeNode();
    // A copy has the same node and version, so equality must hold by value and not by the address
    // of the handle.
    PlayableHandle sameAsA = a;
    EXPECT_TRUE(PlayableHandle::HandlesEqual(a, sameAsA));
    EXPECT_TRUE(a.Equals(Box(sameAsA)));
    EXPECT_FALSE(PlayableHandle::HandlesEqual(a, b));
    EXPECT_FALSE(a.Equals(Box(b)));
    EXPECT_FALSE(a.Equals(nullptr));
    // The boxed number equals the handle's own version, yet it must not match: Equals has to look
    // at the type of the box before its contents.
    EXPECT_FALSE(a.Equals(Box(a.m_Version))) << "only a boxed handle";

    PlayableHandle stale = a;
    fake_engine::ReuseNode(a);
    // The same node pointer with the version the node has now. Only the version differs from the
    // stale handle, so comparing pointers alone would call the two equal.
    PlayableHandle reused = { a.m_Handle, fake_engine::NodeOf(a)->version };
    EXPECT_FALSE(PlayableHandle::HandlesEqual(stale, reused)) << "a stale handle to a reused node";
    EXPECT_FALSE(stale.Equals(Box(reused)));
    // The hash combines both fields that equality compares, so equal handles get equal hashes.
    // With a pointer hash of 0x50 and a version of 3 the result would be 0x53.
    EXPECT_EQ(quorax::collections::DefaultHash(a.m_Handle) ^ a.m_Version, a.GetHashCode());
}

// The bad handles here are of the same kinds that make node calls raise. IsValid must answer false
// for them instead, as callers use it to test a handle before they use it.
TEST_F(PlayableTest, ValidityNeverRaises)
{
    PlayableHandle live = fake_engine::MakeNode();
    PlayableHandle stale = fake_engine::MakeNode();
    fake_engine::ReuseNode(stale);
    PlayableHandle none = NullHandle();
    PlayableHandle nullNode = { nullptr, 3 };
    EXPECT_TRUE(live.IsValid());
    EXPECT_TRUE(PlayableHandle::IsValidInternal(live));
    EXPECT_FALSE(stale.IsValid());
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(nullNode.IsValid());
}

TEST_F(PlayableTest, PlaysAndCrossFadesFillTheirDefaults)
{
    Ref<Controller> controller = NewPlayable<Controller>(fake_engine::MakeNode());
    // A state given by name reaches the engine as its hash, so the recorded arguments begin with
    // this number and not with the text.
    const std::string deal = std::to_string(NameHash("Deal"));
    const char* const kPrefix = "MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_";
    struct Case
    {
        const char* call;
        void (*run)(Ref<Controller> c);
        std::string args;
    };
    // A layer left out becomes -1. A time left out becomes -inf, except in CrossFadeInFixedTime,
    // where it becomes 0: CrossFadeInFixedTime(7, 0.25f, 3) is recorded as "7, 0.25, 3, 0", while
    // CrossFade by name with 0.25 ends in "-1, -inf".
    const Case cases[] = {
        { "PlayInternal", [](Ref<Controller> c) { c->Play(S("Deal")); }, deal + ", -1, -inf" },
        { "PlayInternal", [](Ref<Controller> c) { c->Play(7); }, "7, -1, -inf" },
        { "PlayInternal", [](Ref<Controller> c) { c->Play(S("Deal"), 2); }, deal + ", 2, -inf" },
        { "PlayInFixedTimeInternal", [](Ref<Controller> c) { c->PlayInFixedTime(S("Deal")); }, deal + ", -1, -inf" },
        { "PlayInFixedTimeInternal", [](Ref<Controller> c) { c->PlayInFixedTime(7, 1); }, "7, 1, -inf" },
        { "CrossFadeInFixedTimeInternal", [](Ref<Controller> c) { c->CrossFadeInFixedTime(S("Deal"), 0.25f); }, deal + ", 0.25, -1, 0" },
        { "CrossFadeInFixedTimeInternal", [](Ref<Controller> c) { c->CrossFadeInFixedTime(7, 0.25f, 3); }, "7, 0.25, 3, 0" },
        { "CrossFadeInternal", [](Ref<Controller> c) { c->CrossFade(S("Deal"), 0.25f); }, deal + ", 0.25, -1, -inf" },
        { "CrossFadeInternal", [](Ref<Controller> c) { c->CrossFade(7, 0.25f, 3, 0.5f); }, "7, 0.25, 3, 0.5" },
    };
    for (const Case& c : cases)
    {
        c.run(controller);
        // The recorder files calls under their full signature. Both cross-fade calls take one more
        // Single than the plays, for the duration after the state's hash, so the parameter list is
        // chosen by the start of the call's name.
        std::string name = std::string(kPrefix) + c.call + "(MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32," +
                           (std::string(c.call).find("CrossFade") == 0 ? "System.Single,System.Int32,System.Single)" : "System.Int32,System.Single)");
        // Several rows share one engine call, so the record is read right after the row has run,
        // before the next one adds its own.
        auto last = Recorder().Last(name.c_str());
        ASSERT_TRUE(last.has_value()) << name;
        EXPECT_EQ(c.args, last->args) << c.call;
    }
}

TEST_F(PlayableTest, GetParameterChecksItsIndexAndMakesNewObjects)
{
    Ref<Controller> controller = NewPlayable<Controller>(fake_engine::MakeNode());
    // The two indices just outside the valid range: the controller has parameters 0 and 1, so 2 is
    // the first one too high.
    for (int32_t index : { -1, 2 })
    {
        EXPECT_EQ(Utf8(ApiTexts::ParameterIndexOutOfRange()),
                  RaisedMessage<System::IndexOutOfRangeException>([&] { controller->GetParameter(index); }))
            << index;
    }
    // Asking twice for the same index gives two objects that are equal by value. Code that
    // compares parameters by reference would take them for different ones.
    Ref<AnimatorControllerParameter> first = controller->GetParameter(1);
    Ref<AnimatorControllerParameter> second = controller->GetParameter(1);
    EXPECT_FALSE(ReferenceEquals(first, second));
    EXPECT_TRUE(first->Equals(second));
    EXPECT_EQ("Dealt", Utf8(first->get_name()));
}

TEST_F(PlayableTest, ClipInfoFillsTheListThroughTheEngine)
{
    Ref<Controller> controller = NewPlayable<Controller>(fake_engine::MakeNode());
    // One list serves both calls. The first leaves 3 entries and the second 1; if the fill
    // appended to what is there, the count would be 4.
    Ref<ClipInfoList> clips = New<ClipInfoList>();
    controller->GetCurrentAnimatorClipInfo(0, clips);
    EXPECT_EQ(3, clips->get_Count());
    EXPECT_EQ(101, clips->get_Item(1).m_ClipInstanceID);
    controller->GetNextAnimatorClipInfo(0, clips);
    EXPECT_EQ(1, clips->get_Count()) << "the list holds exactly the layer's clips";
}

TEST_F(PlayableTest, ANullClipListRaisesBeforeTheHandleIsChecked)
{
    // Both arguments are bad here, so the exception tells which check comes first: the null list
    // gives ArgumentNullException, whereas this handle would give a plain ArgumentException from
    // the engine.
    Ref<Controller> invalid = NewPlayable<Controller>(NullHandle());
    fake_engine::Forwarders().lastHandle = nullptr;
    for (bool current : { true, false })
    {
        Ref<System::ArgumentNullException> e = Raised<System::ArgumentNullException>([&] {
            if (current)
                invalid->GetCurrentAnimatorClipInfo(0, nullptr);
            else
                invalid->GetNextAnimatorClipInfo(0, nullptr);
        });
        // Stops the test here if nothing suitable was raised, since the next line reads the
        // exception.
        ASSERT_TRUE(e.Get() != nullptr);
        EXPECT_EQ(Utf8(ApiTexts::ClipInfoListNull()), Utf8(e->get_ParamName()));
    }
    EXPECT_EQ(nullptr, fake_engine::Forwarders().lastHandle) << "the engine was not called";
}

TEST_F(PlayableTest, TheTransitionRecordWidensItsFlag)
{
    Ref<Controller> controller = NewPlayable<Controller>(fake_engine::MakeNode());
    // The values stand in the native field order: 3 comes back as the name hash and 0.75 as the
    // normalized time. Neither of the integers after the time is 1, so the any-state getter has to
    // take a nonzero flag as true.
    AnimatorTransitionInfo::Native native = { 1, 2, 3, 0.75f, 5, 2 };
    // The result is given in the native layout and before the call, so the wrapper's conversion to
    // the managed record is what the checks below see.
    Recorder().SetResult("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetAnimatorTransitionInfoInternal("
                         "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32)",
                         native);
    AnimatorTransitionInfo info = controller->GetAnimatorTransitionInfo(0);
    EXPECT_TRUE(info.get_anyState());
    EXPECT_EQ(0.75f, info.get_normalizedTime());
    EXPECT_EQ(3, info.get_nameHash());
    EXPECT_TRUE(info.get_transitionTypeBit1());
}

TEST_F(PlayableTest, OffsetGettersReturnWhatTheEngineWrote)
{
    PlayableHandle handle = fake_engine::MakeNode();
    Ref<AnimationOffsetPlayable> offset = NewPlayable<AnimationOffsetPlayable>(handle);
    offset->SetPosition(Vector3(1.0f, 2.0f, 3.0f));
    // This rotation is not of unit length. A getter or setter that normalized it would give about
    // 0.707 for y and not the 0.5 expected below.
    offset->SetRotation(Quaternion(0.0f, 0.5f, 0.0f, 0.5f));
    // Reads the node directly, which shows that the setter wrote to the engine and that the getter
    // below doesn't merely return a value kept in the object.
    EXPECT_EQ(2.0f, fake_engine::NodeOf(handle)->position[1]);
    EXPECT_TRUE(Vector3::op_Equality(Vector3(1.0f, 2.0f, 3.0f), offset->GetPosition()));
    EXPECT_EQ(0.5f, offset->GetRotation().y);
}

TEST_F(PlayableTest, PlayableAndNodePlayableHandTheirHandleBack)
{
    PlayableHandle handle = fake_engine::MakeNode();
    EXPECT_TRUE(PlayableHandle::HandlesEqual(handle, NewPlayable<Playable>(handle)->get_handle()));
    EXPECT_TRUE(PlayableHandle::HandlesEqual(handle, NewPlayable<NodePlayable>(handle)->get_handle()));
}

namespace
{
    // A script node that overrides two of the callbacks and notes that they ran. Its fields have
    // no initializers, so the expected count of 1 relies on New giving zeroed memory.
    class Dealing final : public ScriptPlayable
    {
        QUORAX_CLASS(Dealing, "", "Dealing", ScriptPlayable)

    public:
        void OnGraphStart() override { ++started; }
        void PrepareFrame(FrameData info) override { lastDelta = info.m_DeltaTime; }
        int32_t started;
        double lastDelta;
    };
}

QUORAX_REGISTER(Dealing, "Assembly-CSharp.dll")
{
    QUORAX_METHOD(OnGraphStart);
    QUORAX_METHOD(PrepareFrame);
}

TEST_F(PlayableTest, TheGraphReachesAScriptNodesCallbacksByName)
{
    const QuoraxClass* base = ClassOf<ScriptPlayable>();
    // A parameter count of -1 matches whatever the method takes, so callbacks with and without a
    // parameter can be found in one loop.
    for (const char* name : { "PrepareFrame", "ProcessFrame", "OnDestroy", "OnPlayStateChanged", "OnGraphStart", "OnGraphStop" })
        EXPECT_TRUE(QuoraxClassGetMethodFromName(base, name, -1) != nullptr) << name;
    Ref<Dealing> node = New<Dealing>();
    QuoraxObject* exception = nullptr;
    // Looks the callback up on the base class and then resolves it for this node, which leads to
    // the override in Dealing. The base method itself would leave the counter at 0.
    const MethodInfo* start = QuoraxObjectGetVirtualMethod(node.GetObject(), QuoraxClassGetMethodFromName(base, "OnGraphStart", 0));
    QuoraxRuntimeInvoke(start, node.GetObject(), nullptr, &exception);
    FrameData frame = {};
    frame.m_DeltaTime = 0.016;
    // Arguments go in as an array of addresses; for a value type such as FrameData that is the
    // address of the struct itself.
    void* arguments[] = { &frame };
    QuoraxRuntimeInvoke(QuoraxClassGetMethodFromName(ClassOf<Dealing>(), "PrepareFrame", 1), node.GetObject(), arguments, &exception);
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ(1, node->started);
    // Exact equality is right, as the value is only copied. Passing it through a float on the way
    // would change it and fail here.
    EXPECT_EQ(0.016, node->lastDelta);
    Ref<ScriptPlayable> plain = New<ScriptPlayable>();
    EXPECT_NO_THROW(plain->OnGraphStop()) << "the base callbacks do nothing";
}

}  // namespace playable_tests
