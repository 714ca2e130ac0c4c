// The message box: filling from its arguments (the countdown and default-button rules), the
// countdown routine on the engine's real-time clock (only while on top, the truncated
// label, the answer past the end and again every step), the automatic answer's own button
// choice, and the listener registry's count.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/GameUi.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/MessageBoxPanel.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"

namespace message_box_tests
{

using namespace game_test;
using game::GameUi;
using game::MessageBoxArgs;
using game::MessageBoxPanel;

namespace box_test
{
    // The click list is shared by all the buttons, in the order of the clicks, and lives for the
    // whole process, so a test has to clear it before counting.
    inline std::vector<std::string>& Clicks()
    {
        static std::vector<std::string> clicks;
        return clicks;
    }

    // Notes its name when clicked.
    class Button final : public game::UiItem
    {
        QUORAX_CLASS(Button, "", "BoxTestButton", game::UiItem)

    public:
        Button() {}
        // A click without text notes the bare name, one with text "name:text". An expected entry
        // such as "Extra" therefore also states that no text came with the click.
        void OnChannel1(Ref<System::String> text) override
        {
            Clicks().push_back(Utf8(get_name()) + (text.Get() == nullptr ? "" : ":" + Utf8(text)));
        }
    };

    class Listener final : public game::MessageBoxListener
    {
        QUORAX_CLASS(Listener, "", "BoxTestListener", game::MessageBoxListener)

    public:
        Listener() : notices(0) {}
        void OnBoxNotice() override { ++notices; }
        int32_t notices;
    };
}

QUORAX_REGISTER(box_test::Button, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(box_test::Listener, "GameTests.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(notices);
}

namespace
{
    using box_test::Clicks;

    // Builds a box with two plain buttons, an extra one and three labels, all by hand. The panel
    // and its owner are static so that the static helpers can reach them.
    class MessageBoxTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            Clicks().clear();
            // Starting well above zero keeps a start time that was never set from passing for a
            // right one.
            Engine().realtimeSinceStartup = 100.0f;
            // The depth is static and decides whether the box counts as being on top; zero means
            // nothing covers it.
            game::PanelRegistry::Depth = 0;
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("Box");
            s_Owner = AddScriptTo<game::PanelBase>(go);
            s_Owner->Record = New<game::PanelRecord>(QUORAX_STR("Box*Box"));
            s_Panel = AddScriptTo<MessageBoxPanel>(go);
            s_Panel->buttons = Array<Ref<game::UiItem>>::New(2);
            // Index 0 is "First" and index 1 is "Second"; the tables of expected clicks below rely
            // on this order.
            s_Panel->buttons->at(0) = Button("First");
            s_Panel->buttons->at(1) = Button("Second");
            s_Panel->extraButton = Button("Extra");
            s_Panel->countdownLabel = AddScript<MorvaEngine::UI::Text>("Countdown");
            s_Panel->titleLabel = AddScript<MorvaEngine::UI::Text>("Title");
            s_Panel->messageLabel = AddScript<MorvaEngine::UI::Text>("Message");
        }
        void TearDown() override
        {
            game::PanelRegistry::Depth = 0;
            // Static references would outlive the test, so they are dropped before the base class
            // tears the engine down.
            s_Panel = nullptr;
            s_Owner = nullptr;
            GameTest::TearDown();
        }
        Ref<game::UiItem> Button(const char* name)
        {
            Ref<box_test::Button> button = AddScript<box_test::Button>(name);
            button->ownerPanel = s_Owner;
            return button;
        }
        // With no arguments passed, the array stays null, which is the case where the box falls
        // back on its own choice of default button.
        static Ref<MessageBoxArgs> Args(int32_t countdown, int32_t mode, Ref<Array<Ref<System::Object>>> arguments = nullptr)
        {
            Ref<MessageBoxArgs> args = New<MessageBoxArgs>();
            args->boxId = QUORAX_STR("box");
            args->title = QUORAX_STR("Title");
            args->text = QUORAX_STR("Text");
            args->countdown = countdown;
            args->mode = mode;
            args->arguments = arguments;
            return args;
        }
        // Fills the box; the countdown routine it started.
        Ref<System::Collections::IEnumerator> Fill(Ref<MessageBoxArgs> args)
        {
            // The recorder has to exist before the box is filled, or it would miss the routine.
            // One routine is expected even for a countdown of -1.
            StartedRoutines started;
            GameUi::FillMessageBox(s_Panel, args);
            EXPECT_EQ(started.count, 1);
            return started.routine;
        }
        // One step of the routine at real time t.
        static void StepAt(Ref<System::Collections::IEnumerator> routine, float t)
        {
            // The clock is set before the step because the routine reads it while running. Nothing
            // really waits: a test picks the times, and the yielded wait is only checked for its
            // length.
            FakeEngine::Get().realtimeSinceStartup = t;
            // A failed ASSERT leaves this helper but not the test that called it, which goes on
            // with its next line.
            ASSERT_TRUE(routine->MoveNext());
            Ref<MorvaEngine::WaitForSeconds> wait = As<MorvaEngine::WaitForSeconds>(routine->get_Current());
            ASSERT_NE(wait.Get(), nullptr);
            EXPECT_EQ(wait->seconds, MessageBoxPanel::kStepSeconds);
        }
        static std::string Label() { return Utf8(s_Panel->countdownLabel->get_text()); }
        static inline Ref<MessageBoxPanel> s_Panel;
        static inline Ref<game::PanelBase> s_Owner;
    };

