// The match panel: open slots and slot texts on the local clock, prize and place texts, the
// countdown, the request schedule, rankings, tabs, the binding and click dispatch, the watcher's
// notices and the link; and over real loopback HTTP to the test server's frame gate, the
// requests each operation sends and the replies they read.
#include "Game/Tests/GameTestSupport.h"
#include "Game/Tests/SceneProbe.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Game/Tests/CallLog.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/ListView.h"
#include "Game/Common/Tests/Support/TestHost.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/UI/LobbyState.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/MallScreen.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Lobby/LobbyServices.h"
#include "Game/Requests/Tests/Support/LoopbackWebHost.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Common/DataTables.h"
#include "Game/UI/MatchPanel.h"
#include "Game/UI/MatchTexts.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/Quorax/QuoraxReflection.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Tools/DataTableBuilder/DataTableBuilder.h"

namespace match_panel_tests
{

using namespace game_test;
using game::MatchPanel;
using System::DateTime;
using System::DateTimeKind;
namespace texts = game::match_texts;

namespace match_panel_test
{
    // An empty behaviour that SetUp attaches to a scene object and hands to BaseFun as the runner
    // for coroutines.
    class Runner final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Runner, "", "MatchPanelTestRunner", MorvaEngine::ManagedBehaviour)

    public:
        Runner() {}
    };
}

