// The animator and its records, animation events and curves, against the fake engine (its
// StringToHash is the core's CRC-32 of the UTF-8 bytes, so name tests compare real hashes).
#include "Managed/Api/Tests/ApiTestSupport.h"

#include <math.h>

#include "Managed/Api/Animation/AnimationEvent.h"
#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Animation/Playables.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"

namespace animation_tests
{

using namespace api_test;
using namespace MorvaEngine;
using fake_engine::LogSink;
using fake_engine::NameHash;
using fake_engine::Recorder;

namespace
{
    // A class of its own to ask GetBehaviour for: a plain ScriptableObject is not one of these,
    // which is what the failed conversion needs.
    class StateBehaviour final : public ScriptableObject
    {
        QUORAX_CLASS(StateBehaviour, "", "StateBehaviour", ScriptableObject)
    };

    // Gives each test a fresh animator on a game object of the fake engine, so that calls can be
    // checked by the text the recorder keeps for them.
    class AnimationTest : public ApiTest
    {
    protected:
        void SetUp() override
        {
            // The base step installs the fake engine and has to come first, because the next line
            // already creates objects in it.
            ApiTest::SetUp();
            dealer = Cast<Animator>(Engine().AddComponent(Engine().CreateGameObject("Dealer"), ClassOf<Animator>()));
        }
        // Shows up as <Animator> at the head of the recorded arguments of instance calls.
        Ref<Animator> dealer;
    };

    // A state whose four hashes come from four different texts, so a getter or name test that
    // reads the wrong field gives a visible mismatch. The loop word is 7 rather than 1 to show
    // that it is tested against zero and not compared with one.
    AnimatorStateInfo DealState()
    {
        AnimatorStateInfo info = {};
        info.m_FullPath = NameHash("Base Layer.Deal");
        info.m_Path = NameHash("Base Layer");
        info.m_Name = NameHash("Deal");
        info.m_Tag = NameHash("Cards");
        info.m_NormalizedTime = 0.25f;
        info.m_Loop = 7;
        return info;
    }

