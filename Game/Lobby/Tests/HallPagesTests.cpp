// The hall's two pages on the code-built hall scene: the main page's music, notices, daily
// series, game-list rebuild and weekday; the hall page's room list (level rows in threes or
// blank rows) or the table's own view; the slide menu's tween.
#include "Game/Lobby/Tests/Support/HallFixture.h"

#include "Game/Common/DeferredCallButton.h"
#include "Game/Common/HallRecords.h"
#include "Game/Common/ScrollingNotice.h"
#include "Game/Common/SettingsFile.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/Tests/Support/SoundRig.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/SharedConfig.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Tests/LaunchedTweens.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace hall_pages_tests
{
    using namespace lobby_test;
    namespace hall = game::lobby_texts::hall;

    // The table's own view: what it was asked to show with.
    class ShownSession : public game::SessionController
    {
        QUORAX_CLASS(ShownSession, "", "ShownSession", game::SessionController)

    public:
        ShownSession() {}
        // Keeps the arguments and draws nothing. A null `shown` means the table's view was not
        // asked for; an empty array means it was asked for with no arguments.
        void Show(ObjectArray args) override { shown = args; }
        ObjectArray shown;
    };

    // Each test starts from a hall entered with previousScene 4 and from empty notice lists. The
    // shared configuration, the coroutine runner, the session instance and the room mode are
    // statics that outlive a test, so they are put back here and not left to the next one.
    class HallPagesTest : public HallTest
    {
    protected:
        void SetUp() override
        {
            HallTest::SetUp();
            game::SharedConfig::ResetForTests();
            game::ScrollingNotice::get_StandingTexts()->Clear();
            game::ScrollingNotice::get_OneTimeTexts()->Clear();
            // An entry from the sign-in is 0. With 4 the main page starts no daily series, and a
            // test that needs one sets 0 itself.
            api->previousScene = 4;
        }
        void TearDown() override
        {
            // A test may have pointed the runner at its own hall screen or the instance at its own
            // session, so both are cleared before the base tear-down.
            game::BaseFun::coroutineRunner = nullptr;
            game::SessionController::Instance = nullptr;
            game::SharedConfig::ResetForTests();
            game::RoomOrderStore::SetMode(0);
            HallTest::TearDown();
        }
        // The hall information of a game with that many levels.
        Ref<game::TableConfig> Levels(int32_t count, int32_t excludeLast, int32_t layout)
        {
            // Level i has a minimum of 100 * i coins, so a level can be told by it: level 5 has
            // 500. The api gets the same object that is returned, so later changes through the
            // return value reach the hall without setting it again.
            Ref<game::TableConfig> config = New<game::TableConfig>();
            config->levelRecords = Array<Ref<game::LevelRecord>>::New(count);
            for (int32_t i = 0; i < count; ++i)
            {
                config->levelRecords->at(i) = New<game::LevelRecord>();
                config->levelRecords->at(i)->minCoins = 100 * i;
            }
            config->excludeLastLevel = excludeLast;
            config->layoutKind = layout;
            config->gameId = 12;
            config->variants = Array<Ref<game::VariantRecord>>::New(1);
            config->variants->at(0) = New<game::VariantRecord>();
            api->tableConfig = config;
            return config;
        }
        std::vector<Ref<System::Object>> Rows()
        {
            std::vector<Ref<System::Object>> out;
            Ref<game::ListView> list = controller->roomListView;
            for (int32_t i = 0; list->items.Get() != nullptr && i < list->items->get_Count(); ++i)
                out.push_back(Cast<game::ListEntry>(list->items->get_Item(i))->data);
            return out;
        }
        // The alpha the hall last gave a canvas group (the fade group: the banner's fade does
        // not run here).
        static std::string FadeAlpha()
        {
            // The recorder keeps a call's arguments as one text. The value is what follows the
            // last ", ", and the 2 skips the comma and the space: a text ending in ", 0.5" gives
            // "0.5". "none" tells a missing call from alpha 0.
            std::optional<fake_engine::RecordedCall> call = fake_engine::Recorder().Last("MorvaEngine.CanvasGroup::set_alpha(System.Single)");
            return call ? call->args.substr(call->args.rfind(", ") + 2) : "none";
        }
    };

    // [SECTION] The main page
    TEST_F(HallPagesTest, TheMainPagePlaysItsMusicAndCopiesTheNoticesLastFirst)
    {
        Ref<game::SharedConfig::TextList> notices = game::SharedConfig::get_Instance()->noticeTexts;
        notices->Add(S("first"));
        notices->Add(S("second"));
        // An older notice already in the list: the count of 2 below shows that the copy replaces
        // the list and does not add to it.
        game::ScrollingNotice::AddText(S("old"), 0, false);
        SoundRig sound;
        Ref<MorvaEngine::AudioClip> music = SoundRig::ServeClip(hall::kMainPageSound);
        Open();
        EXPECT_EQ(fake_engine::AudioSourceClip(sound.music.GetObject()), music.GetObject());
        EXPECT_TRUE(SoundRig::State(sound.music).playing);
        Ref<game::ScrollingNotice::TextList> shown = game::ScrollingNotice::get_StandingTexts();
        ASSERT_EQ(shown->get_Count(), 2);
        EXPECT_EQ(Utf8(shown->get_Item(0)), std::string("second") + hall::kNoticeSuffix);
        EXPECT_EQ(Utf8(shown->get_Item(1)), std::string("first") + hall::kNoticeSuffix);
        EXPECT_EQ(FadeAlpha(), "1");
        // Without notice texts the list stays as it is.
        notices->Clear();
        screen->ShowMainPage();
        EXPECT_EQ(shown->get_Count(), 2);
    }

    TEST_F(HallPagesTest, AnEntryFromTheSignInStartsANewDailySeriesEachTime)
    {
        StartedRoutines started;
        Open();  // entered from a table: no series
        EXPECT_EQ(game::HallScreen::dailyRetryCount, 0);
        game::BaseFun::coroutineRunner = screen;  // where the requests run
        api->previousScene = 0;
        // Neither 0 nor -1, so the 0 afterwards has to come from a new series: the count drops
        // from 5 to -1 and the first attempt raises it to 0.
        game::HallScreen::dailyRetryCount = 5;
        screen->ShowMainPage();
        EXPECT_EQ(game::HallScreen::dailyRetryCount, 0);  // -1, then the first attempt
        game::HallScreen::dailyRetryCount = 2;
        // The page may start other routines as well, so the count is expected to grow, but by no
        // fixed number.
        const int before = started.count;
        screen->ShowMainPage();
        EXPECT_EQ(game::HallScreen::dailyRetryCount, 0);
        EXPECT_GT(started.count, before);  // the request went out
    }

    TEST_F(HallPagesTest, TheWeekdayRunsFromMondayOneToSundaySevenAndMondaysResetTheSecondStore)
    {
        TestClock clock;
        Open();
        game::UiShared::settingsStoreB->SetInt(5);
        struct Case
        {
            int32_t day;  // of March 2024: the 3rd is a Sunday
            int32_t weekday;
            int32_t store;
        };
        // The Monday stands last because it sets the second store to 0; were it first, the other
        // two days would read 0 and not the 5 set above. The 3rd checks that Sunday counts as 7
        // and not as 0.
        const Case cases[] = { { 3, 7, 5 }, { 5, 2, 5 }, { 4, 1, 0 } };
        for (const Case& c : cases)
        {
            clock.SetLocal(System::DateTime(2024, 3, c.day, 10, 0, 0));
            screen->ShowMainPage();
            EXPECT_EQ(screen->weekday, c.weekday) << c.day;
            EXPECT_EQ(game::UiShared::settingsStoreB->GetInt(), c.store) << c.day;
        }
    }

    TEST_F(HallPagesTest, AnEmptyGameListIsRebuiltAndAMissingOneOnlyOutsideTheRoomList)
    {
        struct Case
        {
            int32_t entry;
            int32_t items;  // -1: no item list
            bool rebuilt;
        };
        // An empty list is rebuilt for entry 2 and for entry 4, a list with one item is left
        // alone, and without an item list entries 2 and 3 rebuild nothing.
        const Case cases[] = { { 2, 0, true }, { 4, 0, true }, { 4, 1, false }, { 2, -1, false }, { 3, -1, false } };
        Open();
        for (const Case& c : cases)
        {
            api->previousScene = c.entry;
            Ref<game::ListView> list = controller->gameListView;
            list->items = c.items < 0 ? nullptr : New<game::ListViewBase::EntryList>();
            if (c.items > 0)
                list->items->Add(New<game::ListEntry>());
            // Raised anew for each case: a rebuild lowers the flag, so a flag that is still up
            // shows that nothing was rebuilt.
            api->set_GameListDirty(true);
            screen->ShowMainPage();
            EXPECT_EQ(api->get_GameListDirty(), !c.rebuilt) << c.entry << " " << c.items;
        }
        // The last case leaves the list without its items, so an empty item list is put back
        // before the tear-down.
        controller->gameListView->items = New<game::ListViewBase::EntryList>();
    }

    // [SECTION] The hall page
    TEST_F(HallPagesTest, LevelRowsHoldThreeLevelsEachAndASurplusIsDroppedWithAnError)
    {
        struct Case
        {
            int32_t levels;
            int32_t excludeLast;
            size_t rows;
            size_t errors;
        };
        // The rows are (levels - excludeLast) / 3. 10 levels less 1 fill 3 rows; 11 less 1 leave
        // 10, so 3 rows and one level dropped with an error; 2 levels fill no row; 0 less 1 gives
        // -1, no multiple of three either, so there is an error and no row.
        const Case cases[] = { { 10, 1, 3, 0 }, { 11, 1, 3, 1 }, { 9, 0, 3, 0 }, { 2, 0, 0, 1 }, { 0, 1, 0, 1 } };
        Open();
        for (const Case& c : cases)
        {
            Levels(c.levels, c.excludeLast, hall::kLayoutLevelRows);
            std::vector<std::string>& errors = CaptureErrors();
            screen->ShowLevelRows();
            EXPECT_EQ(errors.size(), c.errors) << c.levels;
            const std::vector<Ref<System::Object>> rows = Rows();
            ASSERT_EQ(rows.size(), c.rows) << c.levels;
            for (size_t i = 0; i < rows.size(); ++i)
            {
                Ref<game::tiers::RoomTier> row = As<game::tiers::RoomTier>(rows[i]);
                ASSERT_NE(row.Get(), nullptr);
                EXPECT_EQ(row->Level, (int32_t)i + 1);
                // The third level of row i is level 3 * i + 2: row 0 ends at 200 coins, row 1 at
                // 500 and row 2 at 800. A row that began at the wrong level would show here.
                EXPECT_EQ(row->Entries->at(2)->MinCoins, 100 * (3 * (int32_t)i + 2));
            }
            EXPECT_EQ(controller->roomListView->itemTemplate.Get(), controller->levelRowTemplate.Get());
        }
        // No level list: nothing shown.
        api->tableConfig->levelRecords = nullptr;
        Ref<game::ListView> list = controller->roomListView;
        const int32_t before = list->items->get_Count();
        screen->ShowLevelRows();
        EXPECT_EQ(list->items->get_Count(), before);
    }

    // The room list's rows show their tier as the list makes them, in the main hall (mode 0)
    // as in the list hall (mode 1): a row left to its template shows no range and no amount.
    TEST_F(HallPagesTest, TheRoomListShowsEachLevelRowsRangeAndBaseAmountInEitherMode)
    {
        Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();  // the label draws UI images
        Open();
        Ref<game::TableConfig> config = Levels(3, 0, hall::kLayoutLevelRows);
        const int32_t mins[] = { 0, 5000, 20000 };
        // The row's range runs from the first level's minimum to the last level's maximum, 0 to
        // 5000000. 万 counts ten thousands, so the upper end reads 500万. The base amount shown is
        // the first level's 10.
        const int32_t maxes[] = { 100000, 500000, 5000000 };
        for (int32_t i = 0; i < 3; ++i)
        {
            config->levelRecords->at(i)->minCoins = mins[i];
            config->levelRecords->at(i)->maxCoins = maxes[i];
            config->levelRecords->at(i)->baseAmount = 10 * (i + 1);
        }
        screen->ShowLevelRows();
        Ref<game::ItemBinder> binder = controller->roomListView->itemBinder;
        ASSERT_NE(binder.Get(), nullptr);
        for (int32_t mode : { 0, 1 })
        {
            // FromTable works from the current table configuration, so Levels must have run
            // before. The row is new for each mode, since one kept from mode 0 would already carry
            // its texts and prove nothing for mode 1.
            Ref<game::UiItem> row = Item(hall::kMode1Names[2], game::tiers::RoomTier::FromTable(0));
            Ref<game::tiers::RoomTierItem> view = AddScriptTo<game::tiers::RoomTierItem>(row->get_gameObject());
            view->placeholder = Engine().CreateGameObject("Placeholder");
            view->content = Engine().CreateGameObject("Content");
            view->picture = row;
            view->tint = AddScript<MorvaEngine::UI::Image>("Tint");
            view->rangeText = AddScript<MorvaEngine::UI::Text>("Range");
            view->baseAmountLabel = AddScript<game::TextLabel>("Base");
            view->openSwitch = AddScript<game::TextLabel>("Open");
            screen->mode = mode;
            binder->Invoke(row);
            EXPECT_EQ(Utf8(view->rangeText->get_text()), "0 - 500万") << mode;
            EXPECT_EQ(Utf8(view->baseAmountLabel->tag), "10") << mode;
        }
        // This is a setting of the whole engine stand; left in place it would reach objects made
        // afterwards.
        Engine().transformClass = nullptr;
    }

    TEST_F(HallPagesTest, TheHallPageShowsLevelRowsOrBlankRowsByTheLayout)
    {
        Ref<game::MatchPanel> info = GameInfo();
        SoundRig sound;
        Ref<MorvaEngine::AudioClip> hallMusic = SoundRig::ServeClip(hall::kHallPageSound);
        Open();
        Ref<game::TableConfig> config = Levels(6, 0, hall::kLayoutBlankRows);
        // With blank rows the list's length comes from the variant's count: 4 rows, although the
        // configuration has 6 levels.
        config->variants->at(0)->count = 4;
        controller->levelHeader->SetActive(true);
        screen->ShowHallPage();
        EXPECT_FALSE(controller->levelHeader->get_activeSelf());
        std::vector<Ref<System::Object>> rows = Rows();
        ASSERT_EQ(rows.size(), 4u);
        Ref<game::PlaceholderRow> blank = As<game::PlaceholderRow>(rows[0]);
        ASSERT_NE(blank.Get(), nullptr);
        EXPECT_EQ(blank->seats->get_Length(), 6);
        EXPECT_EQ(controller->roomListView->itemTemplate.Get(), controller->blankRowTemplate.Get());
        EXPECT_TRUE(controller->hallRoot->get_activeSelf());
        EXPECT_FALSE(controller->mainRoot->get_activeSelf());
        EXPECT_EQ(FadeAlpha(), "0");
        EXPECT_EQ(info->selectedMatchId, 12);
        EXPECT_EQ(fake_engine::AudioSourceClip(sound.music.GetObject()), hallMusic.GetObject());

        // `config` is the object the api holds, so the changed layout counts from the next showing
        // on. Six levels then make 2 rows of three.
        config->layoutKind = hall::kLayoutLevelRows;
        screen->ShowHallPage();
        EXPECT_TRUE(controller->levelHeader->get_activeSelf());
        EXPECT_EQ(Rows().size(), 2u);
        // The main page forgets the game.
        screen->ShowMainPage();
        EXPECT_EQ(info->selectedMatchId, -1);
    }

    TEST_F(HallPagesTest, InListModeOneWithACurrentTableTheTablesOwnViewShowsInstead)
    {
        Open();
        Ref<ShownSession> session = AddScript<ShownSession>("Session");
        game::SessionController::Instance = session;
        game::RoomOrderStore::SetMode(1);
        api->currentRoom = New<game::RoomEntry>();
        // The roots are set by hand as the main page has them. If they are still so after
        // ShowHallPage, the call left the pages alone.
        controller->mainRoot->SetActive(true);
        controller->hallRoot->SetActive(false);
        screen->ShowHallPage();
        ASSERT_NE(session->shown.Get(), nullptr);
        EXPECT_EQ(session->shown->get_Length(), 0);
        EXPECT_TRUE(controller->mainRoot->get_activeSelf());
        EXPECT_FALSE(controller->hallRoot->get_activeSelf());
        // Without a current table the page shows.
        session->shown = nullptr;
        // The mode stays 1, so the missing table is the one thing that brings the hall page back.
        api->currentRoom = nullptr;
        screen->ShowHallPage();
        EXPECT_EQ(session->shown.Get(), nullptr);
        EXPECT_TRUE(controller->hallRoot->get_activeSelf());
    }

    TEST_F(HallPagesTest, ResettingThePagesShowsTheMainRootAtFullAlpha)
    {
        Open();
        // The hall page hides the main root and sets alpha 0, so each check below needs a real
        // change made by ResetPages.
        screen->ShowHallPage();
        screen->ResetPages();
        EXPECT_TRUE(controller->mainRoot->get_activeSelf());
        EXPECT_FALSE(controller->hallRoot->get_activeSelf());
        EXPECT_EQ(FadeAlpha(), "1");
    }

    // [SECTION] The slide menu
    TEST_F(HallPagesTest, TheSlideMenuMovesToItsRestShiftedByItsWidthInOneSecondLocally)
    {
        Open();
        // The menu rests at x 572 and y -3.3; a width of 200 takes it to x 372. The height of 40
        // plays no part.
        controller->slidePanel->set_sizeDelta(MorvaEngine::Vector2(200.0f, 40.0f));
        // Opening the hall may launch tweens too; with those forgotten, the menu's tween is number
        // 0.
        ForgetTweens();
        screen->SlideMenu();
        Ref<TweenCall> tween = LaunchedTween(0);
        ASSERT_NE(tween.Get(), nullptr);
        EXPECT_EQ(Utf8(tween->kind), "MoveTo");
        EXPECT_EQ(tween->target.Get(), controller->slidePanel->get_gameObject().Get());
        // The arguments are boxed, and each is unboxed as the exact type put in: Vector3 for the
        // position, float for the time, bool for the local flag.
        const MorvaEngine::Vector3 to = Unbox<MorvaEngine::Vector3>(tween->arguments->get_Item(TWEEN_KEY(kPosition)));
        EXPECT_EQ(to.x, 572.0f - 200.0f);
        EXPECT_EQ(to.y, -3.3f);
        EXPECT_EQ(Unbox<float>(tween->arguments->get_Item(TWEEN_KEY(kTime))), 1.0f);
        EXPECT_TRUE(Unbox<bool>(tween->arguments->get_Item(TWEEN_KEY(kIsLocal))));
    }

    // The menu's form item reaches the slide through the deferred-call holder, while the hall
    // lives; after its teardown the item moves nothing.
    TEST_F(HallPagesTest, TheDeferredCallButtonSlidesTheLiveHallsMenuOnly)
    {
        Open();
        Ref<game::DeferredCallButton> opener = AddScript<game::DeferredCallButton>("btnSlideForm");
        ForgetTweens();
        opener->Run();
        ASSERT_EQ(LaunchedTweens(), 1);
        EXPECT_EQ(LaunchedTween(0)->target.Get(), controller->slidePanel->get_gameObject().Get());
        // The teardown has to take the hall's call out of the holder: the second Run then finds
        // nothing to do and the number of tweens stays at 1.
        screen->OnDestroy();
        opener->Run();
        EXPECT_EQ(LaunchedTweens(), 1);
    }
}

QUORAX_REGISTER(hall_pages_tests::ShownSession, game::kGameImage)
{
    QUORAX_FIELD(shown);
    QUORAX_CONSTRUCTOR();
}
