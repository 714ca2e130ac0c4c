// The notice service: plain notices into the popup, the styled notice's style and fade, the
// timed bar in real time, the delayed-action marker, and the detached service.
#include "Game/Tests/GameTestSupport.h"

#include <algorithm>

#include "Game/Common/Services/NoticePopup.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/Tests/Support/RootReset.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Common/GameConfig.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace notice_service_tests
{

using namespace game_test;
using fake_engine::Recorder;

namespace
{
    // The key for queueing the clones the popup receives. Each Show that should put up a label
    // needs one result queued beforehand.
    constexpr const char* kCloneSingle = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
    constexpr const char* kStopAll = "MorvaEngine.ManagedBehaviour::StopAllCoroutines()";

    // Gives each test a registered service with its popup, bar, canvas group and three styles
    // wired by hand, and collects the levelled log in lines. The service, its shown texts, the
    // config and the log sink are reached through statics, so TearDown has to put them back.
    class NoticeServiceTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The level is dropped and only the text kept, so Logged compares bare messages.
            game::LevelLog::sink = game::LevelLogSink::Create([this](int32_t, Ref<System::String> text) { lines.push_back(Utf8(text)); });
            // Set before any object is created, so that the popup, its entries and the bar all get
            // a RectTransform to size.
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
            // The list is static and outlives a test, so it is emptied here as well as in
            // TearDown.
            game::NoticeService::get_ShownTexts()->Clear();
            notices = AddScript<game::NoticeService>("Notices");
            // Called by hand to register the service; afterwards get_Instance returns this object.
            notices->Awake();
            notices->canvasGroup = Cast<MorvaEngine::CanvasGroup>(Engine().AddComponent(notices->get_gameObject(), ClassOf<MorvaEngine::CanvasGroup>()));
            notices->styledText = AddScript<MorvaEngine::UI::Text>("Styled");
            // Three styles make 0 to 2 the valid indices, which the out-of-range test relies on.
            Styles(3);
            notices->popup = AddScript<game::NoticePopup>("Popup");
            notices->popup->entryPrefab = Entry();
            notices->popup->duration = 2.0f;
            notices->bar = AddScript<game::NoticeBar>("Bar");
            notices->bar->text = AddScript<MorvaEngine::UI::Text>("BarText");
        }
        void TearDown() override
        {
            game::NoticeService::set_Instance(nullptr);
            game::NoticeService::get_ShownTexts()->Clear();
            game::GameConfig::Current = nullptr;
            // The sink's lambda captured this fixture. Left in place, a later log line would be
            // written into a vector that no longer exists.
            game::LevelLog::sink = nullptr;
            Engine().transformClass = nullptr;
            GameTest::TearDown();
        }
        // The fake's canvas group keeps the alpha it was given, as the engine's does.
        float Alpha() const { return notices->canvasGroup->get_alpha(); }
        // Replaces the whole array, so a test can call it again to change the count. Any Behaviour
        // will do as a style, since only its enabled flag is looked at.
        void Styles(int32_t count)
        {
            notices->styles = Array<Ref<MorvaEngine::Behaviour>>::New(count);
            for (int32_t i = 0; i < count; ++i)
                notices->styles->at(i) = AddScript<game::NoticeBar>("Style");
        }
        // One digit per style in index order, so "001" means that only style 2 is on and one
        // comparison covers every style.
        std::string Enabled()
        {
            std::string enabled;
            for (int32_t i = 0; i < notices->styles->get_Length(); ++i)
                enabled += notices->styles->at(i)->get_enabled() ? '1' : '0';
            return enabled;
        }
        Ref<game::NoticePopupEntry> Entry()
        {
            Ref<game::NoticePopupEntry> entry = AddScript<game::NoticePopupEntry>("Entry");
            entry->text = AddScriptTo<MorvaEngine::UI::Text>(entry->get_gameObject());
            return entry;
        }
        // The canvas group keeps the alpha it was given, as the engine's does.
        float Alpha() { return notices->canvasGroup->get_alpha(); }
        // Runs the routine up to its next wait; false means it has finished.
        static bool Step(const Ref<System::Collections::IEnumerator>& routine) { return routine->MoveNext(); }
        // Matches whole lines only, so the expected prefix and text must make up the entire
        // message.
        bool Logged(const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
        bool LoggedStart(const std::string& start)
        {
            for (const std::string& line : lines)
                if (line.rfind(start, 0) == 0)
                    return true;
            return false;
        }

        Ref<game::NoticeService> notices;
        std::vector<std::string> lines;  // the levelled log
    };

    TEST_F(NoticeServiceTest, TwoPlainNoticesInAFrameBothShowNewestFirst)
    {
        Ref<game::NoticePopupEntry> first = Entry(), second = Entry();
        // One result is queued for each Show, since both calls clone the prefab.
        Recorder().QueueObjectResult(kCloneSingle, first.GetObject());
        Recorder().QueueObjectResult(kCloneSingle, second.GetObject());
        // Going through get_Instance also checks the registration: the labels must turn up in this
        // fixture's popup.
        game::NoticeService::get_Instance()->Show(QUORAX_STR("Seat taken"));
        game::NoticeService::get_Instance()->Show(QUORAX_STR("Not enough coins"));
        ASSERT_EQ(notices->popup->entries->get_Count(), 2);
        // New labels go in at index 0, so the later text comes first.
        EXPECT_EQ(Utf8(notices->popup->entries->get_Item(0)->text->get_text()), "Not enough coins");
        EXPECT_EQ(Utf8(notices->popup->entries->get_Item(1)->text->get_text()), "Seat taken");
        // A null text raises before anything is shown; callers must not pass one.
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { notices->Show(nullptr); }));
    }

    TEST_F(NoticeServiceTest, ANoticeWithTheMarkerStartsTheRootsDelayedActionAndStillShows)
    {
        Ref<game::GameRoot> root = AddScript<game::GameRoot>("Root");
        game::GameRoot::SetInstanceForTests(root);
        Recorder().QueueObjectResult(kCloneSingle, Entry().GetObject());
        // The bracketed part is the marker. The later notice has the same words without it, so
        // nothing else can account for the different state.
        notices->Show(QUORAX_STR("Connection lost [reconnect]"));
        EXPECT_EQ(root->get_ConnectionState(), game::GameRoot::kStateDelayed);
        EXPECT_EQ(notices->popup->entries->get_Count(), 1);
        // Without the marker the root is left alone.
        root->EndDelayedAction();
        Recorder().QueueObjectResult(kCloneSingle, Entry().GetObject());
        notices->Show(QUORAX_STR("Connection lost"));
        EXPECT_EQ(root->get_ConnectionState(), 0);
        // TearDown doesn't clear the root, so the test does it here. The checks above are EXPECTs,
        // which carry on after a failure, so this line is still reached.
        ForgetRootInstance();
    }

    TEST_F(NoticeServiceTest, TheDebugSwitchLogsEveryPlainNotice)
    {
        Recorder().QueueObjectResult(kCloneSingle, Entry().GetObject());
        notices->Show(QUORAX_STR("quiet"));
        // No config has been set at this point, and the notice is shown without a log line.
        EXPECT_TRUE(lines.empty());
        // The switch is read at each Show, so turning it on takes effect for a service that is
        // already running.
        game::GameConfig::Current = New<game::GameConfig>();
        game::GameConfig::Current->debugLog = true;
        Recorder().QueueObjectResult(kCloneSingle, Entry().GetObject());
        notices->Show(QUORAX_STR("loud"));
        EXPECT_TRUE(Logged(std::string(game::NoticeService::kDebugLogPrefix) + "loud"));
    }

    TEST_F(NoticeServiceTest, AStyledNoticeDuringAFadeRestartsAtFullAlphaWithTheNewStyle)
    {
        // Captures the routine the service starts, so the test can step it by hand instead of
        // waiting for frames.
        StartedRoutines started;
        notices->ShowStyled(QUORAX_STR("First"), 0);
        EXPECT_EQ(Enabled(), "100");
        Ref<System::Collections::IEnumerator> first = started.routine;
        Step(first);
        Step(first);
        // The first step waits at full alpha and the second takes off 0.05, so two steps leave
        // 0.95.
        EXPECT_FLOAT_EQ(Alpha(), 0.95f);

        // The first ShowStyled may have added to this count, so only the increase from here on is
        // compared.
        const size_t stops = Recorder().Count(kStopAll);
        notices->ShowStyled(QUORAX_STR("Second"), 2);
        EXPECT_EQ(Recorder().Count(kStopAll), stops + 1);  // the running fade is stopped
        EXPECT_EQ(Utf8(notices->styledText->get_text()), "Second");
        EXPECT_EQ(Enabled(), "001");
        ASSERT_EQ(started.count, 2);
        Step(started.routine);
        // A single step of the new routine shows 1 again. A fade that carried on from the old
        // alpha would be at 0.95 or less.
        EXPECT_EQ(Alpha(), 1.0f);
    }

    TEST_F(NoticeServiceTest, AStyleIndexOutsideTheStylesWarnsAndShowsStyleOne)
    {
        StartedRoutines started;
        // The nearest indices outside 0 to 2, one on either side.
        for (int32_t index : { -1, 3 })
        {
            // A fresh capture for each index, so the warning for -1 can't pass for the one
            // expected for 3.
            GameLogCapture log;
            notices->ShowStyled(QUORAX_STR("Odd"), index);
            EXPECT_TRUE(log.Contains(game::NoticeService::kBadStyleWarning)) << index;
            EXPECT_EQ(Enabled(), "010") << index;
        }
        // The bad index goes to the game log as a warning, not to the levelled log. Only the case
        // with no usable style, below, writes there.
        EXPECT_TRUE(lines.empty());
        // With one style the fallback has nothing to enable: logged, nothing enabled.
        Styles(1);
        // Index 5 falls back to 1, which is also outside an array of one, so the text is logged in
        // place of being styled.
        notices->ShowStyled(QUORAX_STR("Lonely"), 5);
        EXPECT_EQ(Enabled(), "0");
        EXPECT_TRUE(Logged(std::string(game::NoticeService::kNoStyleLog) + "Lonely"));
    }

    TEST_F(NoticeServiceTest, TheStyledFadeReachesZeroAfterExactlyTwentyStepsOfATenthOfASecond)
    {
        StartedRoutines started;
        notices->ShowStyled(QUORAX_STR("Fading"), 1);
        Ref<System::Collections::IEnumerator> fade = started.routine;
        int waits = 0;
        // The first wait comes at alpha 1 and each later step takes off 0.05, so the 20th wait is
        // at 0.05. The 21st MoveNext reaches zero and ends the routine: 20 waits of 0.1 s, two
        // seconds in all.
        while (Step(fade))
        {
            ++waits;
            Ref<MorvaEngine::WaitForSeconds> wait = As<MorvaEngine::WaitForSeconds>(fade->get_Current());
            // Stops the test if the routine yields something else, before the pointer is used
            // below.
            ASSERT_NE(wait.Get(), nullptr);
            EXPECT_FLOAT_EQ(wait->seconds, 0.1f);
            // Ends the loop if the fade never finishes. The limit is one above the expected count,
            // so a single extra wait is still reported by the check after the loop.
            ASSERT_LE(waits, 21);
        }
        EXPECT_EQ(waits, 20);
        // Repeated float subtraction need not land on exactly 0, so the end value may undershoot,
        // but by less than one step of 0.05.
        EXPECT_LE(Alpha(), 0.0f);
        EXPECT_GT(Alpha(), -0.05f);
    }

    TEST_F(NoticeServiceTest, ABarUntilHiddenStaysUntilHideTimed)
    {
        Engine().realtimeSinceStartup = 1.0f;
        // kUntilHidden is a special value and not a length of time: 999 seconds later the bar is
        // still up, and only HideTimed takes it down.
        notices->ShowTimed(QUORAX_STR("Waiting for players"), game::NoticeBar::kUntilHidden);
        EXPECT_TRUE(notices->bar->get_gameObject()->get_activeSelf());
        Engine().realtimeSinceStartup = 1000.0f;
        notices->bar->Update();
        EXPECT_TRUE(notices->bar->get_gameObject()->get_activeSelf());
        notices->HideTimed();
        EXPECT_FALSE(notices->bar->get_gameObject()->get_activeSelf());
    }

    TEST_F(NoticeServiceTest, ATimedBarHidesAtTheFirstFrameAtOrAfterItsSecondsOfRealTime)
    {
        // The bar has to count real seconds, as scaled time stands still here.
        Engine().timeScale = 0.0f;
        Engine().realtimeSinceStartup = 4.0f;
        // Cleared first, so the text checked below can only have come from ShowTimed.
        notices->bar->text->set_text(nullptr);
        notices->ShowTimed(QUORAX_STR("Three seconds"), 3.0f);
        EXPECT_EQ(Utf8(notices->bar->text->get_text()), "Three seconds");
        Ref<MorvaEngine::RectTransform> rect = notices->bar->get_rectTransform();
        // The width follows the new text, so the text has to be set before the bar is sized.
        EXPECT_EQ(rect->get_sizeDelta().x, notices->bar->text->get_preferredWidth() + game::NoticeBar::kTextMargin);
        // Shown at 4 for 3 seconds, the bar is due at 7: it must still be up at 6.99.
        for (float now : { 5.0f, 6.99f })
        {
            Engine().realtimeSinceStartup = now;
            notices->bar->Update();
            EXPECT_TRUE(notices->bar->get_gameObject()->get_activeSelf()) << now;
        }
        // Exactly the due time. The bar hides when now equals it, not only once it has passed; 4 +
        // 3 is exact in float, so the boundary is sharp.
        Engine().realtimeSinceStartup = 7.0f;
        notices->bar->Update();
        EXPECT_FALSE(notices->bar->get_gameObject()->get_activeSelf());
    }

    TEST_F(NoticeServiceTest, ABarActiveWithoutEverBeingShownHidesAtItsFirstFrame)
    {
        EXPECT_TRUE(notices->bar->get_gameObject()->get_activeSelf());
        // A bar left active in a scene has no end time of its own until ShowTimed gives it one, so
        // its first Update treats it as expired.
        notices->bar->Update();
        EXPECT_FALSE(notices->bar->get_gameObject()->get_activeSelf());
    }

    TEST_F(NoticeServiceTest, StartSortsItsCanvasAboveTheScreens)
    {
        notices->Start();  // no canvas: nothing
        EXPECT_EQ(Recorder().Count("MorvaEngine.Canvas::set_overrideSorting(System.Boolean)"), 0u);
        // The canvas goes on the service's own object, which is where Start looks for it each time
        // it runs.
        Engine().AddComponent(notices->get_gameObject(), ClassOf<MorvaEngine::Canvas>());
        notices->Start();
        EXPECT_EQ(Recorder().Last("MorvaEngine.Canvas::set_overrideSorting(System.Boolean)")->args, "<Canvas>, true");
        // Order 1, set along with the override so that the service's canvas is sorted by its own
        // number.
        EXPECT_EQ(Recorder().Last("MorvaEngine.Canvas::set_sortingOrder(System.Int32)")->args, "<Canvas>, 1");
    }

    TEST_F(NoticeServiceTest, WithoutALiveServiceTheInstanceIsDetachedAndLogsWhatItIsAsked)
    {
        // The static still refers to the service after this, so get_Instance has to notice that
        // the engine object is gone and not merely test for null.
        Engine().Destroy(notices);
        Ref<game::NoticeService> detached = game::NoticeService::get_Instance();
        ASSERT_NE(detached.Get(), nullptr);
        EXPECT_NE(detached.Get(), notices.Get());
        // A new object comes back on each call. The first is still held by detached, so the two
        // addresses can't coincide.
        EXPECT_NE(game::NoticeService::get_Instance().Get(), detached.Get());  // never registered
        // The detached service has no popup, styles or bar wired, so every call has to manage
        // without them and log its text instead.
        detached->Show(QUORAX_STR("plain"));
        detached->ShowStyled(QUORAX_STR("styled"), 0);
        detached->ShowTimed(QUORAX_STR("timed"), 1.0f);
        // There is no text to log here; the call only has to return without raising.
        detached->HideTimed();
        for (const char* text : { "plain", "styled", "timed" })
            EXPECT_TRUE(Logged(std::string(game::NoticeService::kDetachedLog) + text)) << text;
    }
}

}  // namespace notice_service_tests