    TEST_F(MessageBoxTest, TheCountdownAndTheDefaultButtonFollowTheArguments)
    {
        EXPECT_EQ(s_Panel->countdown, -1);
        // A countdown of 0 asks for the mode's own time, 30 in mode 2 and 15 in mode 1. A negative
        // one stays as it is and hides the label, and a positive one is used as given.
        const struct
        {
            int32_t countdown, mode;
            bool withArgument;
            int32_t expectedCountdown, expectedExtra;
            bool labelShown;
        } cases[] = {
            { 0, 2, false, 30, 1, true },
            { 0, 1, false, 15, 0, true },  // mode 1 keeps the flag
            { -1, 1, false, -1, 1, false },
            { 10, 2, true, 10, 0, true },   // the first argument's integer
            { 10, 2, false, 10, 1, true },
        };
        for (const auto& c : cases)
        {
            // The first row leaves 1 here, while the second expects the flag to be kept at 0, so
            // each row has to start from a known value.
            s_Panel->defaultToExtra = 0;
            Ref<Array<Ref<System::Object>>> arguments;
            if (c.withArgument)
            {
                arguments = Array<Ref<System::Object>>::New(1);
                // The boxed 0 differs from the 1 that the same countdown and mode give without
                // arguments, as the last row shows, so the result can only come from the argument.
                arguments->at(0) = Box(0);
            }
            Fill(Args(c.countdown, c.mode, arguments));
            EXPECT_EQ(s_Panel->countdown, c.expectedCountdown) << c.countdown << "/" << c.mode;
            EXPECT_EQ(s_Panel->defaultToExtra, c.expectedExtra) << c.countdown << "/" << c.mode;
            EXPECT_EQ(s_Panel->countdownLabel->get_gameObject()->get_activeSelf(), c.labelShown) << c.countdown << "/" << c.mode;
        }
        EXPECT_EQ(Utf8(s_Panel->titleLabel->get_text()), "Title");
        EXPECT_EQ(Utf8(s_Panel->messageLabel->get_text()), "Text");
        EXPECT_EQ(Utf8(s_Panel->boxId), "box");

        // A positive countdown whose first argument is no integer.
        Ref<Array<Ref<System::Object>>> text = Array<Ref<System::Object>>::New(1);
        // The text "1" is not parsed as a number: the first argument is cast, and a string fails
        // the cast. The box is filled directly here, since Fill would also expect a started
        // routine.
        text->at(0) = QUORAX_STR("1");
        EXPECT_TRUE(Raises<System::InvalidCastException>([&] { GameUi::FillMessageBox(s_Panel, Args(5, 1, text)); }));
    }

