// The scrolling notice over the script runner's frames: the default line, one-time texts
// heading one pass only, standing texts replaced from the next pass, where a pass ends, and
// the hook on the lobby's refresh action.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Common/ScrollingNotice.h"
#include "Game/Common/ScrollingNoticeTexts.h"
#include "Game/Common/LocalSettings.h"
#include "Managed/Api/Rendering/Font.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/FakeRendering.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace scrolling_notice_tests
{
    using namespace game_test;
    namespace texts = game::scrolling_notice_texts;
    using game::ScrollingNotice;

    // The notice's two text lists and the lobby action are static, so they outlive a test. SetUp
    // empties them before each one, and TearDown gives back the fake engine settings that SetUp
    // changed.
    class ScrollingNoticeTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::ScriptRunner::Install();
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();  // a UI text's
            ScrollingNotice::get_StandingTexts()->Clear();
            ScrollingNotice::get_OneTimeTexts()->Clear();
            // A notice hooks itself only into an empty action, so an action left over from an
            // earlier test would keep the next notice from hooking.
            game::LocalSettings::LobbyRefreshed = nullptr;
            // The text generator reports this width whatever the text is, which fixes the x where
            // a pass ends.
            fake_engine::TextGeneration().extentsWidth = 300.0f;
        }
        void TearDown() override
        {
            fake_engine::TextGeneration().extentsWidth = 0.0f;
            Engine().transformClass = nullptr;
            game::LocalSettings::LobbyRefreshed = nullptr;
            GameTest::TearDown();
        }
        // Runs Awake and Start by hand, so the first line is composed here, before any frame.
        // Texts added before this call are in the first pass; texts added after it wait for the
        // next one.
        Ref<ScrollingNotice> Make()
        {
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("Notice");
            Ref<ScrollingNotice> notice = AddScriptTo<ScrollingNotice>(go);
            // The component has to be in place before Awake and Start, because the first line is
            // already written to it when Start returns.
            notice->Text = AddScriptTo<MorvaEngine::UI::Text>(go);
            notice->Text->set_font(Ref<MorvaEngine::Font>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Font>(), "Notice")));
            notice->Awake();
            notice->Start();
            return notice;
        }
        static float X(Ref<ScrollingNotice> notice) { return notice->get_transform()->get_localPosition().x; }
        static std::string Line(Ref<ScrollingNotice> notice) { return Utf8(notice->Text->get_text()); }
        // One second a frame until the pass restarts (the new pass takes its first step at
        // once, inside the frame); answers the last x before the restart.
        static float RunPass(Ref<ScrollingNotice> notice)
        {
            // During a pass x only falls, so a frame that ends higher than the one before it means
            // that a new pass has begun.
            float last = X(notice);
            // From 420 down to -280 at 5 units a frame takes 140 frames, so this limit only stops
            // a notice that never restarts.
            for (int32_t frame = 0; frame < 1000; ++frame)
            {
                fake_engine::ScriptRunner::Frame(1.0f);
                if (X(notice) > last)
                    return last;
                last = X(notice);
            }
            // ADD_FAILURE marks the test as failed without leaving the function, so the last x
            // still goes back to the caller.
            ADD_FAILURE() << "the pass never ended";
            return last;
        }
    };

    TEST_F(ScrollingNoticeTest, WithoutTextsTheDefaultScrollsAndAPassEndsPastItsWidth)
    {
        Ref<ScrollingNotice> notice = Make();
        EXPECT_EQ(ScrollingNotice::Instance.Get(), notice.Get());
        EXPECT_EQ(Line(notice), std::string(texts::kDefaultText) + texts::kSeparatorA);
        EXPECT_EQ(X(notice), 420.0f);
        EXPECT_EQ(notice->get_transform()->get_localPosition().y, 3.0f);
        fake_engine::ScriptRunner::Frame(2.0f);
        EXPECT_FLOAT_EQ(X(notice), 410.0f);  // 5 units a second
        // 300 units wide: the pass ends at 420 - 400 - 300 = -280, reached after 140 s.
        const float last = RunPass(notice);
        // RunPass goes on from 410 in steps of 5, which reach -280 after 138 frames. The bounds
        // accept a last x at the end point or less than one step beyond it.
        EXPECT_LE(last, -280.0f);
        EXPECT_GT(last, -285.0f);
    }

    TEST_F(ScrollingNoticeTest, OneTimeTextsHeadTheNextPassOnly)
    {
        ScrollingNotice::AddText(Str("standing"), ScrollingNotice::kStanding, false);
        Ref<ScrollingNotice> notice = Make();
        const std::string standingLine = std::string("standing") + texts::kSeparatorA;
        EXPECT_EQ(Line(notice), standingLine);
        fake_engine::ScriptRunner::Frame(1.0f);
        ScrollingNotice::AddText(Str("once"), ScrollingNotice::kOneTime, true);  // clear is ignored here
        ScrollingNotice::AddText(Str("twice"), ScrollingNotice::kOneTime, false);
        EXPECT_EQ(Line(notice), standingLine);  // not during the pass
        RunPass(notice);
        // With one-time texts in front, each of them is followed by separator B and the standing
        // text by C. On its own, the same standing text is followed by A.
        EXPECT_EQ(Line(notice), std::string("once") + texts::kSeparatorB + "twice" + texts::kSeparatorB + "standing" + texts::kSeparatorC);
        // Composing the line empties the one-time list, which is why the pass after this one shows
        // the standing text alone.
        EXPECT_EQ(ScrollingNotice::get_OneTimeTexts()->get_Count(), 0);
        RunPass(notice);
        EXPECT_EQ(Line(notice), standingLine);
        // Another list number does nothing.
        ScrollingNotice::AddText(Str("lost"), 2, true);
        // The clear flag was true in that call and the standing text is still there: an unknown
        // list number neither adds nor clears.
        EXPECT_EQ(ScrollingNotice::get_StandingTexts()->get_Count(), 1);
        EXPECT_EQ(ScrollingNotice::get_OneTimeTexts()->get_Count(), 0);
    }

    TEST_F(ScrollingNoticeTest, AClearingStandingTextReplacesTheOthersFromTheNextPass)
    {
        ScrollingNotice::AddText(Str("a"), ScrollingNotice::kStanding, false);
        ScrollingNotice::AddText(Str("b"), ScrollingNotice::kStanding, false);
        Ref<ScrollingNotice> notice = Make();
        EXPECT_EQ(Line(notice), std::string("a") + texts::kSeparatorA + "b" + texts::kSeparatorA);
        // The drawn line is composed when a pass starts, so both old texts stay on it until
        // RunPass reaches the restart.
        ScrollingNotice::AddText(Str("new"), ScrollingNotice::kStanding, true);
        fake_engine::ScriptRunner::Frame(1.0f);
        EXPECT_EQ(Line(notice), std::string("a") + texts::kSeparatorA + "b" + texts::kSeparatorA);
        RunPass(notice);
        EXPECT_EQ(Line(notice), std::string("new") + texts::kSeparatorA);
    }

    TEST_F(ScrollingNoticeTest, TheStripHooksAnEmptyRefreshActionOnly)
    {
        Ref<ScrollingNotice> notice = Make();
        // No frame has run yet, so the hook was set by Awake or Start inside Make.
        ASSERT_NE(game::LocalSettings::LobbyRefreshed.Get(), nullptr);
        for (int32_t i = 0; i < 10; ++i)
            fake_engine::ScriptRunner::Frame(1.0f);
        // 420 - 10 * 5 = 370 is far above the end point, so the jump back to 415 below can come
        // only from the refresh.
        EXPECT_FLOAT_EQ(X(notice), 370.0f);
        game::LocalSettings::LobbyRefreshed->Invoke();  // a refresh starts a new pass, one step in
        EXPECT_FLOAT_EQ(X(notice), 415.0f);
        notice->Unhook();
        EXPECT_EQ(game::LocalSettings::LobbyRefreshed.Get(), nullptr);

        // A held action is left alone.
        static int s_Refreshes;
        // The counter is a static local, which the lambda reaches without a capture. It keeps its
        // value when the test is repeated in one process, hence the assignment.
        s_Refreshes = 0;
        Ref<System::Action<>> other = System::Action<>::Create([] { ++s_Refreshes; });
        game::LocalSettings::LobbyRefreshed = other;
        Make();
        // Compared by identity: the action must be the very same object, not a new one that also
        // calls the old.
        EXPECT_EQ(game::LocalSettings::LobbyRefreshed.Get(), other.Get());
    }
}
