// The notice board's commands, the daily-info answer and its retries, and the follow-up scene
// of a handed-over text, on the code-built hall scene.
#include "Game/Lobby/Tests/Support/HallFixture.h"

#include "Game/Common/AppMain.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/UI/ClientUi.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Tests/SceneProbe.h"
#include "Game/Common/PanelRegistry.h"
#include "Game/Common/ScreenLoader.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace hall_commands_tests
{
    using namespace lobby_test;
    namespace hall = game::lobby_texts::hall;

    // A sub-panel that remembers what the hall asked of it.
    class ProbePanel : public game::PanelBase
    {
        QUORAX_CLASS(ProbePanel, "", "ProbePanel", game::PanelBase)

    public:
        ProbePanel() {}
        void Show() override { asked = Join(asked, "show"); }
        void Refresh() override { asked = Join(asked, "refresh"); }
        // Show and Refresh leave the object's active state alone, so a panel found active after a
        // command was switched on by the hall, not by the probe. Close switches its own object
        // off, which is how the tests see the notice board go.
        void Close() override
        {
            asked = Join(asked, "close");
            get_gameObject()->SetActive(false);
        }
        // Calls pile up separated by commas: "show" followed by "refresh" reads "show,refresh". A
        // test that compares with plain "show" therefore also proves that the panel was asked once
        // and nothing else. The first call finds null or an empty text and stores the word alone.
        static Ref<System::String> Join(Ref<System::String> a, const char* b)
        {
            return System::String::IsNullOrEmpty(a) ? S(b) : System::String::Concat(a, S(std::string(",") + b));
        }
        Ref<System::String> asked;
    };

    class HallCommandsTest : public HallTest
    {
    protected:
        void SetUp() override
        {
            HallTest::SetUp();
            api->previousScene = 4;
            // Loaded in this order: 1 and 8 by the entry, then the rest.
            ServePanel<ProbePanel>(1);
            ServePanel<ProbePanel>(8);
            // Panels 1 and 8 have to be served before this, because the hall's entry loads them.
            // The others are loaded by the PanelAt calls below, each right after its panel is
            // served.
            Open();
            for (int32_t k : { 0, 2, 3, 4, 6, 7, 9 })
            {
                ServePanel<ProbePanel>(k);
                screen->PanelAt(k);
            }
            // Panel 5 is a real StatusPanel, not a probe, so the cast in Asked gives null and
            // Asked(5) is an empty text whatever the hall does with it.
            ServePanel<game::StatusPanel>(5);
            screen->PanelAt(5);
            // Clean visits the panels by index, so it comes after the last one is served. It also
            // wipes what the opening itself asked of the probes.
            Clean();
            loader = AddScript<game::ScreenLoader>("Loader");
            game::GameRoot::screenLoader = loader;
        }
        // The loader, the AppMain instance and the coroutine runner are statics that would outlive
        // the test. They are cleared here and not at the end of the test that sets them, so that
        // an ASSERT leaving a test early still cleans up.
        void TearDown() override
        {
            game::GameRoot::screenLoader = nullptr;
            game::AppMain::set_Instance(nullptr);
            game::BaseFun::coroutineRunner = nullptr;
            loader = nullptr;
            HallTest::TearDown();
        }
        // Every sub-panel inactive and asked nothing yet; panel 9 open.
        void Clean()
        {
            for (int32_t k = 0; k < hall::kPanelCount; ++k)
            {
                Ref<game::PanelBase> panel = screen->PanelAt(k);
                // The active state is set directly instead of through Close, so that resetting a
                // panel records nothing in its probe.
                panel->get_gameObject()->SetActive(k == 9);
                if (Ref<ProbePanel> probe = As<ProbePanel>(panel))
                    probe->asked = nullptr;
            }
        }
        bool Active(int32_t k) { return screen->PanelAt(k)->get_gameObject()->get_activeSelf(); }
        std::string Asked(int32_t k)
        {
            Ref<ProbePanel> probe = As<ProbePanel>(screen->PanelAt(k));
            return probe.Get() != nullptr && probe->asked.Get() != nullptr ? Utf8(probe->asked) : "";
        }
        // The one sub-panel other than 9 that is active, -1 for none.
        int32_t Opened()
        {
            int32_t found = -1;
            for (int32_t k = 0; k < 9; ++k)
                if (Active(k))
                    found = found < 0 ? k : -2;
            return found;
        }
        Ref<game::DailyInfoHolder> Holder() { return game::DailyInfoHolder::get_Instance(); }
        Ref<game::ScreenLoader> loader;
    };

    // [SECTION] Commands
    TEST_F(HallCommandsTest, ACommandActsByItsFirstPartAndClosesTheNoticeBoard)
    {
        struct Case
        {
            const char* text;
            int32_t opened;     // the sub-panel it opens, -1 none
            const char* asked;  // what that panel was asked
            bool closesBoard;
        };
        // The part before the first underscore decides: "panel0_x_y" acts as "panel0". An unknown
        // but non-empty first part, as in "unknown_0", opens nothing and still closes the board.
        // "_panel0" and the empty text both have an empty first part, and then the board stays
        // open.
        const Case cases[] = {
            { "panel0", 0, "show", true },   { "panel0_x_y", 0, "show", true }, { "panel4_1", 4, "show", true },
            { "panel3", 3, "show", true },   { "panel1", 1, "show", true },     { "notices_7", 7, "", true },
            { "status", 5, "", true },       { "games", 8, "refresh", true },   { "none", -1, "", true },
            { "unknown_0", -1, "", true },   { "_panel0", -1, "", false },      { "", -1, "", false },
        };
        for (const Case& c : cases)
        {
            // Without this a panel opened by the case before would still be active and would be
            // counted by Opened.
            Clean();
            screen->RunCommand(S(c.text));
            EXPECT_EQ(Opened(), c.opened) << c.text;
            if (c.opened >= 0)
                EXPECT_EQ(Asked(c.opened), c.asked) << c.text;
            EXPECT_EQ(Active(9), !c.closesBoard) << c.text;
            EXPECT_EQ(Asked(9), c.closesBoard ? "close" : "") << c.text;
        }
        // There is no expectation here: the call only has to return when the command is null.
        screen->RunCommand(nullptr);
    }

    // A mail's links, handed to the live hall, ask for their scenes by the scenes' names: the
    // shop for the mall ("Records"), the club through its loading overlay, which then opens
    // "Clubs".
    TEST_F(HallCommandsTest, TheMailLinksAskForTheirScenesByName)
    {
        struct Case
        {
            const char* link;
            const char* scene;     // the last scene asked for
            const char* followUp;  // the one it opens next, or null: the scene itself
        };
        const Case cases[] = {
            {"shop", "Records", nullptr},
            {"club", "ClubLoading", "Clubs"},
        };
        for (const Case& c : cases)
        {
            // The scene name and both loader names are reset for each link, so that a case cannot
            // pass on what the one before left behind.
            api->sceneName = S("Hall");
            loader->screenName = nullptr;
            loader->followUpName = nullptr;
            EXPECT_TRUE(game::HallScreen::RunLinkCommand(S(c.link))) << c.link;
            EXPECT_EQ(Utf8(loader->screenName), c.scene) << c.link;
            // Without a follow-up of its own the scene is expected in both fields: "shop" leaves
            // "Records" as screen name and as follow-up, while "club" leaves "ClubLoading" and
            // "Clubs".
            EXPECT_EQ(Utf8(loader->followUpName), c.followUp != nullptr ? c.followUp : c.scene) << c.link;
        }
    }

    TEST_F(HallCommandsTest, TheSceneCommandsSwitchOrLoadTheirScenes)
    {
        SceneProbe scenes;
        api->platformCode = 1001;
        screen->RunCommand(S("shop_now"));
        // Comparing the whole list shows that the shop is the only scene entered so far. The club
        // check below looks at the last entry, since the list keeps growing.
        EXPECT_EQ(scenes.Entered(), (std::vector<int32_t>{ hall::kShopScene }));
        screen->RunCommand(S("club"));
        EXPECT_EQ(scenes.Entered().back(), hall::kClubScene);
        EXPECT_EQ(Utf8(loader->screenName), hall::kClubLoadScene);
        EXPECT_EQ(loader->mode, 0);
        EXPECT_EQ(Utf8(loader->followUpName), hall::kClubFollowUp);
        // The number page's hand-over: the number as text, to the record named like the screen's
        // object, for the page that opens next.
        Ref<game::PanelRecord> record = game::PanelRegistry::Open(S((Utf8(screen->get_gameObject()->get_name()) + "*NumberScene").c_str()));
        ASSERT_NE(record.Get(), nullptr);
        screen->RunCommand(S("number1"));
        EXPECT_EQ(Utf8(loader->screenName), game::ClientUi::kNumberScene);
        EXPECT_EQ(loader->mode, 1);
        EXPECT_EQ(Utf8(record->Tag), game::ClientUi::kNumberScene);
        // The payload is an object array with one element, the number as a string and not as a
        // boxed integer.
        Ref<Array<Ref<System::Object>>> handed = As<Array<Ref<System::Object>>>(record->Payload);
        ASSERT_NE(handed.Get(), nullptr);
        ASSERT_EQ(handed->get_Length(), 1);
        EXPECT_EQ(Utf8(As<System::String>(handed->at(0))), "1");
        // Number 0 hands over "0".
        screen->RunCommand(S("number0"));
        handed = As<Array<Ref<System::Object>>>(record->Payload);
        ASSERT_NE(handed.Get(), nullptr);
        EXPECT_EQ(Utf8(As<System::String>(handed->at(0))), "0");
    }

    // [SECTION] The daily information
    TEST_F(HallCommandsTest, FailedAnswersAreRetriedAfterTheThreeDelaysAndThenGivenUp)
    {
        game::AppMain::set_Instance(AddScript<game::AppMain>("AppMain"));
        // The delay before a retry is a coroutine started on this runner. The StartedRoutines
        // object below counts the starts and holds the routine, so the test can step it by hand.
        game::BaseFun::coroutineRunner = screen;
        StartedRoutines started;
        // The counter starts at -1 so that the 0 expected after the request can only come from the
        // request itself.
        game::HallScreen::dailyRetryCount = -1;
        game::HallScreen::RequestDailyInfo();
        EXPECT_EQ(game::HallScreen::dailyRetryCount, 0);
        std::vector<float> waits;
        // Three failures each start a delay and the fourth starts none, which ends the loop. The
        // bound of five leaves room for a surplus retry to show up as an extra wait, and keeps
        // endless retrying from hanging the test.
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            const int before = started.count;
            game::HallScreen::OnDailyInfo(false, S(game::HttpApi::kFailureText));
            if (started.count == before)
                break;
            Ref<System::Collections::IEnumerator> delay = started.routine;
            // The first step stops at the wait, whose length is read without any real time
            // passing. The second step runs the retry and ends the routine.
            ASSERT_TRUE(delay->MoveNext());
            waits.push_back(Cast<MorvaEngine::WaitForSeconds>(delay->get_Current())->seconds);
            EXPECT_FALSE(delay->MoveNext());  // the retry ran: one more attempt
        }
        EXPECT_EQ(waits, (std::vector<float>{ (float)hall::kDailyRetryDelays[0], (float)hall::kDailyRetryDelays[1], (float)hall::kDailyRetryDelays[2] }));
        EXPECT_EQ(game::HallScreen::dailyRetryCount, 3);
        // An answer that does not read is a failure too, and a new series starts over.
        game::HallScreen::dailyRetryCount = 0;
        const int before = started.count;
        // The success flag is true here; the unreadable text alone has to start the delay.
        game::HallScreen::OnDailyInfo(true, S("not json"));
        EXPECT_EQ(started.count, before + 1);
    }

    TEST_F(HallCommandsTest, AnAnswerFillsTheHolderAndShowsTheDailyPanelWhenDue)
    {
        TestClock clock;
        clock.SetLocal(System::DateTime(2024, 3, 10, 9, 0, 0));
        struct Case
        {
            const char* day;
            int32_t enabled;
            int32_t opened;
        };
        // The clock reads 10 March, 09:00. With enabled at 1 panel 7 opens for another calendar
        // day, even though 20:00 on the 9th is only 13 hours back, and stays shut for 08:00 the
        // same day. An unreadable day counts as due. With enabled at 0 panel 6 opens whatever the
        // day is.
        const Case cases[] = { { "2024-03-09T20:00:00", 1, 7 }, { "2024-03-10T08:00:00", 1, -1 }, { "2024-03-10T08:00:00", 0, 6 },
                               { "2024-03-09T20:00:00", 0, 6 }, { "tenth of March", 1, 7 } };
        for (const Case& c : cases)
        {
            Clean();
            const std::string text = std::string("{\"dayValue\":3,\"dayText\":\"") + c.day + "\",\"count\":2,\"noticeCount\":5,\"enabled\":" +
                                     std::to_string(c.enabled) + "}";
            game::HallScreen::OnDailyInfo(true, S(text));
            EXPECT_EQ(Opened(), c.opened) << c.day << " " << c.enabled;
        }
        // These values are read after the last case, whose day text is not a date, while the case
        // before it carried the 9th. The expected 10 March is thus the test clock's day. The
        // stamp's Value of 3 comes from dayValue.
        EXPECT_EQ(game::MailBoxPanel::get_UnreadCount(), 5);
        EXPECT_EQ(Holder()->count, 2);
        EXPECT_EQ(Holder()->stamp->Day, 10);
        EXPECT_EQ(Holder()->stamp->Month, 3);
        EXPECT_EQ(Holder()->stamp->Year, 2024);
        EXPECT_EQ(Holder()->stamp->Value, 3);
        // Blocked or without a hall the holder is filled and nothing shows.
        Clean();
        screen->sceneLoadBlocked = true;
        // With enabled at 0 this answer would open panel 6 in an unblocked hall, so the -1 below
        // is due to the block. The count going from 2 to 9 shows that the holder was still filled.
        game::HallScreen::OnDailyInfo(true, S("{\"dayValue\":1,\"dayText\":\"2024-03-01T08:00:00\",\"count\":9,\"noticeCount\":0,\"enabled\":0}"));
        EXPECT_EQ(Opened(), -1);
        EXPECT_EQ(Holder()->count, 9);
    }

    TEST_F(HallCommandsTest, TheDailyPanelShowsOnRequestUnlessTodaysWasShown)
    {
        TestClock clock;
        clock.SetLocal(System::DateTime(2024, 3, 10, 9, 0, 0));
        // The day is put into the holder directly, so the check is tested without an answer. 07:00
        // on the clock's own date counts as shown, and the same hour a day earlier does not.
        Holder()->day = System::DateTime(2024, 3, 10, 7, 0, 0);
        screen->ShowDailyPanelIfDue(nullptr);
        EXPECT_EQ(Opened(), -1);
        Holder()->day = System::DateTime(2024, 3, 9, 7, 0, 0);
        screen->ShowDailyPanelIfDue(nullptr);
        EXPECT_EQ(Opened(), 7);
    }

    // [SECTION] The follow-up scene
    TEST_F(HallCommandsTest, OnlyANameOfTheBuildsScenesIsLoadedAsTheFollowUp)
    {
        struct Case
        {
            const char* text;
            bool blocked;
            bool loads;
        };
        // The text must match a scene name: a path and a bare number are both turned down. The
        // last case repeats the accepted "Hall" with the hall blocked, so that the block is the
        // only difference.
        const Case cases[] = { { "Hall", false, true }, { "Clubs", false, true }, { "", false, false }, { "../../etc", false, false },
                               { "10012", false, false }, { "Hall", true, false } };
        for (const Case& c : cases)
        {
            loader->screenName = nullptr;
            screen->sceneLoadBlocked = c.blocked;
            screen->LoadSceneWithArgument(S(c.text));
            EXPECT_EQ(loader->screenName.Get() != nullptr, c.loads) << c.text;
            if (c.loads)
            {
                // The named scene is not loaded directly. The loader is sent to a fixed scene in
                // mode 1, and the given name travels along as the follow-up.
                EXPECT_EQ(Utf8(loader->screenName), hall::kArgumentScene);
                EXPECT_EQ(loader->mode, 1);
                EXPECT_EQ(Utf8(loader->followUpName), c.text);
            }
        }
        // The last case left the hall blocked. The block is lifted so that the null text is the
        // only reason left for not loading; screenName is still null from that case.
        screen->sceneLoadBlocked = false;
        screen->LoadSceneWithArgument(nullptr);
        EXPECT_EQ(loader->screenName.Get(), nullptr);
    }
}

QUORAX_REGISTER(hall_commands_tests::ProbePanel, game::kGameImage)
{
    QUORAX_FIELD(asked);
    QUORAX_CONSTRUCTOR();
}