    TEST_F(MessageBoxTest, ACoveredBoxGetsItsFullTimeOnTopAndAnswersPastItEveryStep)
    {
        Ref<System::Collections::IEnumerator> routine = Fill(Args(10, 2));  // extra by default
        game::PanelRegistry::Depth = 5;  // covered
        // Five steps, at 100 to 104, pass while the box is covered, and none of them takes a start
        // time.
        for (float t = 100.0f; t < 105.0f; t += 1.0f)
            StepAt(routine, t);
        EXPECT_FALSE(s_Panel->countdownStarted);
        game::PanelRegistry::Depth = 0;
        // The first step on top sets the start to 105, so the box still has its whole 10 seconds
        // and not the 5 left since it was filled.
        StepAt(routine, 105.0f);
        EXPECT_TRUE(s_Panel->countdownStarted);
        EXPECT_EQ(s_Panel->startTime, 105.0f);
        EXPECT_EQ(Label(), "(10s)");
        // 105 + 10 - 108.7 leaves 6.3 seconds, which the label cuts to 6.
        StepAt(routine, 108.7f);
        EXPECT_EQ(Label(), "(6s)");
        StepAt(routine, 114.5f);
        EXPECT_EQ(Label(), "(0s)");  // 0.5 s left truncates to 0
        // Exactly 10 seconds have passed. The answer needs more than the full time, so there is no
        // click yet.
        StepAt(routine, 115.0f);
        EXPECT_TRUE(Clicks().empty());
        StepAt(routine, 115.1f);
        EXPECT_EQ(Clicks(), (std::vector<std::string>{ "Extra" }));
        // The box was filled without arguments, so the answer itself has to supply the array that
        // holds this text.
        EXPECT_EQ(Utf8(Cast<System::String>(s_Panel->args->arguments->at(0))), MessageBoxPanel::kAnswerText);
        // The routine neither ends nor remembers that it has answered, so a further step clicks
        // the button again.
        StepAt(routine, 115.2f);
        EXPECT_EQ(Clicks().size(), 2u);
    }

    TEST_F(MessageBoxTest, TheCountdownAndTheAutomaticAnswerChooseTheirButtonsApart)
    {
        // One row gives the button for three answers: the countdown running out, AutoAnswer(true)
        // and AutoAnswer(false). Mode 1 gives the first button for all of them. In mode 2 the
        // countdown follows the flag, while AutoAnswer follows its own parameter.
        struct Case
        {
            int32_t mode, defaultToExtra;
            const char* countdownButton;
            const char* autoExtra;
            const char* autoPlain;
        };
        const Case cases[] = {
            { 1, 1, "First", "First", "First" },
            { 2, 0, "Second", "Extra", "Second" },
            { 2, 1, "Extra", "Extra", "Second" },
        };
        for (const Case& c : cases)
        {
            Clicks().clear();
            Ref<System::Collections::IEnumerator> routine = Fill(Args(-1, c.mode));
            // Filling writes the countdown and the flag, so the row's values have to be set after
            // it.
            s_Panel->countdown = 1;
            s_Panel->defaultToExtra = c.defaultToExtra;
            // The previous row leaves this set; cleared, it makes the step at 200 take a new start
            // time.
            s_Panel->countdownStarted = false;
            StepAt(routine, 200.0f);
            // 1.5 seconds against a countdown of 1, so this step clicks.
            StepAt(routine, 201.5f);
            s_Panel->AutoAnswer(true);
            s_Panel->AutoAnswer(false);
            EXPECT_EQ(Clicks(), (std::vector<std::string>{ c.countdownButton, c.autoExtra, c.autoPlain })) << c.mode << "/" << c.defaultToExtra;
        }
    }

    TEST_F(MessageBoxTest, ListenersAreCountedAndRemovingAnUnknownOneStillCountsDown)
    {
        GameLogCapture log;
        // The count is static and may not be zero when the test starts, so the checks are made
        // relative to it.
        const int32_t before = MessageBoxPanel::listenerCount;
        Ref<box_test::Listener> a = New<box_test::Listener>();
        Ref<box_test::Listener> stranger = New<box_test::Listener>();
        MessageBoxPanel::AddListener(a);
        EXPECT_EQ(MessageBoxPanel::listenerCount, before + 1);
        MessageBoxPanel::listeners.Invoke();
        EXPECT_EQ(a->notices, 1);
        // The stranger was never added, so the listener list stays as it was and the next notice
        // still reaches the other one. The count goes down all the same.
        MessageBoxPanel::RemoveListener(stranger);
        EXPECT_EQ(MessageBoxPanel::listenerCount, before);
        MessageBoxPanel::listeners.Invoke();
        EXPECT_EQ(a->notices, 2);
        MessageBoxPanel::RemoveListener(a);
        MessageBoxPanel::listeners.Invoke();
        EXPECT_EQ(a->notices, 2);
        // One listener added and two removals: the count ends one below where it began.
        EXPECT_EQ(MessageBoxPanel::listenerCount, before - 1);
        // Put back by hand, as the count carries over into later tests.
        MessageBoxPanel::listenerCount = before;
        EXPECT_TRUE(log.Contains("listeners"));
    }
}

}  // namespace message_box_tests