    // The recorder's key for the engine call in which the Play overloads below all end, whether
    // they start from a name or a hash.
    constexpr const char* kPlay = "MorvaEngine.Animator::Play(System.Int32,System.Int32,System.Single)";
}

// 0xCBF43926 is the well-known CRC-32 check value for the digits 1 to 9. Its top bit is set, so as
// an int32_t it is the negative number -873187034, hence the cast. A null name gives 0 instead of
// raising, and the playable's version has to agree with the animator's.
TEST_F(AnimationTest, StringToHashIsTheStandardChecksum)
{
    EXPECT_EQ((int32_t)0xCBF43926u, Animator::StringToHash(QUORAX_STR("123456789")));
    EXPECT_EQ(0, Animator::StringToHash(nullptr));
    EXPECT_EQ(Animator::StringToHash(QUORAX_STR("Deal")), Experimental::Director::AnimatorControllerPlayable::StringToHash(QUORAX_STR("Deal")));
}

// Left-out arguments are filled in before the engine is called: the layer becomes -1 and the time
// negative infinity. A name is turned into its hash on the way, so the engine receives a number.
TEST_F(AnimationTest, PlayByNameFillsLayerAndTime)
{
    const std::string deal = std::to_string(NameHash("Deal"));
    struct Case
    {
        // A plain function pointer is enough, since the lambdas in the table capture nothing and
        // get the animator as an argument.
        void (*play)(Ref<Animator> a);
        std::string args;
    };
    const Case cases[] = {
        { [](Ref<Animator> a) { a->Play(QUORAX_STR("Deal")); }, deal + ", -1, -inf" },
        { [](Ref<Animator> a) { a->Play(QUORAX_STR("Deal"), 2); }, deal + ", 2, -inf" },
        { [](Ref<Animator> a) { a->Play(QUORAX_STR("Deal"), 1, 0.5f); }, deal + ", 1, 0.5" },
        { [](Ref<Animator> a) { a->Play(12, 0, 0.0f); }, "12, 0, 0" },
    };
    for (const Case& c : cases)
    {
        c.play(dealer);
        // Last returns the newest record for the key, so each round checks the call it has just
        // made.
        EXPECT_EQ("<Animator>, " + c.args, Recorder().Last(kPlay)->args);
    }
}

// A name and a hash take different engine calls: the text goes through unhashed to the String
// form, while a number goes to the ID form.
TEST_F(AnimationTest, ParameterMembersForwardToTheirCalls)
{
    dealer->SetInteger(QUORAX_STR("Seat"), 3);
    dealer->SetInteger(NameHash("Seat"), 4);
    dealer->SetBool(QUORAX_STR("Open"), true);
    dealer->SetTrigger(QUORAX_STR("Shuffle"));
    EXPECT_EQ("<Animator>, \"Seat\", 3", Recorder().Last("MorvaEngine.Animator::SetIntegerString(System.String,System.Int32)")->args);
    EXPECT_EQ("<Animator>, " + std::to_string(NameHash("Seat")) + ", 4",
              Recorder().Last("MorvaEngine.Animator::SetIntegerID(System.Int32,System.Int32)")->args);
    EXPECT_EQ("<Animator>, \"Open\", true", Recorder().Last("MorvaEngine.Animator::SetBoolString(System.String,System.Boolean)")->args);
    EXPECT_EQ("<Animator>, \"Shuffle\"", Recorder().Last("MorvaEngine.Animator::SetTriggerString(System.String)")->args);
    // The answer is planted before the getter runs; 9 coming back for id 5 shows that the getter
    // returns the engine's result and not its argument.
    Recorder().SetResult("MorvaEngine.Animator::GetIntegerID(System.Int32)", 9);
    EXPECT_EQ(9, dealer->GetInteger(5));
}

// The getters read the returned record directly. The name hash comes from the short name, the path
// hash from the layer and the full path hash from both joined by a dot.
TEST_F(AnimationTest, TheStateInfoIsTheRecordTheEngineFilled)
{
    Recorder().SetResult("MorvaEngine.Animator::GetCurrentAnimatorStateInfo(System.Int32)", DealState());
    AnimatorStateInfo info = dealer->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(0.25f, info.get_normalizedTime());
    EXPECT_TRUE(info.get_loop()) << "any non-zero loop word";
    EXPECT_EQ(NameHash("Deal"), info.get_nameHash());
    EXPECT_EQ(NameHash("Base Layer"), info.get_pathHash());
    EXPECT_EQ(NameHash("Base Layer.Deal"), info.get_fullPathHash());
}

// IsName accepts a match with any of the three stored hashes, full path, short name or path. The
// tag is compared apart from them, so "Deal" is a name of this state but not a tag.
TEST_F(AnimationTest, StateInfoNameAndTagTests)
{
    const AnimatorStateInfo info = DealState();
    EXPECT_TRUE(info.IsName(QUORAX_STR("Base Layer.Deal")));
    EXPECT_TRUE(info.IsName(QUORAX_STR("Deal")));
    EXPECT_TRUE(info.IsName(QUORAX_STR("Base Layer")));
    EXPECT_FALSE(info.IsName(QUORAX_STR("Shuffle")));
    EXPECT_TRUE(info.IsTag(QUORAX_STR("Cards")));
    EXPECT_FALSE(info.IsTag(QUORAX_STR("Deal")));
}

// The engine's record holds the any-state flag as a number, the managed one as a bool. The 2 given
// here reads as true and goes back as 1, so the round trip keeps the truth of the flag but not its
// number.
TEST_F(AnimationTest, TransitionInfoWidensItsFlagForTheEngine)
{
    // Type 6 is binary 110, so bits 1 and 2 are both set; the later value 1 has just bit 0 set,
    // and both getters turn false.
    AnimatorTransitionInfo::Native native = { NameHash("Base Layer.Deal -> Fold"), NameHash("fold"), NameHash("Deal -> Fold"), 0.5f, 2, 6 };
    AnimatorTransitionInfo info = AnimatorTransitionInfo::FromNative(native);
    EXPECT_TRUE(info.get_anyState()) << "non-zero reads true";
    EXPECT_EQ(0.5f, info.get_normalizedTime());
    EXPECT_TRUE(info.IsName(QUORAX_STR("Deal -> Fold")));
    EXPECT_TRUE(info.IsName(QUORAX_STR("Base Layer.Deal -> Fold")));
    // The user name is a separate hash with its own test, so it does not count as a name of the
    // transition.
    EXPECT_FALSE(info.IsName(QUORAX_STR("fold")));
    EXPECT_TRUE(info.IsUserName(QUORAX_STR("fold")));
    EXPECT_TRUE(info.get_transitionTypeBit1());
    EXPECT_TRUE(info.get_transitionTypeBit2());
    EXPECT_EQ(1, AnimatorTransitionInfo::ToNative(info).anyState);
    info.m_AnyState = false;
    info.m_TransitionType = 1;
    EXPECT_EQ(0, AnimatorTransitionInfo::ToNative(info).anyState);
    EXPECT_FALSE(info.get_transitionTypeBit1());
    EXPECT_FALSE(info.get_transitionTypeBit2());
}

TEST_F(AnimationTest, ParametersCompareTheirNameAndDefaults)
{
    // Builds a new parameter at each call, so an equal result below has to come from the contents
    // and not from a shared object.
    auto make = [](const char* name, float defaultFloat) {
        Ref<AnimatorControllerParameter> p = New<AnimatorControllerParameter>();
        p->m_Name = Str(name);
        p->m_Type = 1;
        p->m_DefaultFloat = defaultFloat;
        return p;
    };
    Ref<AnimatorControllerParameter> speed = make("Speed", 1.0f);
    EXPECT_TRUE(speed->Equals(make("Speed", 1.0f))) << "the names compare as text";
    EXPECT_FALSE(speed->Equals(make("Speed", 2.0f)));
    EXPECT_FALSE(speed->Equals(make("Pace", 1.0f)));
    // An object of another class compares unequal even when its text is the parameter's name, and
    // so does null; neither raises.
    EXPECT_FALSE(speed->Equals(Str("Speed")));
    EXPECT_FALSE(speed->Equals(nullptr));
    // NaN differs from itself, so Equals must compare the fields even when both sides are one
    // object; a shortcut for the same reference would break this.
    Ref<AnimatorControllerParameter> unknown = make("Speed", NAN);
    EXPECT_FALSE(unknown->Equals(unknown)) << "a NaN default never matches, not even itself";
    // The hash is that of the name text.
    EXPECT_EQ(Str("Speed")->GetHashCode(), speed->GetHashCode());
}

TEST_F(AnimationTest, GetBehaviourConvertsToTheAskedType)
{
    const char* call = "MorvaEngine.Animator::GetBehaviour(System.Type)";
    Ref<StateBehaviour> behaviour = New<StateBehaviour>();
    // The engine's answer is planted as an object, and the same instance has to come back, not a
    // copy.
    Recorder().SetObjectResult(call, behaviour.GetObject());
    EXPECT_TRUE(ReferenceEquals(behaviour, dealer->GetBehaviour<StateBehaviour>()));
    EXPECT_EQ("<Animator>, typeof(StateBehaviour)", Recorder().Last(call)->args);
    // An as-conversion: a behaviour of another class comes back as null, never a cast error.
    Recorder().SetObjectResult(call, New<ScriptableObject>().GetObject());
    EXPECT_TRUE(dealer->GetBehaviour<StateBehaviour>().Get() == nullptr);
}

// [SECTION] AnimationEvent
TEST_F(AnimationTest, ANewEventAndItsSharedStringField)
{
    // Both texts start as empty strings rather than null, while the object reference starts as
    // null.
    Ref<AnimationEvent> e = New<AnimationEvent>();
    EXPECT_EQ(0.0f, e->get_time());
    // Stops the test here on null, before the text is read.
    ASSERT_TRUE(e->get_functionName().Get() != nullptr);
    EXPECT_EQ("", Utf8(e->get_functionName()));
    EXPECT_EQ("", Utf8(e->get_stringParameter()));
    EXPECT_EQ(0, e->get_intParameter());
    EXPECT_TRUE(e->get_objectReferenceParameter().Get() == nullptr);
    EXPECT_FALSE(e->get_sentByAnimator());
    // The data and string parameter accessors share one field, so a write through either is seen
    // through the other.
    e->set_data(QUORAX_STR("chips"));
    EXPECT_EQ("chips", Utf8(e->get_stringParameter()));
    e->set_stringParameter(QUORAX_STR("cards"));
    EXPECT_EQ("cards", Utf8(e->get_data()));
}

// The hash is 33 times the function name's hash plus the raw bits of the time, cut to 32 bits. For
// 1.5 the bits are 0x3FC00000.
TEST_F(AnimationTest, EventHashWrapsAndNeedsAFunctionName)
{
    Ref<AnimationEvent> e = New<AnimationEvent>();
    e->set_functionName(QUORAX_STR("OnDealt"));
    e->set_time(1.5f);
    // Worked out in unsigned arithmetic, where wrapping is defined; the signed product could
    // overflow.
    const uint32_t expected = 33u * (uint32_t)Str("OnDealt")->GetHashCode() + BitsOf(1.5f);
    EXPECT_EQ((int32_t)expected, e->GetHash());
    e->set_functionName(nullptr);
    // Without a function name there is no text to hash, so the call raises instead of using a
    // zero.
    Raised<System::NullReferenceException>([&] { e->GetHash(); });
}

// An accessor that does not fit the event's source logs a message and still returns. The entries
// pile up in one sink: two from the animator source, then two more from the component source,
// where the animation state accessor adds none.
TEST_F(AnimationTest, SenderAccessorsLogWhenTheSenderDoesNotFit)
{
    Ref<AnimationEvent> e = New<AnimationEvent>();
    e->m_Source = AnimationEvent::kSourceAnimator;
    e->m_AnimatorStateInfo = DealState();
    LogSink sink;
    EXPECT_EQ(0.25f, e->get_animatorStateInfo().get_normalizedTime());
    e->get_animatorClipInfo();
    EXPECT_TRUE(sink.entries.empty()) << "an animator's event has both";
    EXPECT_TRUE(e->get_animationState().Get() == nullptr);
    EXPECT_TRUE(e->get_animationState().Get() == nullptr);
    // An assert rather than an expect, because the entries are indexed next.
    ASSERT_EQ(2u, sink.entries.size()) << "once per call";
    EXPECT_EQ(Utf8(ApiTexts::NotSentByAnimationComponent()), sink.entries[0].message);

    e->m_Source = AnimationEvent::kSourceAnimationComponent;
    e->get_animatorStateInfo();
    e->get_animatorClipInfo();
    e->get_animationState();
    ASSERT_EQ(4u, sink.entries.size());
    EXPECT_EQ(Utf8(ApiTexts::StateInfoWithoutAnimator()), sink.entries[2].message);
    EXPECT_EQ(Utf8(ApiTexts::ClipInfoWithoutAnimator()), sink.entries[3].message);
}

// [SECTION] AnimationCurve
TEST_F(AnimationTest, CurvesAskTheEngineForANativeCurve)
{
    // Three default keys are enough, as the fake engine reports just how many it was given.
    Ref<Array<Keyframe>> keys = Array<Keyframe>::New(3);
    Ref<AnimationCurve> curve = New<AnimationCurve>(keys);
    EXPECT_EQ(3, fake_engine::CurveKeyCount(curve.GetObject()));
    Ref<AnimationCurve> empty = New<AnimationCurve>();
    EXPECT_EQ(-1, fake_engine::CurveKeyCount(empty.GetObject())) << "no keys: a null array";
}

TEST_F(AnimationTest, FinalisersReleaseCurvesOnTheFinaliserThread)
{
    // The counters run on across tests, so the starting values are kept and differences are
    // compared.
    fake_engine::PoolCounts& counts = fake_engine::AnimationCurveCounts();
    const int32_t released = counts.released.load();
    const int32_t onMain = counts.releasedOnMainThread.load();
    std::vector<QuoraxGCHandle> handles;
    // The handles are weak and do not keep the curves alive, so a handle shows whether its curve
    // has gone.
    for (int i = 0; i < kManyObjects; ++i)
        handles.push_back(WeakOnWorker([] { return New<AnimationCurve>().GetObject(); }));
    CollectAll();
    ExpectNearlyAllGone(handles);
    FreeAll(handles);
    // Where garbage is collected, half of the curves is the least accepted, which leaves room for
    // some that are still held. Where it is not, the count must not move at all.
    if (Collects())
        EXPECT_GE(counts.released.load() - released, kManyObjects / 2);
    else
        EXPECT_EQ(released, counts.released.load());
    // Must hold in both cases: no release may have happened on the main thread.
    EXPECT_EQ(onMain, counts.releasedOnMainThread.load());
}

}  // namespace animation_tests
