// The animator frame events over the recorded animator calls (state records and transition
// flags set as the recorder's answers, so the test holds whichever animator calls an earlier
// test bound): the start state after the real-time delay, listed frames fired once each, StateEntered and StateLeft once per state, a state
// without a table silent; and the transform steps.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/AnimatorFrameEvents.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/ScriptedAnimator.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"

namespace animator_frame_events_tests
{
    using namespace game_test;
    using fake_engine::Recorder;
    using fake_engine::ScriptedAnimator;

    constexpr const char* kPlayCall = "MorvaEngine.Animator::Play(System.Int32,System.Int32,System.Single)";
    using MorvaEngine::Vector3;

    class AnimatorFrameEventsTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            Events().clear();
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("Figure");
            m_Animator = Cast<MorvaEngine::Animator>(Engine().AddComponent(go, ClassOf<MorvaEngine::Animator>()));
            m_Events = AddScriptTo<game::AnimatorFrameEvents>(go);
            m_Events->Animator = m_Animator;
            m_Events->LayerCount = 1;
            m_Events->StateEntered = System::Action<int32_t>::Create([](int32_t h) { Events().push_back("enter " + std::to_string(h)); });
            m_Events->FrameReached = System::Action<int32_t, int32_t>::Create([](int32_t, int32_t f) { Events().push_back("frame " + std::to_string(f)); });
            m_Events->StateLeft = System::Action<int32_t>::Create([](int32_t h) { Events().push_back("left " + std::to_string(h)); });
            Engine().realtimeSinceStartup = 10.0f;
        }
        void TearDown() override
        {
            Engine().realtimeSinceStartup = 0.0f;
            GameTest::TearDown();
        }
        static std::vector<std::string>& Events()
        {
            static std::vector<std::string> s_Events;
            return s_Events;
        }
        void Table(const char* state, std::vector<int32_t> entries)
        {
            Ref<Array<int32_t>> table = Array<int32_t>::New((int32_t)entries.size());
            for (size_t i = 0; i < entries.size(); ++i)
                table->at((int32_t)i) = entries[i];
            m_Events->EventTables->set_Item(Box(ScriptedAnimator::State(state, 0.0f).get_fullPathHash()), table);
        }
        void At(const char* state, float normalizedTime, bool inTransition = false)
        {
            Recorder().SetResult("MorvaEngine.Animator::GetCurrentAnimatorStateInfo(System.Int32)", ScriptedAnimator::State(state, normalizedTime));
            Recorder().SetResult("MorvaEngine.Animator::IsInTransition(System.Int32)", inTransition);
            m_Events->Update();
        }
        static std::string Hash(const char* state) { return std::to_string(ScriptedAnimator::State(state, 0.0f).get_fullPathHash()); }
        void Armed()
        {
            m_Events->Begin(7, 0.0f, Vector3(1, 2, 3));
            m_Events->Update();
        }
        Ref<MorvaEngine::Animator> m_Animator;
        Ref<game::AnimatorFrameEvents> m_Events;
    };

    TEST_F(AnimatorFrameEventsTest, TheStartStatePlaysAfterTheRealTimeDelay)
    {
        m_Events->LayerCount = 2;
        m_Events->Update();  // nothing before Begin
        m_Events->Begin(42, 1.0f, Vector3(1, 2, 3));
        EXPECT_FLOAT_EQ(m_Events->get_transform()->get_position().y, 2.0f);
        Engine().realtimeSinceStartup = 20.0f;
        m_Events->Update();  // the first update starts the clock
        EXPECT_EQ(Recorder().Count(kPlayCall), 0u);
        Engine().realtimeSinceStartup = 20.9f;
        m_Events->Update();
        EXPECT_EQ(Recorder().Count(kPlayCall), 0u);
        Engine().realtimeSinceStartup = 21.0f;
        m_Events->Update();
        const std::vector<fake_engine::RecordedCall> plays = Recorder().Of(kPlayCall);
        ASSERT_EQ(plays.size(), 2u);
        EXPECT_NE(plays[0].args.find(", 42, 0, "), std::string::npos) << plays[0].args;
        EXPECT_NE(plays[1].args.find(", 42, 1, "), std::string::npos) << plays[1].args;
        EXPECT_TRUE(m_Events->Run->Armed);
    }

    TEST_F(AnimatorFrameEventsTest, ListedFramesFireOnceEachAndTheStateIsLeftOnce)
    {
        Table("Base.Deal", { 0, 30, 10, 20 });
        Armed();
        At("Base.Deal", 0.5f);
        At("Base.Deal", 0.5f);
        EXPECT_EQ(Events(), (std::vector<std::string>{ "enter " + Hash("Base.Deal"), "frame 10" }));
        At("Base.Deal", 0.7f);
        At("Base.Deal", 0.7f, true);
        At("Base.Deal", 0.8f, true);
        At("Base.Deal", 0.9f, true);
        EXPECT_EQ(Events(), (std::vector<std::string>{ "enter " + Hash("Base.Deal"), "frame 10", "frame 20", "left " + Hash("Base.Deal") }));
    }

    TEST_F(AnimatorFrameEventsTest, AStateWithoutATableIsSilent)
    {
        Table("Base.Deal", { 0, 30, 10 });
        Armed();
        At("Base.Idle", 1.0f, true);
        EXPECT_TRUE(Events().empty());
    }

    TEST_F(AnimatorFrameEventsTest, TransformStepsMoveThisObjectOrTheAnimators)
    {
        Ref<MorvaEngine::GameObject> other = Engine().CreateGameObject("Rig");
        Ref<MorvaEngine::Animator> rig = Cast<MorvaEngine::Animator>(Engine().AddComponent(other, ClassOf<MorvaEngine::Animator>()));
        m_Events->Animator = rig;
        m_Events->ApplyStep(New<game::TransformStep>(0, 1.0f, 2.0f, 3.0f));
        m_Events->ApplyStep(New<game::TransformStep>(1, 1.0f, 0.0f, 0.0f));
        EXPECT_FLOAT_EQ(m_Events->get_transform()->get_localPosition().x, 2.0f);
        m_Events->ApplyStep(New<game::TransformStep>(1, false, true, 0.0f, 5.0f, 0.0f));
        EXPECT_FLOAT_EQ(other->get_transform()->get_position().y, 5.0f);
        m_Events->ApplyStep(New<game::TransformStep>(2, false, true, 0.0f, 90.0f, 0.0f));
        EXPECT_NEAR(other->get_transform()->get_eulerAngles().y, 90.0f, 1e-3f);
        m_Events->ApplyStep(New<game::TransformStep>(9, 7.0f, 7.0f, 7.0f));  // no such kind
        EXPECT_FLOAT_EQ(m_Events->get_transform()->get_localPosition().x, 2.0f);
    }
}
