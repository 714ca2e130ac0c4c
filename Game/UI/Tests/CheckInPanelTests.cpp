// The check-in panel: the day labels by the streak, the check-in request and its answers over
// real loopback HTTP to the test server's frame gate (the reply's integers in its header, as
// the server sends them) with the reward call to the reward panel, opening, the tabs and
// their lists, the notice picture, the name-keyed clicks and bindings, and the activities'
// read marks with the lobby controller that saves and counts them.
#include "Game/Tests/GameTestSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Common/ConfigTable.h"
#include "Game/Common/GameDefaults.h"
#include "Game/Common/ListView.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/UI/PictureCatalog.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/UI/ClientUi.h"
#include "Game/Lobby/LobbyController.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Lobby/Tests/Support/RewardCall.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/Tests/Support/LoopbackWebHost.h"
#include "Game/Lobby/CheckInPanel.h"
#include "Game/UI/DailyState.h"
#include "Game/UI/DialogTexts.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace check_in_panel_tests
{

using namespace game_test;
using game::CheckInPanel;
using game::DailyState;
using game::LobbyController;
using game::PictureEntry;
using game::PictureCatalog;
using httptest::GateAnswer;
using System::DateTime;
namespace texts = game::dialog_texts;

namespace
{
    using fake_engine::CoroutineDriver;

    // Gives each test a new panel with seven day labels, an empty data folder and cleared shared
    // state. The tabs and lists (Build) and the server (StartHost) are left to the tests that need
    // them.
    class CheckInPanelTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The fixed time decides what counts as today. With 10 March 09:30, the check-in at 9
            // March 20:00 used by several tests is yesterday's, so the streak still stands but
            // today is open.
            clock.SetLocal(DateTime(2024, 3, 10, 9, 30, 0));
            // The reset comes before the instance is fetched, otherwise the fixture would hold the
            // state left by an earlier test.
            DailyState::ResetForTests();
            daily = DailyState::get_Instance();
            api = game::RequestApi::get_Instance();
            // The request object is shared beyond this test, so its player is kept here and put
            // back in TearDown.
            kept = api->myPlayer;
            api->myPlayer = New<game::PlayerInfo>();
            // Rewards are added to this starting amount: a reward of 500 makes 600, and no reward
            // leaves 100.
            api->myPlayer->Coins = 100;
            game::NoticeService::get_ShownTexts()->Clear();
            CheckInPanel::ResetForTests();
            PictureCatalog::ResetForTests();
            game::GameDefaults::get_SharedTable()->Clear();
            char pattern[] = "/tmp/checkin-XXXXXX";
            // mkdtemp writes the created name over the X characters, so the pattern has to be a
            // writable array and is copied to folder only afterwards.
            ASSERT_NE(mkdtemp(pattern), nullptr);
            folder = pattern;
            // Points the game's data path at the temporary folder, so the settings file and the
            // cached pictures are read and written there.
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", S(folder).GetObject());
            panel = AddScript<CheckInPanel>("checkin");
            panel->dayLabels = New<System::Collections::Generic::List<Ref<MorvaEngine::UI::Text>>>();
            // One label for each day of the week. They are made here and not in Build, because the
            // streak test refreshes them without the tabs.
            for (int i = 0; i < 7; ++i)
                panel->dayLabels->Add(AddScript<MorvaEngine::UI::Text>("day"));
        }
        void TearDown() override
        {
            // Coroutines stop first, since one still waiting for an answer would go on using the
            // host and the panel that are taken down below.
            CoroutineDriver::StopAll();
            if (hostStarted)
                host.Stop();
            game::BaseFun::coroutineRunner = nullptr;
            game::BundleManager::resourceLoader = nullptr;
            api->myPlayer = kept;
            // These references are static and outlive the fixture object, so they are cleared by
            // hand to keep one test's objects from reaching the next.
            panel = nullptr;
            lobby = nullptr;
            daily = nullptr;
            // Build clears this as well; doing it here keeps the setting from reaching another
            // test's objects.
            Engine().transformClass = nullptr;
            fake_engine::SpatialFakes::Get().Reset();
            CheckInPanel::ResetForTests();
            PictureCatalog::ResetForTests();
            game::GameDefaults::get_SharedTable()->Clear();
            std::filesystem::remove_all(folder);
            // The base goes last, the reverse of SetUp, because the steps above still use the
            // engine it set up.
            GameTest::TearDown();
        }
        static Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }
        template<class T> using ListOf = System::Collections::Generic::List<T>;
        // The panel's tabs, lists, pages, picture and frame, owned by a lobby controller.
        void Build()
        {
            lobby = AddScript<LobbyController>("lobby");
            // The panel finds its lobby through data, and the item callback of both lists depends
            // on it: with null here, Open leaves them without one.
            panel->data = lobby;
            panel->tabToggles = Array<Ref<MorvaEngine::UI::Toggle>>::New(2);
            panel->tabPages = New<ListOf<Ref<MorvaEngine::GameObject>>>();
            for (int i = 0; i < 2; ++i)
            {
                panel->tabToggles->at(i) = AddScript<MorvaEngine::UI::Toggle>("tab");
                panel->tabPages->Add(Engine().CreateGameObject("page", panel->get_gameObject()));
            }
            panel->detailPages = New<ListOf<Ref<MorvaEngine::GameObject>>>();
            for (int i = 0; i < 3; ++i)
                panel->detailPages->Add(Engine().CreateGameObject("detail", panel->get_gameObject()));
            panel->activityList = AddScriptTo<game::ListView>(Engine().CreateGameObject("activities", panel->get_gameObject()));
            panel->noticeList = AddScriptTo<game::ListView>(Engine().CreateGameObject("notices", panel->get_gameObject()));
            // The picture and its frame are laid out by rect transforms.
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
            // Objects created while transformClass is set get a rect transform, which the size
            // checks and the cast on the next line need. The tabs, pages and lists above are
            // created before that.
            panel->noticePicture = AddScriptTo<MorvaEngine::UI::Image>(Engine().CreateGameObject("picture", panel->get_gameObject()));
            panel->pictureFrame = Cast<MorvaEngine::RectTransform>(Engine().CreateGameObject("frame", panel->get_gameObject())->get_transform());
            // Items created later by the tests go back to the default transform.
            Engine().transformClass = nullptr;
        }
        // An item named name under the panel, with a label (or an image as its marker), its
        // data, and the list entry it shows (index), when given.
        Ref<game::UiItem> Item(const std::string& name, Ref<System::Object> data = nullptr, int32_t index = -1, bool marker = false)
        {
            // The item becomes a child of the panel, because the list callback passes on only
            // items that lie under it.
            Ref<game::UiItem> item = AddScriptTo<game::UiItem>(Engine().CreateGameObject(name.c_str(), panel->get_gameObject()));
            // An item has either an image or a label, never both, so LabelOf may be called only on
            // one made without marker.
            if (marker)
                item->image = AddScriptTo<MorvaEngine::UI::Image>(item->get_gameObject());
            else
                item->label = AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
            // Without data the holder itself stays null, so such cases also cover an item that has
            // no holder at all.
            if (data.Get() != nullptr)
            {
                item->valueHolder = AddScriptTo<game::ParamNode>(item->get_gameObject());
                item->valueHolder->value = data;
            }
            // The default of -1 means that the item shows no list entry, and listItem stays null.
            // Index 0 is a real entry.
            if (index >= 0)
            {
                item->listItem = AddScriptTo<game::ListItemView>(item->get_gameObject());
                item->listItem->entry = New<game::ListEntry>();
                item->listItem->entry->index = index;
            }
            return item;
        }
        static std::string LabelOf(const Ref<game::UiItem>& item) { return Utf8(item->label->get_text()); }
        std::vector<bool> Shown(const Ref<ListOf<Ref<MorvaEngine::GameObject>>>& pages)
        {
            // Reads each page's own flag, which does not depend on whether its parents are active.
            std::vector<bool> out;
            for (const Ref<MorvaEngine::GameObject>& page : *pages)
                out.push_back(page->get_activeSelf());
            return out;
        }
        std::string SettingsFile()
        {
            // A missing file gives a marker text rather than an empty string, so a file never
            // written differs from one written empty.
            std::ifstream in(folder + LobbyController::kSettingsFileName);
            if (!in)
                return "<missing>";
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }
        static Ref<PictureEntry> Notice(const char* name, const char* fileName, int32_t width, int32_t height)
        {
            Ref<PictureEntry> item = New<PictureEntry>();
            item->name = S(name);
            item->fileName = S(fileName);
            item->width = width;
            item->height = height;
            return item;
        }
        void StartHost()
        {
            // The driver is in place before any request can start a coroutine, since Settle counts
            // and advances only what the driver runs.
            CoroutineDriver::Install();
            game::BaseFun::coroutineRunner = AddScript<game::VoiceButton>("runner");
            // A failed assertion leaves only this helper, not the test. The flag is therefore set
            // after it, and TearDown stops only a host that really started.
            ASSERT_TRUE(host.Start());
            hostStarted = true;
            host.UseServer();
        }
        // Runs frames until no coroutine is left. The answers come over real sockets, so each
        // round sleeps a real millisecond, then advances the game by 0.02 seconds. After 20 real
        // seconds it gives up and returns false, so a lost answer fails the test rather than
        // hanging it. The steady clock keeps that limit apart from the test's fixed time.
        bool Settle()
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (CoroutineDriver::Running() > 0)
            {
                if (std::chrono::steady_clock::now() > end)
                    return false;
                usleep(1000);
                CoroutineDriver::Frame(0.02f);
            }
            return true;
        }
        // The host keeps its frames for the whole test, so callers compare the count before and
        // after a request instead of expecting a fixed number.
        size_t CheckIns()
        {
            size_t n = 0;
            for (const loopback::Frame& f : host.server.GateFrames())
                n += f.msgId == CheckInPanel::kCheckInId ? 1 : 0;
            return n;
        }
        // Copies the shown texts into plain strings, in the order shown, so a case can compare the
        // whole list and notice an extra notice too.
        std::vector<std::string> Notices()
        {
            std::vector<std::string> out;
            for (const Ref<System::String>& t : *game::NoticeService::get_ShownTexts())
                out.push_back(Utf8(t));
            return out;
        }

        GameLogCapture log;
        TestClock clock;
        LoopbackWebHost host;
        bool hostStarted = false;
        std::string folder;
        static inline Ref<CheckInPanel> panel;
        static inline Ref<LobbyController> lobby;
        static inline Ref<DailyState> daily;
        static inline Ref<game::RequestApi> api;
        static inline Ref<game::PlayerInfo> kept;
    };

    TEST_F(CheckInPanelTest, TheStreaksDaysAreColouredCheckedAndTheRestOpen)
    {
        daily->Streak = 3;
        // Yesterday's check-in keeps the streak of 3 alive, so labels 0 to 2 are checked and 3 to
        // 6 are open.
        daily->LastCheckIn = DateTime(2024, 3, 9, 20, 0, 0);
        panel->RefreshDays();
        for (int32_t i = 0; i < 7; ++i)
        {
            SCOPED_TRACE(i);
            Ref<MorvaEngine::UI::Text> label = panel->dayLabels->get_Item(i);
            const MorvaEngine::Color c = label->get_color();
            const bool checked = i < 3;
            // Exact comparison is fine here, because the label should hold these very constants
            // and nothing is computed from them.
            EXPECT_EQ(c.r, checked ? 1.0f : 0.275f);
            EXPECT_EQ(c.g, checked ? 0.8f : 0.71f);
            EXPECT_EQ(c.b, checked ? 0.09f : 0.15f);
            EXPECT_EQ(Utf8(label->get_text()), checked ? texts::kDayChecked : texts::kDayOpen);
            EXPECT_EQ(c.a, 1.0f);
        }
    }

    TEST_F(CheckInPanelTest, TheServersAnswerSetsTheStreakTheRewardAndTheNotices)
    {
        StartHost();
        struct Case
        {
            const char* name;
            // The first integer carries the result and the second the reward. "[3,500]" sets the
            // streak to 3 and adds 500 coins, while "[12]" gives streak 2 with the week-done
            // notice and no coins. Negative values are refusals and leave the streak at 0.
            std::string args;  // the reply header's integers
            int32_t streak;
            int64_t coins;
            // Kept apart from the streak, because "[4]" shows the order of the steps: the streak
            // is already 4 when the missing reward value ends the handling, so the day is not
            // marked.
            bool checkedIn;
            std::vector<std::string> notices;
        } cases[] = {
            { "a week done: no reward", "[12]", 2, 100, true, { texts::kWeekDone } },
            { "a reward", "[3,500]", 3, 600, true, {} },
            { "no reward value: stops before the day", "[4]", 4, 100, false, {} },
            { "refused", "[-1]", 0, 100, false, { texts::kCheckInRefused } },
            { "already checked in", "[-5]", 0, 100, false, { texts::kAlreadyCheckedIn } },
            { "no values", "[]", 0, 100, false, {} },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Without a new state, a case that checked in would keep the next one from sending its
            // request.
            DailyState::ResetForTests();
            // The reset replaces the instance, so the fixture's reference has to be fetched again
            // or the checks below would read the old one.
            daily = DailyState::get_Instance();
            api->myPlayer->Coins = 100;
            game::NoticeService::get_ShownTexts()->Clear();
            // Scripts a single answer for the check-in id. The integers go into the reply's header
            // and the body stays empty.
            host.server.ScriptGate(CheckInPanel::kCheckInId, { GateAnswer::Reply(CheckInPanel::kCheckInId, "", ",\"Args\":" + c.args) });
            const size_t before = CheckIns();
            panel->RequestCheckIn();
            ASSERT_TRUE(Settle());
            // One request goes out in each case, so a refusal or an empty answer does not cause a
            // retry.
            EXPECT_EQ(CheckIns(), before + 1);
            EXPECT_EQ(daily->Streak, c.streak);
            EXPECT_EQ(api->myPlayer->get_Coins(), c.coins);
            EXPECT_EQ(daily->IsCheckedInToday(), c.checkedIn);
            EXPECT_EQ(Notices(), c.notices);
        }
        // Checked in today: no request, the already-checked-in notice.
        game::NoticeService::get_ShownTexts()->Clear();
        // The table's last case left the day open, so the check-in is set by hand. The time comes
        // from the same clock that the panel's check uses.
        daily->LastCheckIn = DateTime::get_Now();
        const size_t before = CheckIns();
        panel->RequestCheckIn();
        // Lets anything that was started finish first, so the unchanged count below is not just a
        // request still on its way.
        ASSERT_TRUE(Settle());
        EXPECT_EQ(CheckIns(), before);
        EXPECT_EQ(Notices(), (std::vector<std::string>{ texts::kAlreadyCheckedIn }));
        // A failed request shows the failure notice.
        daily->LastCheckIn = DateTime();
        game::NoticeService::get_ShownTexts()->Clear();
        host.server.ScriptGate(CheckInPanel::kCheckInId, { GateAnswer::Error(503) });
        // The default date set above is far in the past, so the panel does not take the day as
        // done and the request goes out to meet the 503.
        panel->RequestCheckIn();
        ASSERT_TRUE(Settle());
        EXPECT_EQ(Notices(), (std::vector<std::string>{ texts::kCheckInFailed }));
    }

    TEST_F(CheckInPanelTest, ARewardIsTheRewardPanelsCallWithThePairZeroAndTheAmount)
    {
        StartHost();
        Build();
        lobby->get_gameObject()->set_name(S("Lobby"));
        // The reward record is opened before the request, so that it is there to receive the call
        // when the answer arrives.
        Ref<game::PanelRecord> reward = game::PanelRegistry::Open(S("Lobby*LobbyScene"));
        host.server.ScriptGate(CheckInPanel::kCheckInId, { GateAnswer::Reply(CheckInPanel::kCheckInId, "", ",\"Args\":[3,500]") });
        panel->RequestCheckIn();
        ASSERT_TRUE(Settle());
        // The last part is the reward pair, 0 and the amount, so the header's 500 becomes
        // "0,500;".
        EXPECT_EQ(RewardCallText(reward), std::string(game::ClientUi::kRewardCall) + "|0|" + texts::kRewardCall + "|0,500;");
        // The coins are added as well, 100 and 500, so the reward panel's call does not replace
        // the change to the player.
        EXPECT_EQ(api->myPlayer->get_Coins(), 600);
    }

    TEST_F(CheckInPanelTest, OpeningGivesTheListsTheLobbysItemCallbackAndShowsTheFirstTab)
    {
        Build();
        daily->Streak = 2;
        daily->LastCheckIn = DateTime(2024, 3, 9, 20, 0, 0);
        // An odd starting mode, so that the 1 checked below must have been set by Open.
        panel->activityList->selectMode = 4;
        panel->Open();
        EXPECT_TRUE(log.Contains(texts::kLogOpen));
        EXPECT_TRUE(panel->tabToggles->at(0)->get_isOn());
        for (const Ref<game::ListView>& list : { panel->activityList, panel->noticeList })
        {
            ASSERT_NE(list->itemBinder.Get(), nullptr);
            EXPECT_EQ(list->get_SelectMode(), 1);
        }
        // Open refreshes the day labels too. A streak of 2 checks the labels at 0 and 1 and leaves
        // the one at 2 open.
        EXPECT_EQ(Utf8(panel->dayLabels->get_Item(1)->get_text()), texts::kDayChecked);
        EXPECT_EQ(Utf8(panel->dayLabels->get_Item(2)->get_text()), texts::kDayOpen);
        // The callback hands an item to the check-in panel it lies under; others are left alone.
        Ref<game::UiItem> streak = Item(texts::kCheckInBindNames[2]);
        // Invokes the callback as a list would for a row. The item's name asks for the streak, so
        // its label becomes "2".
        panel->activityList->itemBinder->Invoke(streak);
        EXPECT_EQ(LabelOf(streak), "2");
        // Same name as the item above, but not created under the panel, so only its place can
        // explain the label that stays empty.
        Ref<game::UiItem> outside = AddScript<game::UiItem>(texts::kCheckInBindNames[2]);
        outside->label = AddScriptTo<MorvaEngine::UI::Text>(outside->get_gameObject());
        panel->noticeList->itemBinder->Invoke(outside);
        EXPECT_EQ(LabelOf(outside), "");
        // Without a lobby as owner the lists get no callback.
        panel->data = nullptr;
        panel->Open();
        // The second opening clears the callback set by the first one, so a panel that lost its
        // lobby does not keep calling it.
        EXPECT_EQ(panel->activityList->itemBinder.Get(), nullptr);
    }

    TEST_F(CheckInPanelTest, EachTabShowsOnlyItsPageAndFillsItsList)
    {
        Build();
        panel->ShowActivities();
        EXPECT_EQ(panel->selectedTab, 0);
        EXPECT_EQ(Shown(panel->tabPages), (std::vector<bool>{ true, false }));
        ASSERT_EQ(panel->activityList->items->get_Count(), 1);
        Ref<game::ListEntry> entry = Cast<game::ListEntry>(panel->activityList->items->get_Item(0));
        // The entry's data is the activity's key as a string, not an object describing the
        // activity.
        EXPECT_EQ(Utf8(As<System::String>(entry->data)), texts::kActivityKeys[0]);
        EXPECT_TRUE(log.Contains(std::string(texts::kLogActivityCount) + "1"));
        // A filled list is not filled again.
        panel->ShowActivities();
        // Compares the entry by identity, because a second filling would give the same count and
        // text but a new object.
        EXPECT_EQ(panel->activityList->items->get_Item(0).Get(), entry.Get());

        // The notices come from the catalogue's local index, so the entries are added before the
        // tab is shown and its list filled.
        Ref<PictureCatalog> store = PictureCatalog::get_Instance();
        store->localIndex->entries->Add(Notice("spring", "spring.png", 600, 300));
        store->localIndex->entries->Add(Notice("summer", "summer.png", 558, 900));
        panel->ShowNotices();
        EXPECT_EQ(panel->selectedTab, 1);
        EXPECT_EQ(Shown(panel->tabPages), (std::vector<bool>{ false, true }));
        ASSERT_EQ(panel->noticeList->items->get_Count(), 2);
        // The list shares the catalogue's own entries, in the same order, so a click on a row
        // hands that entry to the panel.
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_EQ(Cast<game::ListEntry>(panel->noticeList->items->get_Item(i))->data.Get(), store->localIndex->entries->get_Item(i).Get());

        panel->ShowDetail(1);
        EXPECT_EQ(Shown(panel->detailPages), (std::vector<bool>{ false, true, false }));
        panel->ShowDetail(3);  // no such page: all hidden
        EXPECT_EQ(Shown(panel->detailPages), (std::vector<bool>{ false, false, false }));
    }

    TEST_F(CheckInPanelTest, ANoticePictureIs558WideAtItsAspectInsideItsFrameAndLoadsOnce)
    {
        Build();
        // The catalogue's cached file makes the picture.
        Ref<PictureEntry> spring = Notice("spring", "spring.png", 600, 300);
        PictureCatalog::get_Instance()->localIndex->entries->Add(spring);
        // The file has to exist before the picture is shown, because no server runs in this test
        // that could supply it.
        std::filesystem::create_directories(folder + "/pictures");
        std::ofstream(folder + "/pictures/spring.png", std::ios::binary) << "picture bytes";
        constexpr const char* kCreateSprite = "MorvaEngine.Sprite::INTERNAL_CALL_Create(MorvaEngine.Texture2D,MorvaEngine.Rect&,MorvaEngine.Vector2&,"
                                              "System.Single,System.UInt32,MorvaEngine.SpriteMeshType,MorvaEngine.Vector4&)";
        // The bytes above are no real image. The fake engine answers the sprite creation with this
        // object, and the same signature text is used below to count the calls.
        fake_engine::Recorder().SetObjectResult(kCreateSprite, fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "picture"));
        panel->ShowPicture(spring);
        Ref<MorvaEngine::RectTransform> picture = panel->noticePicture->get_rectTransform();
        EXPECT_EQ(picture->get_sizeDelta().x, 558.0f);
        EXPECT_EQ(picture->get_sizeDelta().y, 279.0f);  // 558 / 600 * 300, not integer division's 0
        EXPECT_EQ(panel->pictureFrame->get_sizeDelta().y, 279.0f);
        // Build put the picture directly under the panel, so finding it in the frame shows that
        // ShowPicture moved it there.
        EXPECT_EQ(picture->get_parent().Get(), Ref<MorvaEngine::Transform>(panel->pictureFrame).Get());
        EXPECT_EQ(picture->get_localPosition().y, 0.0f);
        Ref<MorvaEngine::Sprite> shown = panel->noticePicture->get_sprite();
        // Asserted before the comparison below, which would also pass with two null sprites.
        ASSERT_TRUE(MorvaEngine::Object::op_Implicit(shown));
        EXPECT_EQ(shown.Get(), PictureCatalog::get_Instance()->GetSprite(S("spring")).Get());
        panel->ShowPicture(spring);
        // The count also covers the catalogue lookup above, so showing the same notice again and
        // asking for its sprite by name both reuse the first one.
        EXPECT_EQ(fake_engine::Recorder().Count(kCreateSprite), 1u);
        // No width: nothing to scale by, the shown picture stays.
        panel->ShowPicture(Notice("broken", "broken.png", 0, 300));
        // The entry is 0 wide and 300 high, so there is no ratio to scale by. The 279 left from
        // the spring picture shows that the size was not touched.
        EXPECT_EQ(picture->get_sizeDelta().y, 279.0f);
        EXPECT_EQ(panel->noticePicture->get_sprite().Get(), shown.Get());
        EXPECT_TRUE(log.Contains(texts::kLogNoPictureWidth));
    }

    TEST_F(CheckInPanelTest, ClicksActByTheItemsNameAndNeverAnswerHandled)
    {
        Build();
        game::BaseFun::coroutineRunner = AddScript<game::VoiceButton>("runner");
        Ref<PictureEntry> notice = Notice("spring", "spring.png", 600, 300);
        struct Case
        {
            const char* name;
            Ref<System::Object> data;
            // Each click starts with tab 5, which does not exist, so 5 afterwards means that the
            // click left the tabs alone, while 0 or 1 means it switched.
            int32_t tab;       // selectedTab afterwards
            bool pictureSized; // the notice picture got its size
            std::vector<std::string> notices;
        } cases[] = {
            { "unknown", nullptr, 5, false, {} },
            { texts::kCheckInClickNames[1], nullptr, 0, false, {} },
            { texts::kCheckInClickNames[2], nullptr, 1, false, {} },
            { texts::kCheckInClickNames[4], nullptr, 5, false, { texts::kAlreadyCheckedIn } },
            { texts::kCheckInClickNames[5], S("not a notice"), 5, false, {} },
            { texts::kCheckInClickNames[5], notice, 5, true, {} },
        };
        // With today already checked in, the check-in click ends in its notice and sends no
        // request, so the test needs no server.
        daily->LastCheckIn = DateTime::get_Now();
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            panel->selectedTab = 5;
            // The size is cleared before each click, so a width of 558 can only come from the
            // current one. The notice name with a plain string as data must leave it at 0.
            panel->noticePicture->get_rectTransform()->set_sizeDelta(MorvaEngine::Vector2(0.0f, 0.0f));
            game::NoticeService::get_ShownTexts()->Clear();
            EXPECT_FALSE(panel->OnClick(Item(c.name, c.data)));
            EXPECT_EQ(panel->selectedTab, c.tab);
            EXPECT_EQ(panel->noticePicture->get_rectTransform()->get_sizeDelta().x == 558.0f, c.pictureSized);
            EXPECT_EQ(Notices(), c.notices);
        }
        // The close name closes the panel: without a record its object goes.
        EXPECT_FALSE(panel->OnClick(Item(texts::kCheckInClickNames[0])));
        // The recorded destroy call is what counts; the test goes on using the same panel object
        // in the next step.
        ASSERT_TRUE(fake_engine::Recorder().Last("MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)").has_value());
        // An inactive panel does nothing.
        panel->get_gameObject()->SetActive(false);
        panel->selectedTab = 5;
        // On an active panel this name switches to tab 0, as the table above shows, so a 5 that
        // stays proves that the inactive panel ignored the click.
        EXPECT_FALSE(panel->OnClick(Item(texts::kCheckInClickNames[1])));
        EXPECT_EQ(panel->selectedTab, 5);
    }

    TEST_F(CheckInPanelTest, AnActivityClickWritesItsReadMarkWhichTheLobbySavesAndCounts)
    {
        Build();
        daily->Streak = 1;
        daily->LastCheckIn = DateTime(2024, 3, 9, 20, 0, 0);
        Ref<game::ConfigTable> settings = game::GameDefaults::get_SharedTable();
        // The mark's key is the click name followed by the item's index, here 0.
        const std::string key = std::string(texts::kCheckInClickNames[3]) + "0";
        // Nothing is stored yet, and an activity without a mark counts as unread, so the single
        // activity gives 1.
        lobby->RefreshUnread();
        EXPECT_EQ(lobby->UnreadActivities, 1);
        EXPECT_TRUE(CheckInPanel::IsActivityUnread(0));
        // No mark yet: the line is added, the lobby saves the file and counts none unread.
        EXPECT_FALSE(panel->OnClick(Item(texts::kCheckInClickNames[3], nullptr, 0)));
        EXPECT_EQ(Utf8(settings->GetValue(S(key))), texts::kActivityRead);
        // The table in memory was checked above; this looks for the same mark as a key=value line
        // in the file, which shows that the click also saved it.
        EXPECT_NE(SettingsFile().find(key + "=" + texts::kActivityRead), std::string::npos) << SettingsFile();
        // No recount is asked for after the click, so the lobby must have been told of the new
        // mark by the panel.
        EXPECT_EQ(lobby->UnreadActivities, 0);
        EXPECT_FALSE(CheckInPanel::IsActivityUnread(0));
        EXPECT_EQ(Shown(panel->detailPages), (std::vector<bool>{ true, false, false }));
        // The panel was never opened here, so the checked first day shows that the activity click
        // refreshes the labels as well.
        EXPECT_EQ(Utf8(panel->dayLabels->get_Item(0)->get_text()), texts::kDayChecked);
        // An unread mark is turned into the read value.
        settings->SetValue(S(key), S(texts::kActivityUnread));
        // The mark was written straight into the table, so the recount is asked for by hand. It
        // shows that a stored unread value counts just like a missing one.
        lobby->RefreshUnread();
        EXPECT_EQ(lobby->UnreadActivities, 1);
        panel->OnClick(Item(texts::kCheckInClickNames[3], nullptr, 0));
        EXPECT_EQ(Utf8(settings->GetValue(S(key))), texts::kActivityRead);
        EXPECT_EQ(lobby->UnreadActivities, 0);
        // Still one entry: the unread value was replaced under its key, not joined by a second
        // line.
        EXPECT_EQ(settings->Count(), 1);
        // The lobby marks only a key that has a value.
        std::filesystem::remove(folder + LobbyController::kSettingsFileName);
        // The settings file was removed first, so the missing file below proves that nothing was
        // saved. The key gains no value either and still reads as empty text.
        lobby->MarkRead(S("checkin_activity7"));
        EXPECT_TRUE(log.Contains(std::string("checkin_activity7") + LobbyController::kLogNoValue));
        EXPECT_EQ(SettingsFile(), "<missing>");
        EXPECT_EQ(Utf8(settings->GetValue(S("checkin_activity7"))), "");
    }

    TEST_F(CheckInPanelTest, BindingsFillByTheItemsNameAndTheActivitysSubKey)
    {
        Build();
        daily->Streak = 3;
        daily->LastCheckIn = DateTime(2024, 3, 9, 20, 0, 0);
        // Only activity 1 gets a read mark. Index 0 stays unmarked, which is why the marker cases
        // expect on for 0 and off for 1.
        game::GameDefaults::get_SharedTable()->SetValue(CheckInPanel::ActivityKey(1), S(texts::kActivityRead));
        const std::string activity = texts::kCheckInBindNames[0];
        struct Case
        {
            // A name may carry a sub-key after the # sign. The first part picks the binding, the
            // second the field of the activity to show.
            std::string name;
            Ref<System::Object> data;
            int32_t index;
            bool marker;        // an image item: its enabled flag is checked
            // Tells whether the name was known, not whether anything was filled: a boxed 4 for
            // "#text" or the sub-key "other" still answers true with an empty label. Only the
            // unknown and the empty name answer false.
            bool handled;
            std::string shown;  // label text, or "on"/"off" for a marker
        } cases[] = {
            { activity, S("ignored"), 0, false, true, "" },
            { activity + "#text", S("Daily"), 0, false, true, "Daily" },
            { activity + "#text", Box(4), 0, false, true, "" },
            { activity + "#other", S("Daily"), 0, false, true, "" },
            { activity + "#new", nullptr, 0, true, true, "on" },
            { activity + "#new", nullptr, 1, true, true, "off" },
            { activity + "#unread", nullptr, 0, true, true, "on" },
            { activity + "#unread", nullptr, 1, true, true, "off" },
            { texts::kCheckInBindNames[1], Notice("Spring fair", "spring.png", 10, 10), -1, false, true, "Spring fair" },
            { texts::kCheckInBindNames[1], S("no notice"), -1, false, true, "" },
            { texts::kCheckInBindNames[2], nullptr, -1, false, true, "3" },
            { "unknown", S("Daily"), -1, false, false, "" },
            { "", S("Daily"), -1, false, false, "" },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name + " " + std::to_string(c.index));
            Ref<game::UiItem> item = Item(c.name, c.data, c.index, c.marker);
            // Starts the image in the opposite state to the expected one. A case that expects on
            // begins disabled, so a binding that did nothing would fail.
            if (c.marker)
                item->image->set_enabled(c.shown == "off");
            EXPECT_EQ(panel->BindItem(item), c.handled);
            if (c.marker)
                EXPECT_EQ(item->image->get_enabled(), c.shown == "on");
            else
                EXPECT_EQ(LabelOf(item), c.shown);
        }
        panel->get_gameObject()->SetActive(false);
        Ref<game::UiItem> streak = Item(texts::kCheckInBindNames[2]);
        // The same name gave "3" in the table above, so the false answer and the empty label come
        // from the panel being inactive.
        EXPECT_FALSE(panel->BindItem(streak));
        EXPECT_EQ(LabelOf(streak), "");
    }
}

}  // namespace check_in_panel_tests