QUORAX_REGISTER(match_panel_test::Runner, "MatchPanelTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using fake_engine::CoroutineDriver;
    using fake_engine::Recorder;
    // The signed-in player's id; a ranking reply containing it is one in which the user is placed.
    constexpr int32_t kMe = 900;
    // Recorder keys: the first is used to count delayed calls by name, the second to script what
    // cloning returns.
    constexpr const char* kInvoke = "MorvaEngine.ManagedBehaviour::Invoke(System.String,System.Single)";
    constexpr const char* kClone = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }
    // Shows a null string as visible text, so a comparison fails with a readable message and null
    // is not mistaken for an empty string.
    std::string U(const Ref<System::String>& s) { return s.Get() != nullptr ? Utf8(s) : std::string("<null>"); }
    // Month and year are fixed, so the day number alone decides the weekday.
    DateTime Local(int day, int hour, int minute, int second) { return DateTime(2026, 12, day, hour, minute, second, DateTimeKind::Local); }
    // 2026-12-20 is a Sunday (digit 1), the 26th a Saturday (digit 7).
    constexpr int kSunday = 20, kMonday = 21, kWednesday = 23, kSaturday = 26;

    // Builds a slot from weekday digits (1 is Sunday, 7 is Saturday), whole hours and prize tiers.
    // Each tier is a place count followed by two amounts; by default one place wins 100 of the
    // first amount and nothing of the second.
    Ref<game::MatchSlot> Slot(const char* days, int startHour, int endHour, std::vector<std::array<int, 3>> tiers = { { 1, 100, 0 } })
    {
        Ref<Array<Ref<game::PrizeTier>>> t = Array<Ref<game::PrizeTier>>::New((int32_t)tiers.size());
        for (size_t i = 0; i < tiers.size(); ++i)
            t->at((int32_t)i) = New<game::PrizeTier>(tiers[i][0], tiers[i][1], tiers[i][2]);
        // Only the time of day of these values matters, so both share an arbitrary day. DateTime
        // has no hour 24, and the remainder turns such an end into 0.
        return New<game::MatchSlot>(DateTime(2000, 1, 1, startHour, 0, 0, DateTimeKind::Unspecified),
                                    DateTime(2000, 1, 1, endHour % 24, 0, 0, DateTimeKind::Unspecified), S(days), t);
    }
    Ref<game::MatchInfo> Match(int32_t id, Ref<game::MatchSlot> slot)
    {
        Ref<Array<Ref<game::MatchSlot>>> slots = Array<Ref<game::MatchSlot>>::New(1);
        slots->at(0) = slot;
        return New<game::MatchInfo>(id, slots);
    }
    // A ranking reply: users in order, each scoring 100 less than the one before.
    std::string RankJson(const std::vector<int32_t>& users)
    {
        // Scores follow the position: the first user gets 1000 and the fifth 1000 - 4 x 100 = 600.
        // No place is written, since the panel numbers the entries itself. An empty list gives
        // "[]".
        std::string out = "[";
        for (size_t i = 0; i < users.size(); ++i)
            out += std::string(i ? "," : "") + "{\"" + texts::kRankUserId + "\":" + std::to_string(users[i]) + ",\"" + texts::kRankScore +
                   "\":" + std::to_string(1000 - 100 * (int)i) + ",\"" + texts::kRankNickname + "\":\"u" + std::to_string(users[i]) + "\"}";
        return out + "]";
    }
    std::string MatchJson(int32_t id, const char* days, const char* start, const char* end)
    {
        // One match with one slot and one tier: a single place that wins 500 of amount A. Amount B
        // is left out of the reply.
        return std::string("[{\"") + texts::kMatchId + "\":" + std::to_string(id) + ",\"" + texts::kMatchSlots + "\":[{\"" + texts::kSlotStart +
               "\":\"" + start + "\",\"" + texts::kSlotEnd + "\":\"" + end + "\",\"" + texts::kSlotWeekdays + "\":\"" + days + "\",\"" +
               texts::kSlotTiers + "\":[{\"" + texts::kTierPlaceCount + "\":1,\"" + texts::kTierAmountA + "\":500}]}]}]";
    }

    // Each test gets a panel with its fields filled in and a signed-in player. Matches, rankings,
    // the request API and the lobby mode are shared by the whole process, so SetUp clears or keeps
    // them and TearDown puts them back.
    class MatchPanelTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            CoroutineDriver::Install();
            // Matches and rankings are static members of the panel's class, so a new panel alone
            // would still see those of the test before.
            MatchPanel::ResetForTests();
            // The notices are shared too; the watcher test compares the complete list and needs it
            // to start empty.
            game::NoticeService::get_ShownTexts()->Clear();
            game_test::CallLog::Clear();
            api = game::RequestApi::get_Instance();
            // The request API is one shared object. Its player, scene and rooms are kept here,
            // before the test's own values replace them.
            keptPlayer = api->myPlayer;
            keptScene = api->sceneIndex;
            keptRooms = api->rooms;
            api->myPlayer = New<game::PlayerInfo>();
            api->myPlayer->UserId = kMe;
            api->myPlayer->Nickname = S("Me");
            // Items are not refreshed in scene 0, so the tests start in scene 1.
            api->sceneIndex = 1;
            // Set before the panel is made, so a runner is in place by the time a test calls
            // Start.
            game::BaseFun::coroutineRunner = AddScript<match_panel_test::Runner>("runner");
            panel = MakePanel("match");
        }
        void TearDown() override
        {
            // Stopped first, so that no coroutine resumes against a host that is gone or a panel
            // that has been let go.
            CoroutineDriver::StopAll();
            // Only tests that called StartHost have a server to stop.
            if (hostStarted)
                host.Stop();
            api->myPlayer = keptPlayer;
            api->sceneIndex = keptScene;
            api->rooms = keptRooms;
            game::BaseFun::coroutineRunner = nullptr;
            game::LobbyState::Mode = 0;
            MatchPanel::ResetForTests();
            // The static would otherwise keep the panel past the base class's TearDown.
            panel = nullptr;
            GameTest::TearDown();
        }
        Ref<MorvaEngine::GameObject> Child(const char* name, const Ref<MorvaEngine::GameObject>& parent)
        {
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject(name);
            go->get_transform()->SetParent(parent->get_transform(), false);
            return go;
        }
        template<class T>
        Ref<T> ChildScript(const char* name, const Ref<MorvaEngine::GameObject>& parent)
        {
            return AddScriptTo<T>(Child(name, parent));
        }
        // Fills the panel's references by hand. The root is the panel's own object, so
        // deactivating it hides the entire panel, and the tests read its active flag to see
        // whether the panel is open.
        Ref<MatchPanel> MakePanel(const char* name)
        {
            Ref<MatchPanel> p = AddScript<MatchPanel>(name);
            Ref<MorvaEngine::GameObject> root = p->get_gameObject();
            p->root = root;
            p->infoPopup = Child("popup", root);
            p->statusText = ChildScript<MorvaEngine::UI::Text>("status", root);
            // Three toggles for four tabs: the fourth tab, index 3, is the schedule, which the
            // panel shows by itself when a ranking is missing.
            p->tabToggles = Array<Ref<MorvaEngine::UI::Toggle>>::New(3);
            for (int i = 0; i < 3; ++i)
                p->tabToggles->at(i) = ChildScript<MorvaEngine::UI::Toggle>("toggle", root);
            p->tabs = Array<Ref<MorvaEngine::GameObject>>::New(4);
            for (int i = 0; i < 4; ++i)
                p->tabs->at(i) = Child(("tab" + std::to_string(i)).c_str(), root);
            // Marker 0 shows while the user is in ranking B and marker 1 while the user is not.
            p->listBMarkers = Array<Ref<MorvaEngine::GameObject>>::New(2);
            for (int i = 0; i < 2; ++i)
                p->listBMarkers->at(i) = Child("marker", root);
            // Tab order: ranking A, ranking B, prizes, schedule. Each list hangs under its own
            // tab, so switching the tab's object shows or hides the list with it.
            p->listAView = ChildScript<game::ListView>("listA", p->tabs->at(0));
            p->listBView = ChildScript<game::ListView>("listB", p->tabs->at(1));
            p->prizeView = ChildScript<game::ListView>("prizes", p->tabs->at(2));
            p->scheduleView = ChildScript<game::ListView>("schedule", p->tabs->at(3));
            p->listAExtra = ChildScript<game::ParamNode>("extraA", p->tabs->at(0));
            p->listBExtra = ChildScript<game::ParamNode>("extraB", p->tabs->at(1));
            // Hours, minutes and seconds, in this order.
            p->countdownTexts = Array<Ref<MorvaEngine::UI::Text>>::New(3);
            for (int i = 0; i < 3; ++i)
                p->countdownTexts->at(i) = ChildScript<MorvaEngine::UI::Text>("count", root);
            return p;
        }
        // An item with a label (what the binding writes) under the panel's root.
        Ref<game::UiItem> Item(const std::string& name, Ref<System::Object> data = nullptr)
        {
            Ref<MorvaEngine::GameObject> go = Child(name.c_str(), panel->root);
            Ref<game::UiItem> item = AddScriptTo<game::UiItem>(go);
            item->label = AddScriptTo<MorvaEngine::UI::Text>(go);
            // Only an item that shows a record gets a value holder; the others are bound by their
            // name alone.
            if (data.Get() != nullptr)
            {
                item->valueHolder = AddScriptTo<game::ParamNode>(go);
                item->valueHolder->value = data;
            }
            return item;
        }
        // Binds a new item and returns its label. The result "-" means that the binding left the
        // item alone, which an empty label could not tell apart from empty text written on
        // purpose.
        std::string Bound(const std::string& name, Ref<System::Object> data = nullptr)
        {
            Ref<game::UiItem> item = Item(name, data);
            item->label->set_text(S("-"));
            panel->BindItem(item);
            return U(item->label->get_text());
        }
        std::vector<bool> ActiveTabs()
        {
            std::vector<bool> out;
            // Reads each tab's own flag and not whether its parents are active, so the result is
            // also valid while the root is hidden.
            for (const Ref<MorvaEngine::GameObject>& t : *panel->tabs)
                out.push_back(t->get_activeSelf());
            return out;
        }
        // The selected match 5 with a slot open for the test's clock.
        void SelectOpenMatch(Ref<game::MatchSlot> slot)
        {
            // Sets the three things the panel goes by: the list, the state and the selection. The
            // state is simply declared open; the caller has to set the clock to a time inside the
            // slot.
            MatchPanel::matches->Add(Match(5, slot));
            panel->openStates->set_Item(5, true);
            panel->selectedMatchId = 5;
        }

        // [SECTION] Loopback
        void StartHost()
        {
            // A failed assertion returns from this function only, and hostStarted then stays
            // false, so TearDown does not stop a server that never ran.
            ASSERT_TRUE(host.Start());
            hostStarted = true;
            host.UseServer();
        }
        bool Pump(const std::function<bool()>& done, float frame = 0.02f) { return LoopbackWebHost::Pump(done, frame); }
        bool Settle() { return LoopbackWebHost::Settle(); }
        std::vector<std::string> Requests() { return host.RequestArgs(); }
        // Compares the complete text, number and arguments, so "60032:[-1]" does not match the
        // same request with another id.
        bool Sent(const std::string& request)
        {
            for (const std::string& r : Requests())
                if (r == request)
                    return true;
            return false;
        }

        GameLogCapture log;
        LoopbackWebHost host;
        bool hostStarted = false;
        TestClock clock;
        // These members are static so that lambdas without captures can use them, as the one that
        // calls panel->Start() inside Raises does.
        static inline Ref<game::RequestApi> api;
        static inline Ref<game::PlayerInfo> keptPlayer;
        static inline Ref<game::RequestApi::RoomEntryList> keptRooms;
        static inline int32_t keptScene;
        static inline Ref<MatchPanel> panel;
    };

    // [SECTION] Slots and their texts
    TEST_F(MatchPanelTest, ASlotIsOpenOnItsDigitsFromItsStartUntilBeforeItsEnd)
    {
        // Open on Sunday and Saturday from 18:00 up to but not including 20:00.
        Ref<game::MatchSlot> slot = Slot("17", 18, 20);
        struct Case
        {
            DateTime now;
            bool open;
            const char* what;
        } cases[] = {
            { Local(kSunday, 19, 59, 59), true, "Sunday just before the end" },
            { Local(kSunday, 19, 59, 59).AddMilliseconds(999), true, "milliseconds are dropped" },
            { Local(kSunday, 20, 0, 0), false, "the end is not in the slot" },
            { Local(kSunday, 18, 0, 0), true, "the start is" },
            { Local(kSunday, 17, 59, 59), false, "before the start" },
            { Local(kSaturday, 19, 0, 0), true, "digit 7 is Saturday" },
            { Local(kMonday, 19, 0, 0), false, "Monday is not listed" },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            // The time is passed in, so the test clock plays no part here.
            EXPECT_EQ(MatchPanel::IsSlotOpen(slot, c.now), c.open);
        }
        // Digits 2 to 5 are Monday to Thursday, so on a Sunday no hour may open the slot, however
        // long it lasts.
        Ref<game::MatchSlot> weekdays = Slot("2345", 0, 23);
        for (int hour = 0; hour < 24; ++hour)
            EXPECT_FALSE(MatchPanel::IsSlotOpen(weekdays, Local(kSunday, hour, 30, 0))) << hour;
    }

    TEST_F(MatchPanelTest, TheWeekdayTextNamesTheNextDayOfTheSlotFromToday)
    {
        // "246" is Monday, Wednesday and Friday, and names sit at digit minus one. On Wednesday at
        // 20:30 the next listed digit is 6, so index 5. On Saturday, digit 7, nothing follows and
        // the search wraps to 2, index 1.
        struct Case
        {
            DateTime now;
            const char* days;
            const char* expected;
        } cases[] = {
            { Local(kWednesday, 19, 0, 0), "246", texts::kDayNames[3] },  // Wednesday: today, before the end
            { Local(kWednesday, 20, 30, 0), "246", texts::kDayNames[5] },    // Friday: today's slot is over
            { Local(kSaturday, 19, 0, 0), "246", texts::kDayNames[1] },      // Monday: wraps to the week's start
            { Local(kWednesday, 20, 30, 0), "4", texts::kDayNames[3] },   // no later day: still today's name
            { Local(kMonday, 10, 0, 0), texts::kEveryDayText, texts::kEveryDayLabel },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.days);
            // FormatSlot takes "now" from the clock, so the clock has to be set before the call.
            clock.SetLocal(c.now);
            Ref<System::String> day, time, prize;
            panel->FormatSlot(Slot(c.days, 18, 20, { { 1, 300, 2 } }), day, time, prize);
            EXPECT_EQ(U(day), c.expected);
            EXPECT_EQ(U(time), "18:00 - 20:00");
            // The prize shown is that of the slot's first tier, 300 and 2; its wording is checked
            // in the next test.
            EXPECT_EQ(U(prize), U(MatchPanel::FormatTopPrize(300, 2)));
        }
        // A slot without tiers shows that nothing is to win instead of failing.
        Ref<System::String> day, time, prize;
        // The explicit braces give an empty tier list; leaving the argument out would give the
        // default tier instead.
        panel->FormatSlot(Slot("246", 18, 20, {}), day, time, prize);
        EXPECT_EQ(U(prize), texts::kNoPrize);
    }

    TEST_F(MatchPanelTest, PrizeTextsNameWhatIsWonForEachCombinationOfAmounts)
    {
        // The two texts order the amounts differently: for 5 and 7 the top prize names A first and
        // then B, while the prize text names B first. An amount of 0 drops out together with its
        // joiner, and two zeros give the text for no prize.
        struct Case
        {
            int32_t a, b;
            std::string top, prize;
        } cases[] = {
            { 5, 7, std::string(texts::kTopPrizeAPrefix) + "5" + texts::kTopPrizeJoiner + "7", std::string(texts::kPrizeBPrefix) + "7" + texts::kPrizeJoiner + "5" },
            { 5, 0, std::string(texts::kTopPrizeAPrefix) + "5", std::string(texts::kPrizeAPrefix) + "5" },
            { 0, 7, std::string(texts::kTopPrizeBPrefix) + "7", std::string(texts::kPrizeBPrefix) + "7" },
            { 0, 0, texts::kNoPrize, texts::kNoPrize },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.a) + "," + std::to_string(c.b));
            EXPECT_EQ(U(MatchPanel::FormatTopPrize(c.a, c.b)), c.top);
            EXPECT_EQ(U(MatchPanel::PrizeText(c.a, c.b)), c.prize);
        }
        // Takes the digit as a character and looks up the name at digit minus one. Digits outside
        // 1 to 7 give null instead of reading past the table.
        EXPECT_EQ(U(MatchPanel::DayName(u'1')), texts::kDayNames[0]);  // day 1 is Sunday
        EXPECT_EQ(MatchPanel::DayName(u'8').Get(), nullptr);
        EXPECT_EQ(MatchPanel::DayName(u'0').Get(), nullptr);
    }

    TEST_F(MatchPanelTest, TheServerDayTestAndTheCountTextsOfTheHelpers)
    {
        // The server's clock: Sunday 2026-12-20 08:30, which is day 7 counted from Monday.
        panel->serverTime = DateTime(2026, 12, 20, 8, 30, 0, DateTimeKind::Unspecified);
        // Receipt is set to the present moment, so the time elapsed since then is close to zero
        // and the server's day stays Sunday.
        panel->serverTimeReceivedAt = MorvaEngine::Time::get_realtimeSinceStartup();
        struct Case
        {
            const char* days;
            // This list holds numbers separated by commas, with spaces allowed, and counts Sunday
            // as 7. A slot's weekdays are digits in a row with Sunday as 1, so "17" is two days
            // there but one unknown number here.
            bool listed;
        } cases[] = { { "1,3,7", true }, { "1, 3, 7", true }, { "1,3", false }, { "17", false }, { texts::kAllDaysMarker, true }, { "", false } };
        for (const Case& c : cases)
            EXPECT_EQ(panel->IsServerDayListed(S(c.days)), c.listed) << c.days;
        const std::string p = texts::kCountPrefix, s = texts::kCountSuffix;
        // With 0 as the first number, or with both numbers equal, a single number is shown;
        // otherwise both appear with a separator.
        EXPECT_EQ(U(MatchPanel::FormatCount(0, 9)), p + "9" + s);
        EXPECT_EQ(U(MatchPanel::FormatCount(9, 9)), p + "9" + s);
        EXPECT_EQ(U(MatchPanel::FormatCount(4, 9)), p + "4" + texts::kRangeSeparator + "9" + s);
        EXPECT_EQ(U(MatchPanel::FormatTriple(1, 2, 3)), std::string(texts::kTripleTexts[0]) + "1" + texts::kTripleTexts[1] + "2" +
                                                            texts::kTripleTexts[2] + "3" + texts::kTripleTexts[3]);
        MatchPanel::matches->Add(Match(4, Slot("1", 1, 2)));
        MatchPanel::matches->Add(Match(8, Slot("1", 1, 2)));
        // Returns the position in the list and not the id, so match 8, added second, is at 1. An
        // absent id gives -1.
        EXPECT_EQ(panel->FindMatchIndex(8), 1);
        EXPECT_EQ(panel->FindMatchIndex(5), -1);
    }

    TEST_F(MatchPanelTest, PrizeTiersGiveConsecutivePlaceRangesOnlyWhileASlotIsOpen)
    {
        clock.SetLocal(Local(kSunday, 19, 0, 0));
        // Each tier starts one place after the tier before it ends. With counts 1, 1 and 3 the
        // ranges are 1, 2 and 3 to 5, since 3 + 3 - 1 = 5; a range of one place shows a single
        // number.
        SelectOpenMatch(Slot("1", 18, 20, { { 1, 100, 0 }, { 1, 50, 0 }, { 3, 0, 10 } }));
        MatchPanel::StoreRankListA(Array<Ref<game::RankEntry>>::New(0));
        panel->BuildPrizeList();
        std::vector<std::string> places;
        for (const Ref<game::PrizeEntry>& e : *panel->prizeEntries)
            places.push_back(U(e->PlaceText));
        const std::string p = texts::kPlacePrefix, s = texts::kPlaceSuffix;
        EXPECT_EQ(places, (std::vector<std::string>{ p + "1" + s, p + "2" + s, p + "3" + texts::kRangeSeparator + "5" + s }));
        // Once the slot is over the list stays empty.
        clock.SetLocal(Local(kSunday, 21, 0, 0));
        // The same panel is built again, so an empty result also shows that the entries of the
        // first build were removed.
        panel->BuildPrizeList();
        EXPECT_EQ(panel->prizeEntries->get_Count(), 0);
    }

    // [SECTION] Countdown and schedule
    TEST_F(MatchPanelTest, TheCountdownShowsTwoDigitPartsAndEndsTheRoundAtZero)
    {
        // The slot ends at 23:00. From 21:54:51 that leaves 1:05:09, shown as 01, 05 and 09; from
        // 10:29:15 it leaves 12:30:45.
        SelectOpenMatch(Slot("1", 0, 23));
        MatchPanel::StoreRankListA(Array<Ref<game::RankEntry>>::New(0));
        struct Case
        {
            DateTime now;
            std::vector<std::string> shown;
        } cases[] = {
            { Local(kSunday, 21, 54, 51), { "01", "05", "09" } },
            { Local(kSunday, 10, 29, 15), { "12", "30", "45" } },
        };
        for (const Case& c : cases)
        {
            clock.SetLocal(c.now);
            // Runs a single step of the countdown, so the test does not need to wait for real
            // seconds.
            panel->CountdownOnce();
            std::vector<std::string> shown;
            for (const Ref<MorvaEngine::UI::Text>& t : *panel->countdownTexts)
                shown.push_back(U(t->get_text()));
            EXPECT_EQ(shown, c.shown);
        }
        // While time remains, the ranking of the round stays in place.
        EXPECT_TRUE(MatchPanel::rankListA.Get() != nullptr);
        // At the end: tab 0 gives way to the schedule, the ended text shows, ranking B goes.
        MatchPanel::StoreRankListB(Array<Ref<game::RankEntry>>::New(0));
        // The live tab is switched on first, so that its change to the schedule can be seen.
        panel->tabToggles->at(0)->set_isOn(true);
        // Exactly the end, with nothing left: this instant already counts as over, in line with
        // the slot's open end.
        clock.SetLocal(Local(kSunday, 23, 0, 0));
        panel->CountdownOnce();
        EXPECT_EQ(ActiveTabs(), (std::vector<bool>{ false, false, false, true }));
        EXPECT_EQ(U(panel->statusText->get_text()), texts::kEndedText);
        EXPECT_EQ(MatchPanel::rankListB.Get(), nullptr);
        // The user's place goes with the ranking; -1 stands for not ranked.
        EXPECT_EQ(MatchPanel::myRankB, -1);
    }

    TEST_F(MatchPanelTest, RegisteredRequestsReplaceTheirKindsEntryInOrder)
    {
        panel->RegisterRequests();
        // Kind 2 is already registered. Its entry changes to period 7 without repeat, and both the
        // number of entries and their order stay as they were.
        panel->ScheduleRequest(2, 7, false);
        std::vector<std::array<int32_t, 3>> entries;
        for (const Ref<game::ScheduledRequest>& r : *panel->requestSchedule)
            entries.push_back({ r->Kind, r->Period, r->Repeat ? 1 : 0 });
        EXPECT_EQ(entries, (std::vector<std::array<int32_t, 3>>{ { 0, 5, 1 }, { 2, 7, 0 }, { 3, 300, 1 }, { 4, 300, 1 } }));
    }

    TEST_F(MatchPanelTest, ARepeatingRequestGoesOutEveryPeriodPlusOnePassesAndAOneShotOnce)
    {
        StartHost();
        // With period 5 the request leaves on one pass and then sits out five, so sends are six
        // passes apart: 1, 7 and 13. Fourteen passes cover the third send, and the fourth would
        // come only at 19.
        panel->ScheduleRequest(2, 5, true);   // 60032
        panel->ScheduleRequest(4, 0, false);  // 60035, once
        std::vector<int> sentAt;
        // Counts the requests already looked at, since the server's list keeps growing and only
        // the new ones belong to the current pass.
        size_t seen = 0;
        for (int pass = 1; pass <= 14; ++pass)
        {
            panel->RunSchedulerPass();
            // Waits for the traffic of this pass, so that a late request is not credited to the
            // next one.
            ASSERT_TRUE(Settle());
            std::vector<std::string> requests = Requests();
            for (; seen < requests.size(); ++seen)
                if (requests[seen].rfind("60032:", 0) == 0)
                    sentAt.push_back(pass);
        }
        EXPECT_EQ(sentAt, (std::vector<int>{ 1, 7, 13 }));
        size_t times = 0;
        for (const std::string& r : Requests())
            times += r == "60035:[]" ? 1 : 0;
        // The entry with period 0 and no repeat is sent once and does not come back on the later
        // passes.
        EXPECT_EQ(times, 1u);
    }

    TEST_F(MatchPanelTest, EachRequestKindGoesOutOnlyInItsState)
    {
        StartHost();
        // Kind 0 needs a selected match known to be open, and kind 1 one known to be closed; they
        // send 0 and 1 as the second argument. Kind 2 goes out without a selection, and kind 4
        // only until the server's time is known.
        struct Case
        {
            int32_t kind;
            int32_t selected;
            int open;  // -1 not in the states
            bool timeKnown;
            std::vector<std::string> sent;
        } cases[] = {
            { 0, 5, 1, false, { "60033:[5,0]" } },
            { 0, 5, 0, false, {} },
            { 0, -1, -1, false, {} },
            { 1, 5, 0, false, { "60033:[5,1]" } },
            { 1, 5, 1, false, {} },
            { 1, 6, -1, false, {} },  // unknown counts as neither
            { 2, -1, -1, false, { "60032:[-1]" } },
            { 3, 5, 1, false, {} },
            { 4, -1, -1, false, { "60035:[]" } },
            { 4, -1, -1, true, {} },
        };
        size_t before = 0;
        for (const Case& c : cases)
        {
            SCOPED_TRACE("kind " + std::to_string(c.kind) + " open " + std::to_string(c.open));
            // Cleared for each case, so that -1 means the match is absent from the states and not
            // merely closed.
            panel->openStates->Clear();
            if (c.open >= 0)
                panel->openStates->set_Item(5, c.open == 1);
            panel->selectedMatchId = c.selected;
            panel->serverTimeKnown = c.timeKnown;
            panel->SendRequest(c.kind);
            ASSERT_TRUE(Settle());
            std::vector<std::string> all = Requests();
            // The server's list covers all cases so far; only what came after the last case is
            // compared.
            EXPECT_EQ(std::vector<std::string>(all.begin() + (long)before, all.end()), c.sent);
            before = all.size();
        }
    }

    // [SECTION] Rankings, tabs and bindings
    TEST_F(MatchPanelTest, RankingsNumberTheirPlacesAndFindTheUser)
    {
        // The user is fifth of six, so the place is 5 and the score 1000 - 400 = 600.
        panel->OnRankAReply(nullptr, S(RankJson({ 1, 2, 3, 4, kMe, 6 })));
        EXPECT_EQ(MatchPanel::myRankA, 5);
        EXPECT_EQ(MatchPanel::myScoreA, 600);
        // The reply carries no place; the panel numbers the entries from 1 in the order received.
        for (int32_t i = 0; i < MatchPanel::rankListA->get_Length(); ++i)
            EXPECT_EQ(MatchPanel::rankListA->at(i)->Place, i + 1);
        EXPECT_EQ(Bound(texts::kBindNames[5]), "5");
        EXPECT_EQ(Bound(texts::kBindNames[4]), "600");
        EXPECT_EQ(Bound(std::string(texts::kBindNames[10])), std::string(texts::kPlaceLabel) + "5");
        // Without the user: not ranked.
        panel->OnRankAReply(nullptr, S(RankJson({ 1, 2 })));
        // A new ranking without the user resets the earlier place 5 to -1. The two labels then
        // differ: one says not ranked, the other shows a zero after its prefix.
        EXPECT_EQ(MatchPanel::myRankA, -1);
        EXPECT_EQ(Bound(texts::kBindNames[5]), texts::kNotRanked);
        EXPECT_EQ(Bound(texts::kBindNames[10]), std::string(texts::kPlaceLabel) + texts::kZero);
        // Ranking B: the markers show whether the user is in it.
        panel->OnRankBReply(nullptr, S(RankJson({ kMe, 2 })));
        EXPECT_EQ(Bound(texts::kBindNames[6]), std::string(texts::kLastPlacePrefix) + "1" + texts::kLastPlaceSuffix);
        EXPECT_TRUE(panel->listBMarkers->at(0)->get_activeSelf());
        EXPECT_FALSE(panel->listBMarkers->at(1)->get_activeSelf());
        // The second reply swaps the markers, which shows that both are set each time and not only
        // switched on.
        panel->OnRankBReply(nullptr, S(RankJson({ 2 })));
        EXPECT_FALSE(panel->listBMarkers->at(0)->get_activeSelf());
        EXPECT_TRUE(panel->listBMarkers->at(1)->get_activeSelf());
        EXPECT_EQ(Bound(texts::kBindNames[6]), texts::kLastNotRanked);
    }

    TEST_F(MatchPanelTest, RecordBindingsPickTheirFieldBySubKeyAndLeaveOtherItemsAlone)
    {
        // The arguments are user id, score, nickname and place.
        Ref<game::RankEntry> rank = New<game::RankEntry>(7, 250, S("Ann"), 2);
        Ref<game::PrizeEntry> prize = New<game::PrizeEntry>(S("No. 1"), S("Coins 5"));
        Ref<game::ScheduleEntry> schedule = New<game::ScheduleEntry>(S("Monday"), S("18:00 - 20:00"), S("top"));
        // An item's name is its bind name, a "#" and the sub key that picks the field of the
        // record.
        const std::string r = std::string(texts::kBindNames[1]) + "#", p = std::string(texts::kBindNames[2]) + "#",
                          d = std::string(texts::kBindNames[0]) + "#";
        EXPECT_EQ(Bound(r + texts::kSubNickname, rank), "Ann");
        EXPECT_EQ(Bound(r + texts::kSubScore, rank), "250");
        EXPECT_EQ(Bound(r + texts::kSubPlace, rank), "2");
        // An unknown sub key leaves the label as it was.
        EXPECT_EQ(Bound(r + "other", rank), "-");
        EXPECT_EQ(Bound(r + texts::kSubNickname, prize), "-");  // not the record it shows
        EXPECT_EQ(Bound(p + texts::kSubRange, prize), "No. 1");
        EXPECT_EQ(Bound(p + texts::kSubPrize, prize), "Coins 5");
        EXPECT_EQ(Bound(d + texts::kSubWeekday, schedule), "Monday");
        EXPECT_EQ(Bound(d + texts::kSubTime, schedule), "18:00 - 20:00");
        EXPECT_EQ(Bound(d + texts::kSubPrize, schedule), "top");
        EXPECT_EQ(Bound(texts::kBindNames[3]), texts::kNotStarted);
        // The nickname of the player that SetUp signed in.
        EXPECT_EQ(Bound(texts::kBindNames[9]), "Me");
        EXPECT_EQ(Bound(texts::kBindNames[11]), texts::kZero);
        EXPECT_EQ(Bound("unknown_name"), "-");
    }

    TEST_F(MatchPanelTest, ItemsAreRefreshedOnlyOutsideTheFirstScene)
    {
        Ref<game::ItemGroup> group = AddScriptTo<game::ItemGroup>(Child("group", panel->root));
        panel->groups->Add(group);
        Ref<game::UiItem> item = Item(texts::kBindNames[5]);
        // The item is created under the root and moved under the group before CollectItems runs,
        // so that the group has it when items are gathered.
        item->get_transform()->SetParent(group->get_transform(), false);
        item->label->set_text(S("-"));
        panel->CollectItems();
        api->sceneIndex = 0;
        panel->RefreshAll();
        panel->Show(Array<Ref<System::Object>>::New(0));
        // In scene 0 neither the refresh nor showing the panel touches the label, so it still has
        // its marker.
        EXPECT_EQ(U(item->label->get_text()), "-");
        api->sceneIndex = 1;
        panel->Show(Array<Ref<System::Object>>::New(0));
        // The text for no rank can only come from the binding, so the item was refreshed this
        // time.
        EXPECT_EQ(U(item->label->get_text()), texts::kNotRanked);
        // Showing the panel also selects the first toggle.
        EXPECT_TRUE(panel->tabToggles->at(0)->get_isOn());
    }

    TEST_F(MatchPanelTest, ATabWithoutItsRankingShowsTheScheduleAndItsEmptyText)
    {
        clock.SetLocal(Local(kMonday, 10, 0, 0));
        // The slot is for Monday from 18:00 and the clock says Monday 10:00, so the match is not
        // open but has a schedule to show.
        MatchPanel::matches->Add(Match(5, Slot("2", 18, 20)));
        panel->selectedMatchId = 5;
        // Ranking A is null, so the request for tab 0 ends on tab 3.
        panel->SwitchTab(0);
        EXPECT_EQ(ActiveTabs(), (std::vector<bool>{ false, false, false, true }));
        // The schedule replaced the first empty text with its header.
        EXPECT_EQ(panel->scheduleEntries->get_Count(), 1);
        EXPECT_EQ(U(panel->statusText->get_text()), texts::kScheduleHeader);
        // Without any schedule the empty text stays.
        MatchPanel::matches->Clear();
        panel->SwitchTab(1);
        EXPECT_EQ(U(panel->statusText->get_text()), texts::kEmptyTexts[1]);
        // An empty ranking is enough to show its tab: null means that none has arrived, while a
        // length of zero means that nobody is placed yet.
        MatchPanel::StoreRankListB(Array<Ref<game::RankEntry>>::New(0));
        panel->SwitchTab(1);
        EXPECT_EQ(ActiveTabs(), (std::vector<bool>{ false, true, false, false }));
    }

    TEST_F(MatchPanelTest, ClicksDispatchByTheFirstNamePart)
    {
        // Without a stored ranking B the first click would fall back to the schedule.
        MatchPanel::StoreRankListB(Array<Ref<game::RankEntry>>::New(0));
        panel->tabToggles->at(1)->set_isOn(true);
        // Only the part before "#" chooses the action, so the suffix has no effect. This click
        // shows the tab whose toggle is on, here number 1.
        panel->OnItemClick(Item(std::string(texts::kClickNames[2]) + "#x"), nullptr);
        EXPECT_EQ(ActiveTabs(), (std::vector<bool>{ false, true, false, false }));
        panel->OnItemClick(Item(texts::kClickNames[3]), nullptr);
        EXPECT_EQ(ActiveTabs(), (std::vector<bool>{ false, false, true, false }));
        // An unknown name changes neither the tab nor the panel.
        panel->OnItemClick(Item("not_a_click"), nullptr);
        EXPECT_EQ(ActiveTabs(), (std::vector<bool>{ false, false, true, false }));
        EXPECT_TRUE(panel->root->get_activeSelf());
        // The first click name closes the panel by hiding its root.
        panel->OnItemClick(Item(texts::kClickNames[0]), nullptr);
        EXPECT_FALSE(panel->root->get_activeSelf());
    }

    // [SECTION] Replies
    TEST_F(MatchPanelTest, MatchRepliesReplaceTheListOnlyWithMatchesAndAddNewIdsAsClosed)
    {
        panel->OnMatchesReply(nullptr, S(MatchJson(5, "1", "2000-01-01T18:00:00", "2000-01-01T20:00:00")));
        ASSERT_EQ(MatchPanel::matches->get_Count(), 1);
        Ref<game::MatchSlot> slot = MatchPanel::matches->get_Item(0)->Slots->at(0);
        EXPECT_EQ(slot->StartTime.get_Hour(), 18);
        EXPECT_EQ(slot->EndTime.get_Hour(), 20);
        EXPECT_EQ(U(slot->Weekdays), "1");
        EXPECT_EQ(slot->Tiers->at(0)->AmountA, 500);
        // Marked open by hand, so that the later reply can show whether a known state survives.
        panel->openStates->set_Item(5, true);
        // The list object itself is kept for comparison: an unusable reply has to leave the same
        // list in place and not an equal new one.
        Ref<MatchPanel::MatchList> kept = MatchPanel::matches;
        for (const char* reply : { "", "[]", "not json" })
        {
            SCOPED_TRACE(reply);
            panel->OnMatchesReply(nullptr, S(reply));
            EXPECT_EQ(MatchPanel::matches.Get(), kept.Get());
        }
        // Both matches come without slots, which is logged but does not keep them out of the list.
        panel->OnMatchesReply(nullptr, S("[{\"MatchId\":5},{\"MatchId\":8}]"));
        EXPECT_EQ(MatchPanel::matches->get_Count(), 2);
        EXPECT_TRUE(panel->openStates->get_Item(5));  // a known state stays
        EXPECT_FALSE(panel->openStates->get_Item(8));
        EXPECT_TRUE(log.Contains(texts::kLogNoSlots));
        // Empty ranking and time replies change nothing.
        MatchPanel::StoreRankListA(Array<Ref<game::RankEntry>>::New(0));
        // An empty reply is not an empty ranking; the stored list stays and is not set to null.
        panel->OnRankAReply(nullptr, S(""));
        EXPECT_EQ(MatchPanel::rankListA->get_Length(), 0);
        panel->OnServerTimeReply(nullptr, S(""));
        EXPECT_FALSE(panel->serverTimeKnown);
        // Only a reply with a time marks the server's time as known, which in turn stops requests
        // of kind 4.
        panel->OnServerTimeReply(nullptr, S(std::string("{\"") + texts::kServerTimeNow + "\":\"2026-12-20T08:30:00\"}"));
        EXPECT_TRUE(panel->serverTimeKnown);
        EXPECT_EQ(panel->serverTime.get_Hour(), 8);
        EXPECT_EQ(panel->serverTime.get_Minute(), 30);
    }

    TEST_F(MatchPanelTest, TheReplyRecordsWriteTheMemberNamesTheServerUses)
    {
        const std::string tier = Utf8(game::PackUtil::ToJson(New<game::PrizeTier>(2, 3, 4)));
        // Compares the whole text, so the order of the members counts as well as their names.
        EXPECT_EQ(tier, std::string("{\"") + texts::kTierPlaceCount + "\":2,\"" + texts::kTierAmountA + "\":3,\"" + texts::kTierAmountB + "\":4}");
        const std::string rank = Utf8(game::PackUtil::ToJson(New<game::RankEntry>(1, 2, S("n"), 0)));
        // The place, given as 0, does not appear: it is worked out on receipt and is not part of
        // the exchanged record.
        EXPECT_EQ(rank, std::string("{\"") + texts::kRankUserId + "\":1,\"" + texts::kRankScore + "\":2,\"" + texts::kRankNickname + "\":\"n\"}");
        EXPECT_NE(Utf8(game::PackUtil::ToJson(New<game::MatchInfo>(3, nullptr))).find(texts::kMatchId), std::string::npos);
    }

    // [SECTION] The watcher, the popup and the link
    TEST_F(MatchPanelTest, TheWatcherAnnouncesEachOpeningAndClosingOnce)
    {
        api->rooms = New<game::RequestApi::RoomEntryList>();
        Ref<game::RoomEntry> room = New<game::RoomEntry>();
        // A notice takes its name from the room whose id equals the match's id.
        room->Id = 5;
        room->Name = S("Cup");
        api->rooms->Add(room);
        int changes = 0;
        panel->onOpenStateChanged = System::Action<>::Create([&changes] { ++changes; });
        panel->serverTimeKnown = true;
        MatchPanel::matches->Add(Match(5, Slot("1", 18, 20)));
        panel->openStates->set_Item(5, false);
        panel->selectedMatchId = 5;
        panel->infoPopup->SetActive(true);
        // A popup both visible and pending, so that the closing has both to undo.
        panel->infoPopupPending = true;
        std::vector<std::string> notices;
        auto Notices = [] {
            std::vector<std::string> out;
            for (const Ref<System::String>& t : *game::NoticeService::get_ShownTexts())
                out.push_back(U(t));
            return out;
        };
        clock.SetLocal(Local(kSunday, 18, 0, 0));
        // The second pass finds the state already changed and announces nothing, which keeps a
        // watcher that runs over and over from repeating itself.
        panel->WatchOnce();
        panel->WatchOnce();
        EXPECT_EQ(Notices(), (std::vector<std::string>{ std::string("Cup") + texts::kOpenedSuffix }));
        EXPECT_TRUE(panel->get_OpenStates()->get_Item(5));
        EXPECT_EQ(panel->currentSlot.Get(), MatchPanel::matches->get_Item(0)->Slots->at(0).Get());
        // The end hour itself is outside the slot, so the match closes at this instant.
        clock.SetLocal(Local(kSunday, 20, 0, 0));
        panel->WatchOnce();
        panel->WatchOnce();
        EXPECT_EQ(Notices(), (std::vector<std::string>{ std::string("Cup") + texts::kOpenedSuffix, std::string("Cup") + texts::kClosedSuffix }));
        EXPECT_FALSE(panel->get_OpenStates()->get_Item(5));
        // Four passes but two changes, one opening and one closing.
        EXPECT_EQ(changes, 2);
        EXPECT_EQ(panel->currentSlot.Get(), nullptr);
        EXPECT_FALSE(panel->infoPopup->get_activeSelf());
        EXPECT_FALSE(panel->infoPopupPending);
        // Closing schedules one delayed call by method name; the opening schedules none.
        ASSERT_EQ(Recorder().Count(kInvoke), 1u);
        EXPECT_NE(Recorder().Last(kInvoke)->args.find(texts::kAfterCloseOperation), std::string::npos);
        // A match whose room is gone keeps its state and is reported again each second.
        clock.SetLocal(Local(kSunday, 19, 0, 0));
        // The match is due to open, but without a room there is no name for the notice. The state
        // stays closed, so the next pass tries again and two passes give two reports.
        api->rooms->Clear();
        log.Clear();
        panel->WatchOnce();
        panel->WatchOnce();
        EXPECT_FALSE(panel->get_OpenStates()->get_Item(5));
        size_t reported = 0;
        for (const std::string& m : log.Messages())
            reported += m.find(texts::kLogNoName) != std::string::npos ? 1 : 0;
        EXPECT_EQ(reported, 2u);
    }

    TEST_F(MatchPanelTest, ThePopupShowsOnlyWhenPendingInTheLobbyWithARanking)
    {
        panel->infoPopup->SetActive(false);
        // Pending is set throughout; what is missing is first a ranking and then the lobby's mode
        // 0.
        panel->infoPopupPending = true;
        panel->PopupOnce();
        EXPECT_FALSE(panel->infoPopup->get_activeSelf());  // no ranking yet
        MatchPanel::StoreRankListA(Array<Ref<game::RankEntry>>::New(0));
        game::LobbyState::Mode = 1;
        panel->PopupOnce();
        EXPECT_FALSE(panel->infoPopup->get_activeSelf());
        game::LobbyState::Mode = 0;
        panel->PopupOnce();
        EXPECT_TRUE(panel->infoPopup->get_activeSelf());
        // Hiding clears the pending flag as well, otherwise the next pass would show the popup
        // again.
        panel->HideInfoPopup();
        EXPECT_FALSE(panel->infoPopup->get_activeSelf());
        EXPECT_FALSE(panel->infoPopupPending);
    }

    TEST_F(MatchPanelTest, ATableOfAMatchPlacesThePopupFromTheTableAndSelectsTheMatch)
    {
        using namespace data_table_builder;
        TestHost files;
        DataTable table;
        // An integer column followed by seven float columns. The row for 12 ends in 30 and -40,
        // the values that later appear as the popup's x and y.
        table.columns = { { data_table::kInt32, true } };
        for (int i = 1; i < 8; ++i)
            table.columns.push_back({ data_table::kFloat32 });
        table.rows = { { int64_t(12), 0.0, 0.0, 0.0, 0.0, 0.0, 30.0, -40.0 } };
        // The file has to be in place before the load below reads it.
        files.Put(DataTablePath(texts::kDataTableFolder, texts::kDataTable), BuildDataTable(table));
        game::DataTables::Load(S(texts::kDataTableFolder), texts::kDataTable, true);
        Ref<MorvaEngine::GameObject> hint = Child(texts::kPopupFadeChild, panel->infoPopup);
        // Scripts the lookup, so that the search for the popup's child returns this hint.
        Recorder().SetObjectResult("MorvaEngine.Transform::Find(System.String)", hint->get_transform().GetObject());
        // No game, or the lobby in mode 1: nothing changes.
        Ref<game::GameEntry> kept = api->currentEntry;
        api->currentEntry = nullptr;
        panel->OnTableBound();
        EXPECT_FALSE(panel->infoPopupPending);
        api->currentEntry = New<game::GameEntry>();
        // The query value becomes the selected match, while the game id 12 finds the row of the
        // table.
        api->currentEntry->QueryValue = 5;
        api->currentEntry->GameId = 12;
        game::LobbyState::Mode = 1;
        panel->OnTableBound();
        EXPECT_FALSE(panel->infoPopupPending);
        game::LobbyState::Mode = 0;
        panel->OnTableBound();
        EXPECT_TRUE(panel->infoPopupPending);
        EXPECT_EQ(panel->selectedMatchId, 5);
        const MorvaEngine::Vector3 at = panel->infoPopup->get_transform()->get_localPosition();
        EXPECT_EQ(at.x, 30.0f);
        EXPECT_EQ(at.y, -40.0f);
        EXPECT_EQ(at.z, 0.0f);
        // The hint under the popup was looked up for its fade.
        EXPECT_NE(Recorder().Last("MorvaEngine.Transform::Find(System.String)")->args.find(texts::kPopupFadeChild), std::string::npos);
        api->currentEntry = kept;
    }

    TEST_F(MatchPanelTest, AMatchLinkSwitchesSceneOnlyFromTheLobbyScenes)
    {
        const std::string link = std::string(texts::kMatchLinkName) + "_12";
        for (int32_t scene : { 0, 1, 2, 3 })
        {
            SCOPED_TRACE(scene);
            // A new probe for each scene, so that the count covers this round only.
            game_test::SceneProbe scenes;
            api->sceneIndex = scene;
            // A switch hides the panel, so it is shown again before the next round.
            panel->root->SetActive(true);
            panel->OnLinkClicked(S(link));
            const bool switched = scene == 1 || scene == 2;
            // Following the link from scene 1 or 2 enters scene 7 once and hides the panel; from 0
            // or 3 nothing happens.
            EXPECT_EQ(scenes.Count(7), switched ? 1 : 0);
            EXPECT_EQ(panel->root->get_activeSelf(), !switched);
        }
        game_test::SceneProbe scenes;
        game_test::CallLog::Clear();
        api->sceneIndex = 1;
        // The name before the underscore decides; another name enters no scene and logs no call.
        panel->OnLinkClicked(S("other_12"));
        EXPECT_TRUE(scenes.Entered().empty());
        EXPECT_EQ(game_test::CallLog::Size(), 0);
    }

    TEST_F(MatchPanelTest, EnsureCreatedMakesOnePanelUnderTheUiRoot)
    {
        Ref<game::GameRoot> root = AddScript<game::GameRoot>("root");
        game::GameRoot::SetInstanceForTests(root);
        root->uiRoot = Engine().CreateGameObject("ui");
        Ref<MatchPanel> made = MakePanel("clone");
        // Static so that the loader's lambda, which has no captures, can return it; the loader
        // gives this object for whatever name is asked.
        static Ref<MorvaEngine::GameObject> prefab;
        prefab = made->get_gameObject();
        game::BundleManager::resourceLoader = game::ResourceLoader::Create(
            [](int32_t, Ref<System::String>, Ref<System::String>, Ref<System::String>) -> Ref<MorvaEngine::Object> { return prefab; });
        // Cloning hands back the panel built above, so the test can recognise the instance that is
        // created.
        Recorder().SetObjectResult(kClone, made->get_gameObject().GetObject());
        MatchPanel::EnsureCreated();
        // The second call finds the instance and clones nothing, which the count of one confirms.
        MatchPanel::EnsureCreated();
        EXPECT_EQ(Recorder().Count(kClone), 1u);
        EXPECT_EQ(MatchPanel::get_Instance().Get(), made.Get());
        EXPECT_EQ(made->get_transform()->get_parent().Get(), root->uiRoot->get_transform().Get());
        // A created panel starts hidden until ShowPanel is called.
        EXPECT_FALSE(made->root->get_activeSelf());
        MatchPanel::ShowPanel();
        EXPECT_TRUE(made->root->get_activeSelf());
        MatchPanel::featureEnabled = false;
        // With the feature off the instance reads as null although the panel still exists, so
        // callers have to expect null.
        EXPECT_EQ(MatchPanel::get_Instance().Get(), nullptr);
        // The root, the loader and the prefab are statics that would otherwise reach into later
        // tests.
        game::GameRoot::SetInstanceForTests(nullptr);
        game::BundleManager::resourceLoader = nullptr;
        prefab = nullptr;
    }

    TEST_F(MatchPanelTest, StartWiresThePanelAndItsCoroutinesAndTearDownUnwiresIt)
    {
        StartHost();
        // Start attaches its handler to this button, so the button has to be there first.
        Ref<MorvaEngine::UI::Button> popupButton = AddScriptTo<MorvaEngine::UI::Button>(panel->infoPopup);
        panel->linkSource = AddScript<game::LinkTextSource>("links");
        Ref<game::PlatformBridge> bridge = game::PlatformBridge::get_Instance();
        // The bridge is shared. Its handlers are kept and cleared, so that whatever is found there
        // afterwards comes from this panel alone.
        const Ref<System::Action<>> keptBound = bridge->onTableBound, keptReleased = bridge->onTableReleased;
        bridge->onTableBound = nullptr;
        bridge->onTableReleased = nullptr;
        // Stands for a match left over from earlier; Start has to drop it.
        MatchPanel::matches->Add(Match(9, Slot("1", 0, 23)));
        panel->Start();
        EXPECT_EQ(MatchPanel::matches->get_Count(), 0);  // the state starts over
        // The same four kinds that RegisterRequests enters.
        EXPECT_EQ(panel->requestSchedule->get_Count(), 4);
        // The server time goes out at once; the scheduler's first pass asks for the matches.
        ASSERT_TRUE(Pump([&] { return Sent("60035:[]") && Sent("60032:[-1]"); }));
        // The popup's button, the table released notification and the link reach the panel.
        panel->infoPopup->SetActive(true);
        panel->infoPopupPending = true;
        popupButton->get_onClick()->Invoke();
        EXPECT_FALSE(panel->infoPopup->get_activeSelf());
        panel->infoPopup->SetActive(true);
        ASSERT_NE(bridge->onTableReleased.Get(), nullptr);
        bridge->onTableReleased->Invoke();
        EXPECT_FALSE(panel->infoPopup->get_activeSelf());
        // Links work only from scenes 1 and 2.
        api->sceneIndex = 2;
        game_test::SceneProbe scenes;
        panel->linkSource->Raise(S(std::string(texts::kMatchLinkName) + "_1"));
        EXPECT_EQ(scenes.Entered(), (std::vector<int32_t>{ 7 }));
        panel->OnDestroy();
        // Null and not merely shorter: the panel's handler was the only one, so removing it leaves
        // no delegate.
        EXPECT_EQ(bridge->onTableBound.Get(), nullptr);
        EXPECT_EQ(bridge->onTableReleased.Get(), nullptr);
        EXPECT_EQ(panel->linkSource->LinkClicked.Get(), nullptr);
        bridge->onTableBound = keptBound;
        bridge->onTableReleased = keptReleased;
        // The operation run after a close is found by its name.
        EXPECT_NE(TypeOf<MatchPanel>()->GetMethod(S(texts::kAfterCloseOperation)).Get(), nullptr);
    }

    TEST_F(MatchPanelTest, StartWithoutTheLinkSourceReportsItAndFails)
    {
        // The button is present, so the missing link source is the only thing left for Start to
        // fail on.
        AddScriptTo<MorvaEngine::UI::Button>(panel->infoPopup);
        Ref<game::PlatformBridge> bridge = game::PlatformBridge::get_Instance();
        const Ref<System::Action<>> keptBound = bridge->onTableBound, keptReleased = bridge->onTableReleased;
        static std::vector<std::string> errors;
        // The static list lasts beyond a single run of the test, so it is emptied before use.
        errors.clear();
        game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
            // Only messages of level 2 are collected; others do not affect the comparison.
            if (level == 2)
                errors.push_back(Utf8(text));
        });
        // Start logs the missing source and then raises, so the log names the cause of the
        // exception.
        EXPECT_TRUE(Raises<System::NullReferenceException>([] { panel->Start(); }));
        game::LevelLog::sink = nullptr;
        EXPECT_EQ(errors, (std::vector<std::string>{ texts::kLogNoLink }));
        // Called although Start broke off half-way, before the bridge's earlier handlers are put
        // back.
        panel->OnDestroy();
        bridge->onTableBound = keptBound;
        bridge->onTableReleased = keptReleased;
    }

    // [SECTION] Over loopback HTTP
    TEST_F(MatchPanelTest, SelectingAMatchAsksForTheLiveRankingOnlyWhileItIsOpen)
    {
        StartHost();
        panel->openStates->set_Item(5, false);
        panel->openStates->set_Item(6, true);
        // A ranking of the match shown before; selecting another match has to discard it.
        MatchPanel::StoreRankListA(Array<Ref<game::RankEntry>>::New(0));
        // Match 5 is closed, so only the request with second argument 1 goes out; the open match 6
        // adds the live one with 0.
        panel->SelectMatch(5);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(MatchPanel::rankListA.Get(), nullptr);
        panel->SelectMatch(6);
        ASSERT_TRUE(Settle());
        // The two requests of match 6 travel side by side: their order at the server is free.
        std::vector<std::string> sent = Requests();
        ASSERT_EQ(sent.size(), 3u);
        // The first request was settled before match 6 was selected, so its position is certain
        // and only the other two are sorted.
        std::sort(sent.begin() + 1, sent.end());
        EXPECT_EQ(sent, (std::vector<std::string>{ "60033:[5,1]", "60033:[6,0]", "60033:[6,1]" }));
    }

    TEST_F(MatchPanelTest, RepliesFromTheServerAreStoredAndShown)
    {
        StartHost();
        // One answer is scripted for this request number, and both rankings read it, which is why
        // the user is fifth in each.
        host.server.ScriptGate(60033, { httptest::GateAnswer::Reply(60033, RankJson({ 1, 2, 3, 4, kMe })) });
        host.server.ScriptGate(60035, { httptest::GateAnswer::Reply(60035, std::string("{\"") + texts::kServerTimeNow + "\":\"2026-12-20T19:00:00\"}") });
        panel->openStates->set_Item(5, true);
        panel->SelectMatch(5);
        panel->SendServerTime();
        // Waits until the replies have been handled; the static results and the server's time are
        // valid only after that.
        ASSERT_TRUE(Settle());
        EXPECT_EQ(MatchPanel::myRankA, 5);
        EXPECT_EQ(MatchPanel::myRankB, 5);
        EXPECT_TRUE(panel->serverTimeKnown);
        EXPECT_EQ(panel->serverTime.get_Hour(), 19);
    }
}

}  // namespace match_panel_tests
