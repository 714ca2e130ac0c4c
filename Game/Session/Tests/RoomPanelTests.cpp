// The room screen's panels (information, times, result), its lifecycle (table start, show,
// open, hide, clear, refresh after a table, the room-code view) and its creation, start and
// destruction, on the session prefab built in code.
#include "Game/Session/Tests/Support/RoomFixture.h"

#include <cstring>

#include "Game/Common/AppMain.h"
#include "Game/Session/GameBase.h"
#include "Game/Session/VoiceManager.h"
#include "Game/Common/AmountFormat.h"
#include "Game/Session/Room/RoomOptionHelper.h"
#include "Game/Session/Room/RoomRules.h"
#include "Managed/Api/Audio/Audio.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Platform/ClassLibrary/Action.h"

namespace room_panel_tests
{

namespace
{
    using namespace room_test;
    using game::GameEntry;
    using game::ReqG5020;
    using game::SeatScore;
    using game::RoomInfoPanel;
    using game::RoomTimesPanel;
    using MorvaEngine::Vector2;
    using MorvaEngine::Vector3;
    namespace texts = game::session_texts;

    // The recorder looks calls up by this exact signature text. The later count of 1 shows that
    // the text matches a real call, so the earlier count of 0 truly means that nothing was
    // destroyed.
    constexpr const char* kDestroy = "MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)";

    // Compares the floats exactly, with no tolerance. That works because the expected positions,
    // such as 10.5, 40.25 or half of 300, have exact binary values; an expected 0.1 reached by
    // arithmetic could fail here.
    bool Same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

    // Packs the items into the managed object array that Show takes. Order matters: index 0 is the
    // play mode and index 1 the club record. An empty list gives an array of length 0, not a null
    // reference.
    Ref<Array<Ref<System::Object>>> Args(std::initializer_list<Ref<System::Object>> items)
    {
        Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New((int32_t)items.size());
        int32_t i = 0;
        for (const Ref<System::Object>& item : items)
            args->at(i++) = item;
        return args;
    }

    // Adds builders for the information and times panels to the shared room fixture. A test calls
    // them itself when it needs such a panel, so it can first arrange prefabs and rooms, or unset
    // a part afterwards.
    class RoomPanelTest : public RoomTest
    {
    protected:
        // Wires the tab list, the title and the group that Init shows or hides by play mode. It
        // opens nothing; the tests call ShowGameRoomPanel, Init or OnEnable once their rooms and
        // prefabs are in place.
        Ref<RoomInfoPanel> MakeInfoPanel()
        {
            Ref<RoomInfoPanel> info = AddScript<RoomInfoPanel>("Info");
            info->TabList = AddScript<game::ListView>("Tabs");
            info->TitleText = AddScript<MorvaEngine::UI::Text>("InfoTitle");
            info->RoomModeGroup = Object("RoomMode");
            return info;
        }
        // Writes into the TimeTexts array that the new component already owns, so the panel must
        // create it with at least two slots. Text 0 takes the current room's opening time and text
        // 1 the queried room's end time.
        Ref<RoomTimesPanel> MakeTimesPanel()
        {
            Ref<RoomTimesPanel> times = AddScript<RoomTimesPanel>("Times");
            for (int32_t i = 0; i < 2; ++i)
                times->TimeTexts->at(i) = AddScript<MorvaEngine::UI::Text>("Time");
            times->CurrentOnlyGroup = Object("CurrentOnly");
            times->SummaryList = AddScript<game::ListView>("Summary");
            times->ControlA = AddScript<SeatView>("A");
            times->ControlB = AddScript<SeatView>("B");
            times->ControlC = AddScript<SeatView>("C");
            times->HiddenObject = Object("Hidden");
            times->ControlE = AddScript<SeatView>("E");
            return times;
        }
        // Makes a club record for kGame with 16 rounds. The argument lands in QueryValue, which
        // decides what the panel does with the record: -1 leaves the current room null, while 4
        // makes the record's rules the current room's.
        static Ref<GameEntry> ClubEntry(int32_t firstValue)
        {
            Ref<GameEntry> record = New<GameEntry>();
            record->QueryValue = firstValue;
            record->GameId = kGame;
            record->Rules = New<game::RoomRule>();
            record->Rules->TotalRounds = 16;
            return record;
        }
        // Reads the object's own flag and not its parents', so a control counts as active even
        // under a hidden parent. The component must not be null.
        static bool Active(Ref<MorvaEngine::Component> c) { return c->get_gameObject()->get_activeSelf(); }
    };

    // [SECTION] Panels
    TEST_F(RoomPanelTest, TheGameRoomPanelIsRebuiltOnlyForAnotherGameTypeAndSizedToItsInstance)
    {
        // The helper returns the very object that the controller later holds as its panel, which
        // is why the checks below can compare references. The two sizes differ so that the host's
        // size tells which prefab was used.
        Ref<TestRoomPanel> twelve = AddRoomPanelPrefab(kGame, 300.0f, 120.0f);
        Ref<TestRoomPanel> quick = AddRoomPanelPrefab(1005, 50.0f, 40.0f);
        Ref<RoomInfoPanel> info = MakeInfoPanel();
        info->ShowGameRoomPanel();
        EXPECT_EQ(controller->GameRoomPanel.Get(), twelve.Get());
        EXPECT_EQ(controller->GameRoomPanelType, kGame);
        EXPECT_EQ(twelve->get_transform()->get_parent().Get(), controller->GameRoomPanelHost.Get());
        EXPECT_TRUE(controller->GameRoomPanelHost->get_sizeDelta().Equals(Vector2(300.0f, 120.0f)));
        // The panel sits half its width to the right and half its height down from the host's
        // origin: 300 / 2 = 150 and -120 / 2 = -60.
        EXPECT_TRUE(Same(twelve->get_transform()->get_localPosition(), Vector3(150.0f, -60.0f, 0.0f)));
        EXPECT_EQ(TestRoomPanel::shows, 1);
        EXPECT_EQ(info->TabList->items->get_Count(), 1);

        // The second call for the same type makes no new clone and destroys nothing, yet it does
        // show the kept panel again, so the show counter goes to 2.
        info->ShowGameRoomPanel();
        EXPECT_EQ(PrefabRegistry::Clones(), 1u) << "the same game type keeps its panel";
        EXPECT_EQ(TestRoomPanel::shows, 2);
        EXPECT_EQ(fake_engine::Recorder().Count(kDestroy), 0u);

        entry->GameId = 1005;
        info->ShowGameRoomPanel();
        EXPECT_EQ(PrefabRegistry::Clones(), 2u);
        EXPECT_EQ(fake_engine::Recorder().Count(kDestroy), 1u) << "the old panel's object goes";
        EXPECT_EQ(controller->GameRoomPanel.Get(), quick.Get());
        EXPECT_EQ(controller->GameRoomPanelType, 1005);
        EXPECT_TRUE(controller->GameRoomPanelHost->get_sizeDelta().Equals(Vector2(50.0f, 40.0f)));
        EXPECT_TRUE(Same(quick->get_transform()->get_localPosition(), Vector3(25.0f, -20.0f, 0.0f)));
        // The tab list is refilled for the new type and not appended to: 1 tab for kGame, then 3
        // for 1005 rather than 4.
        EXPECT_EQ(info->TabList->items->get_Count(), 3);

        // A variant's own entry without a prefab of its own shows its message game's panel.
        Ref<GameEntry> variant = New<GameEntry>();
        // Type 101 has no prefab, so the lookup goes through the entry's MessageGameId to 1005.
        // The entry has to be in gameEntries for that step, and the log line for 101 is written
        // even though the fallback succeeds.
        variant->GameId = 101;
        variant->MessageGameId = 1005;
        game::SessionState::get_Instance()->gameEntries->Add(variant);
        entry->GameId = 101;
        info->ShowGameRoomPanel();
        EXPECT_EQ(PrefabRegistry::Clones(), 3u);
        // The type kept is the requested 101, not the 1005 whose panel is on screen.
        EXPECT_EQ(controller->GameRoomPanelType, 101);
        EXPECT_TRUE(controller->GameRoomPanelHost->get_sizeDelta().Equals(Vector2(50.0f, 40.0f))) << "the message game's panel";
        EXPECT_TRUE(Logged(2, Utf8(texts::RoomPanelPrefix()) + "101"));

        // A game type without a prefab: logged, the panel unset, and the show raises.
        entry->GameId = 9;
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { info->ShowGameRoomPanel(); }));
        EXPECT_TRUE(Logged(2, Utf8(texts::RoomPanelPrefix()) + "9"));
        // After the failed show the controller holds no panel, while the type still reads 101 from
        // the call before: the panel is unset ahead of the failure and the type is not updated.
        EXPECT_EQ(controller->GameRoomPanel.Get(), nullptr);
        EXPECT_EQ(controller->GameRoomPanelType, 101);
    }

    // The record's QueryValue picks the branch, so the test runs the same call twice with -1 and
    // then 4 and looks at LoadedGameType and the current room after each.
    TEST_F(RoomPanelTest, InClubModeTheRecordsRulesBecomeTheCurrentRoom)
    {
        AddRoomPanelPrefab(kGame, 10.0f, 10.0f);
        Ref<RoomInfoPanel> info = MakeInfoPanel();
        controller->PlayMode = 1;
        controller->GameRecord = ClubEntry(-1);
        // 7 is neither of the expected results, so reading -1 afterwards proves that the call
        // wrote the field.
        controller->LoadedGameType = 7;
        info->ShowGameRoomPanel();
        EXPECT_EQ(controller->LoadedGameType, -1);
        EXPECT_EQ(RoomSession::get_Instance()->CurrentRoom.Get(), nullptr);

        controller->GameRecord = ClubEntry(4);
        info->ShowGameRoomPanel();
        EXPECT_EQ(controller->LoadedGameType, kGame);
        // Compares references: the current room holds the record's own rules object and not a
        // copy, so a change to one is seen through the other.
        EXPECT_EQ(RoomSession::get_Instance()->CurrentRoom->Rules.Get(), controller->GameRecord->Rules.Get());
    }

    TEST_F(RoomPanelTest, TheInfoPanelCombinesTheBindersAndTitlesByPlayMode)
    {
        AddRoomPanelPrefab(kGame, 10.0f, 10.0f);
        Ref<RoomInfoPanel> info = MakeInfoPanel();
        info->Init(nullptr);
        // Two handlers are combined into one delegate, so both run for a tab. An assignment in
        // place of a combination would leave a length of 1.
        EXPECT_EQ(info->TabList->itemBinder->GetInvocationList()->get_Length(), 2);
        EXPECT_EQ(Utf8(info->TitleText->get_text()), Utf8(texts::InfoTitleRoom()));
        EXPECT_TRUE(info->RoomModeGroup->get_activeSelf());
        EXPECT_EQ(info->TabList->items->get_Count(), 1);

        // Switches to club mode on the same panel. The room group was active after the first Init,
        // so finding it inactive now shows that Init sets it both ways and does not rely on a
        // fresh panel.
        controller->PlayMode = 1;
        controller->GameRecord = ClubEntry(-1);
        info->Init(nullptr);
        EXPECT_EQ(Utf8(info->TitleText->get_text()), Utf8(texts::InfoTitleClub()));
        EXPECT_FALSE(info->RoomModeGroup->get_activeSelf());
    }

    // The chosen entry is the one whose mark is not interactable. The test covers an empty list, a
    // match by text, and the fallback when no entry holds the room's ratio.
    TEST_F(RoomPanelTest, TheMultiplierEntryOfTheRoomIsMarkedChosen)
    {
        Ref<game::ListView> list = AddScript<game::ListView>("Ratios");
        // The list gets its content object only after this call, so with no entries the method has
        // to return true before it needs one.
        EXPECT_TRUE(RoomInfoPanel::SelectMultiplierEntry(list)) << "no entries";
        list->content = Object("Content");
        std::vector<Ref<MorvaEngine::UI::Selectable>> marks;
        for (const char* ratio : { "1", "1.5", "2" })
        {
            // Each entry is an object under the list's content that carries the ratio text, with
            // its mark on a child object. The marks are kept in entry order, so marks[1] belongs
            // to "1.5".
            Ref<game::ParamNode> view = AddScriptTo<game::ParamNode>(Engine().CreateGameObject("Entry", list->content));
            view->value = Str(ratio);
            marks.push_back(AddScriptTo<MorvaEngine::UI::Selectable>(Engine().CreateGameObject("Mark", view->get_gameObject())));
            // Keeps the item count in step with the entry objects; with no items the list would
            // count as empty and nothing would be marked.
            list->items->Add(New<game::ListEntry>());
        }
        // Settings index 1 holds the room's multiplier as text. The array needs two slots for that
        // index to exist.
        Ref<RoomInfo> room = UseRoom(FourRoom());
        room->Rules->Settings = Array<Ref<System::String>>::New(2);
        room->Rules->Settings->at(1) = Str("1.5");  // equal, not the same text
        EXPECT_TRUE(RoomInfoPanel::SelectMultiplierEntry(list));
        EXPECT_TRUE(marks[0]->get_interactable());
        EXPECT_FALSE(marks[1]->get_interactable());
        // A ratio no entry holds, and no room: the first active entry.
        room->Rules->Settings->at(1) = Str("9");
        // Switches off the parent, which is the entry itself and not just its mark. With "9"
        // matching nothing and entry 0 inactive, the first active entry is "1.5", so marks[1] is
        // the chosen one.
        marks[0]->get_transform()->get_parent()->get_gameObject()->SetActive(false);
        EXPECT_TRUE(RoomInfoPanel::SelectMultiplierEntry(list));
        EXPECT_FALSE(marks[1]->get_interactable());
        EXPECT_TRUE(marks[2]->get_interactable());
    }

    TEST_F(RoomPanelTest, TheTimesPanelSummarisesTheShownRoomAndSetsThePageCode)
    {
        entry->GameId = 15;  // a game type with a rules description
        Ref<RoomInfo> room = UseRoom(FourRoom());
        room->Rules->Settings = Array<Ref<System::String>>::New(2);
        room->Rules->OptionText = game::RoomOptionHelper::NewOptionText();
        room->RoomTimeB = System::DateTime(2024, 3, 7, 9, 5, 0);
        Ref<RoomTimesPanel> times = MakeTimesPanel();
        times->Init(nullptr);
        EXPECT_EQ(SessionController::PageCode, SessionController::kCurrentPageCode);
        EXPECT_TRUE(times->CurrentOnlyGroup->get_activeSelf());
        // Month, day, hour and minute are written without leading zeros: five past nine on 7 March
        // becomes "3/7 9:5". The result panel further down pads its numbers instead.
        EXPECT_EQ(Utf8(times->TimeTexts->at(0)->get_text()), Utf8(texts::CurrentOpenPrefix()) + "3/7 9:5");
        Ref<game::RoomRulesDescription> rules = RoomSession::CreateRules(room, -1);
        // The summary holds the lines of the room's rules description plus three more entries. The
        // description is built here by the same call, so the check holds however many lines the
        // rules give.
        EXPECT_EQ(times->SummaryList->items->get_Count(), rules->Lines->get_Count() + 3);
        EXPECT_NE(times->SummaryList->itemBinder.Get(), nullptr);

        Ref<ReqG5020> query = New<ReqG5020>();
        query->Room = MakeRoom("654321", { { 9, "X" } });
        query->Room->Rules->Settings = Array<Ref<System::String>>::New(2);
        query->Room->Rules->OptionText = game::RoomOptionHelper::NewOptionText();
        query->Room->EndTime = System::DateTime(2024, 3, 8, 22, 40, 0);
        // The queried room is set both in the query and in the session. The current room stays in
        // place too, so ShownRoomView = 1 is what makes the panel turn to the queried one.
        RoomSession::get_Instance()->QueriedRoom = query->Room;
        controller->ShownRoomView = 1;
        times->Init(nullptr);
        // The page code is static and was set to the current room's code by the first Init, so
        // this check also shows that each Init rewrites it.
        EXPECT_EQ(SessionController::PageCode, SessionController::kQueriedPageCode);
        EXPECT_FALSE(times->CurrentOnlyGroup->get_activeSelf());
        EXPECT_EQ(Utf8(times->TimeTexts->at(1)->get_text()), Utf8(texts::QueriedEndPrefix()) + "3/8 22:40");
    }

    TEST_F(RoomPanelTest, TheTimesPanelsControlsFollowTheRoomsState)
    {
        // Fixes local time at 15:00, since expiry depends on the clock. A start at 14:30 is half
        // an hour old and still valid; one at 11:30 is three and a half hours old and expired.
        TestClock clock;
        clock.SetLocal(System::DateTime(2024, 3, 1, 15, 0, 0));
        // The last four flags are the expected states of the controls. A needs an idle, unexpired
        // current room; B goes to the owner of an idle room and C to another user; E appears once
        // the room has begun or expired. A queried room shows none of them.
        struct Case
        {
            const char* what;
            int32_t owner, round, view;
            bool expired;
            bool a, b, c, e;
        } const cases[] = {
            { "the owner of an idle room", kMe, 0, 0, false, true, true, false, false },
            { "another user's idle room", 700, 0, 0, false, true, false, true, false },
            { "a begun room", kMe, 1, 0, false, false, false, false, true },
            { "a queried room", kMe, 0, 1, false, false, false, false, false },
            { "an expired room of the owner", kMe, 0, 0, true, false, true, false, true },
        };
        Ref<RoomTimesPanel> times = MakeTimesPanel();
        for (const Case& c : cases)
        {
            // A fresh room for each case keeps the owner, round and start time of one case from
            // leaking into the next.
            Ref<RoomInfo> room = UseRoom(FourRoom());
            room->OwnerId = c.owner;
            room->CurrentRound = c.round;
            room->StartTime = c.expired ? System::DateTime(2024, 3, 1, 11, 30, 0) : System::DateTime(2024, 3, 1, 14, 30, 0);
            controller->ShownRoomView = c.view;
            // Switched on before each refresh, so that finding it off afterwards is the work of
            // RefreshControls and not left from the case before.
            times->HiddenObject->SetActive(true);
            times->RefreshControls();
            EXPECT_EQ(Active(times->ControlA), c.a) << c.what;
            EXPECT_EQ(Active(times->ControlB), c.b) << c.what;
            EXPECT_EQ(Active(times->ControlC), c.c) << c.what;
            EXPECT_EQ(Active(times->ControlE), c.e) << c.what;
            EXPECT_FALSE(times->HiddenObject->get_activeSelf()) << c.what;
        }
        // An inactive panel changes nothing.
        times->get_gameObject()->SetActive(false);
        // The hidden object serves as a probe: an active panel would switch it off, so its staying
        // on shows that the refresh returned early.
        times->HiddenObject->SetActive(true);
        times->RefreshControls();
        EXPECT_TRUE(times->HiddenObject->get_activeSelf());
    }

    TEST_F(RoomPanelTest, ARowMadeWithoutStylesStillFillsWithTwoDistinctOnes)
    {
        Ref<game::ResultRow> row = MakeResultRow(Object("Rows"));
        // Replaces the styles set up by the helper with those of a newly constructed row, so Fill
        // has to come up with its two styles by itself.
        row->FinalStyles = New<game::ResultRow>()->FinalStyles;  // what a prefab's row holds
        Ref<SeatScore> score = New<SeatScore>();
        score->UserId = 700;
        score->Total = 2;
        row->Fill(score, 1.0f);
        // Keeps the style of the positive total before the second Fill replaces it on the label.
        // The two are then compared as objects, since two separate null styles would otherwise
        // pass as a pair.
        Ref<System::Object> win = row->FinalLabel->Style;
        score->Total = -1;
        row->Fill(score, 1.0f);
        ASSERT_NE(win.Get(), nullptr);
        ASSERT_NE(row->FinalLabel->Style.Get(), nullptr);
        EXPECT_NE(win.Get(), row->FinalLabel->Style.Get());
        EXPECT_EQ(Utf8(row->FinalLabel->get_Tag()), "-1");
    }

    TEST_F(RoomPanelTest, ShownAsAPageTheInfoPanelOpensOnlyWithItsTabListAndTheScreen)
    {
        Ref<TestRoomPanel> twelve = AddRoomPanelPrefab(kGame, 300.0f, 120.0f);
        Ref<RoomInfoPanel> info = MakeInfoPanel();
        Ref<game::ListView> tabs = info->TabList;
        // Takes away one precondition of OnEnable at a time: first the tab list, then the static
        // screen instance. In both cases it has to return quietly and leave the game panel unset.
        info->TabList = nullptr;
        info->OnEnable();
        EXPECT_EQ(controller->GameRoomPanel.Get(), nullptr) << "no tab list: nothing opens";
        info->TabList = tabs;
        Ref<SessionController> screen = SessionController::Instance;
        SessionController::Instance = nullptr;
        info->OnEnable();
        EXPECT_EQ(controller->GameRoomPanel.Get(), nullptr) << "no room screen: nothing opens";
        // The screen has to be put back before the last call, which is the one expected to open
        // the panel and fill the title and tabs.
        SessionController::Instance = screen;
        info->OnEnable();
        EXPECT_EQ(controller->GameRoomPanel.Get(), twelve.Get());
        EXPECT_EQ(Utf8(info->TitleText->get_text()), Utf8(texts::InfoTitleRoom()));
        EXPECT_EQ(info->TabList->items->get_Count(), 1);
    }

    // The final label shows total times multiplier, as in 3 x 1.5 = "+4.5" or -2 x 1.25 = "-2.5".
    // Whole results carry no decimals, so 1 x 2 reads "+2".
    TEST_F(RoomPanelTest, ResultRowsStyleAndSignTheirTotals)
    {
        // Style and plus sign follow the raw total and not the product. In the last row the
        // multiplier -3 counts as 0, so the product is 0, but the total 4 is positive: the row
        // still has the "win" style and reads "+0". A total of 0 takes the "other" style and no
        // sign.
        struct Case
        {
            int32_t total;
            float multiplier;
            const char* style;
            const char* final;
            const char* score;
        } const cases[] = {
            { 0, 1.0f, "other", "0", "0 x 1" },
            { 3, 1.5f, "win", "+4.5", "3 x 1.5" },
            { 1, 2.0f, "win", "+2", "1 x 2" },
            { -2, 1.25f, "other", "-2.5", "-2 x 1.25" },
            { 4, -3.0f, "win", "+0", "4 x 0" },  // a negative multiplier counts as 0
        };
        Ref<game::ResultRow> row = MakeResultRow(Object("Rows"));
        for (const Case& c : cases)
        {
            Ref<SeatScore> score = New<SeatScore>();
            score->UserId = 700;
            score->Name = Str("Ann");
            score->Total = c.total;
            row->Fill(score, c.multiplier);
            // The cast works because this fixture's rows use plain strings as styles; the label
            // itself holds its style as a general object.
            EXPECT_EQ(Utf8(Cast<System::String>(row->FinalLabel->Style)), c.style) << c.total;
            EXPECT_EQ(Utf8(row->FinalLabel->tag), c.final) << c.total;
            EXPECT_EQ(Utf8(row->ScoreText->get_text()), c.score) << c.total;
            EXPECT_EQ(Utf8(row->IdText->get_text()), Utf8(texts::ResultIdPrefix()) + "700");
            EXPECT_EQ(Utf8(row->NameText->get_text()), "Ann");
        }
    }

    TEST_F(RoomPanelTest, TheResultShowsTheLayoutOfTheMemberCountAndNoneBelowTwo)
    {
        Ref<game::ResultPanel> result = controller->EndResultPanel;
        // Three seats are listed, but two have user id 0 and do not count as members. That leaves
        // one member, below the two a layout needs, so every layout stays hidden although the
        // panel itself shows.
        Ref<RoomInfo> room = MakeRoom("654321", { { 9, "X" }, { 0, "" }, { 0, "" } });
        room->Rules->Settings = Array<Ref<System::String>>::New(2);
        room->EndTime = System::DateTime(2024, 3, 8, 22, 40, 0);
        RoomSession::get_Instance()->QueriedRoom = room;
        result->Show(controller->CurrentScores);
        EXPECT_TRUE(result->get_gameObject()->get_activeSelf());
        EXPECT_EQ(Utf8(result->GameNameText->get_text()), "Twelve");
        // This format is padded and carries the year, unlike the times panel's short form.
        EXPECT_EQ(Utf8(result->EndTimeText->get_text()), "2024-03-08 22:40");
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_FALSE(result->Layouts->at(i)->get_gameObject()->get_activeSelf()) << i;

        // Three members with one round of 1, 2 and -3. Three members select layout 1, because the
        // layouts start at two members, and the third row's total is the -3 of that single round.
        room = MakeRoom("654321", { { 9, "X" }, { 8, "Y" }, { 7, "Z" } }, {}, { { 1, 2, -3 } });
        room->Rules->Settings = Array<Ref<System::String>>::New(2);
        room->Rules->Settings->at(1) = Str("x");  // no number: 1
        RoomSession::get_Instance()->QueriedRoom = room;
        RoomSession::get_Instance()->LastQuery = New<ReqG5020>();
        RoomSession::get_Instance()->LastQuery->Room = room;
        controller->ShownRoomView = 1;
        // Builds the queried scores from the last query's room, so the query and the view have to
        // be set first and Show has to come after. Calling Show earlier would pass scores that do
        // not yet hold this room.
        controller->BuildQueriedBoard();
        result->Show(controller->QueriedScores);
        EXPECT_TRUE(result->Layouts->at(1)->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(result->Layouts->at(0)->get_gameObject()->get_activeSelf());
        EXPECT_EQ(Utf8(result->Layouts->at(1)->Rows->at(2)->ScoreText->get_text()), "-3 x 1");
        EXPECT_EQ(result->Layouts->at(1)->RoundList->items->get_Count(), 1);
        EXPECT_NE(result->Layouts->at(1)->RoundList->itemBinder.Get(), nullptr);
    }

    // [SECTION] Lifecycle
    TEST_F(RoomPanelTest, ShowingChoosesThePageByModeAndRoom)
    {
        // With no arguments the mode falls back to 0, and with no room the first page is chosen.
        // The fifth seat view, index 4, ends up disabled.
        controller->Show(Args({}));
        EXPECT_EQ(controller->PlayMode, 0);
        EXPECT_EQ(controller->CurrentPage, 0);
        EXPECT_TRUE(controller->Root->get_activeSelf());
        EXPECT_FALSE(controller->SeatViews->at(4)->get_enabled());

        UseRoom(FourRoom());
        // The requested view works once: Show uses it and sets it back to 0, so a later Show is
        // not steered by an old request. Being in a room leads to page 2.
        controller->RequestedRoomView = 1;
        controller->Show(Args({}));
        EXPECT_EQ(controller->CurrentPage, 2);
        EXPECT_EQ(controller->RequestedRoomView, 0);
        EXPECT_EQ(controller->PendingValue, 0);

        Ref<GameEntry> record = ClubEntry(3);
        // The mode travels as a boxed integer, followed by the club record. Mode 1 leads to page 1
        // and keeps the record's reference.
        controller->Show(Args({ Box(1), record }));
        EXPECT_EQ(controller->CurrentPage, 1);
        EXPECT_EQ(controller->GameRecord.Get(), record.Get());
        // A second argument of another type is no error: the record becomes null, so the one from
        // the previous call does not linger.
        controller->Show(Args({ Box(1), Str("no record") }));
        EXPECT_EQ(controller->GameRecord.Get(), nullptr);

        // Another mode switches nothing; a text mode raises after the log line.
        controller->SwitchPage(3, Args({}));
        // Mode 5 has no page of its own. The page reads -1 afterwards and not the 3 set just
        // before, so Show drops the old page even when it picks no new one.
        controller->Show(Args({ Box(5) }));
        EXPECT_EQ(controller->CurrentPage, -1);
        // Clears the lines of the earlier Show calls, so the count of 1 belongs to the failing
        // call alone.
        LevelLines().clear();
        EXPECT_TRUE(Raises<System::InvalidCastException>([&] { controller->Show(Args({ Str("1") })); }));
        EXPECT_EQ(LevelLines().size(), 1u);
        // The failed cast comes before the mode is stored, so the 5 of the previous call is still
        // there.
        EXPECT_EQ(controller->PlayMode, 5);

        // The room number takes digits only.
        Ref<MorvaEngine::UI::InputField::ValidateInputHandler> validate = controller->NumberInput->get_onValidateInput();
        EXPECT_EQ(validate->Invoke(Str(""), 0, u'7'), u'7');
        // A null character is how the handler refuses input; an accepted character is returned
        // unchanged.
        EXPECT_EQ(validate->Invoke(Str("12"), 2, u'a'), u'\0');
    }

    TEST_F(RoomPanelTest, PreparingForATableWithoutATableValueHidesTheWidgetsAndCloses)
    {
        // A static local can be used by the lambda without a capture. It keeps its value for the
        // life of the process, so it is set back to 0 in case the test runs more than once.
        static int s_closed;
        s_closed = 0;
        controller->add_Closed(SessionController::Callback::Create([] { ++s_closed; }));
        controller->Root->SetActive(true);
        // The widget, the root and the input lock are switched on first, so that the checks below
        // see PrepareForTable turn them off and not just their starting state.
        controller->RoomWidget->SetActive(true);
        controller->InputLocked = true;
        UseRoom(FourRoom());
        controller->PrepareForTable();
        EXPECT_FALSE(controller->InputLocked);
        EXPECT_FALSE(controller->IsSeated);
        EXPECT_FALSE(controller->RoomWidget->get_activeSelf());
        EXPECT_FALSE(controller->RoomStatusItem->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(controller->StartControl->get_activeSelf());
        EXPECT_FALSE(controller->Root->get_activeSelf());
        EXPECT_EQ(s_closed, 1);
    }

    TEST_F(RoomPanelTest, PreparingForATablePlacesTheWidgetsFromTable204AndOffersTheStart)
    {
        FolderHost host;
        // The first number of a row is the game, the next two the room widget's position and the
        // last two the status item's. The row for game 7 is there to prove that the lookup goes by
        // game and does not take the first row.
        UseLayoutTable(host, { { 7, 1.0f, 2.0f, 3.0f, 4.0f }, { kGame, 10.5f, -20.0f, 30.0f, 40.25f } });
        // A set table value sends PrepareForTable down the seating path; in the test above, where
        // it is not set, the same call hides the widgets and closes the screen.
        game::RequestApi::get_Instance()->myPlayer->TableValue = 3;
        // The start control needs state 5 and no finished round. The automatic start needs mode
        // flag 1, no finished round and a resume mode other than 2, but not state 5: a room
        // waiting for members counts down without offering the control.
        struct Case
        {
            const char* what;
            int32_t state, finished, modeFlag;
            uint8_t resumeMode;
            bool start, autoStart;
        } const cases[] = {
            { "a room to start", 5, 0, 0, 0, true, false },
            { "a room that starts itself", 5, 0, 1, 0, true, true },
            { "a begun room", 5, 1, 1, 0, false, false },
            { "a room waiting for members", 0, 0, 1, 0, false, true },
            { "a resumed table", 5, 0, 1, 2, true, false },
        };
        for (const Case& c : cases)
        {
            CallLog::Clear();
            Ref<RoomInfo> room = UseRoom(FourRoom());
            room->State = c.state;
            room->FinishedRounds = c.finished;
            room->OwnerId = 703;
            room->Rules->ModeFlag = c.modeFlag;
            game::ResumeState::get_Instance()->Mode = c.resumeMode;
            // Resets the owner to -1, so the helper reads 703 afterwards only when this case
            // offered the start. Without the reset, the 703 of an earlier case would hide a wrong
            // write.
            controller->StartHelper->set_OwnerId(-1);
            controller->PrepareForTable();
            EXPECT_TRUE(controller->IsSeated) << c.what;
            EXPECT_TRUE(controller->RoomWidget->get_activeSelf()) << c.what;
            EXPECT_TRUE(Same(controller->RoomWidget->get_transform()->get_localPosition(), Vector3(10.5f, -20.0f, 0.0f))) << c.what;
            EXPECT_TRUE(Same(controller->RoomStatusItem->get_transform()->get_localPosition(), Vector3(30.0f, 40.25f, 0.0f))) << c.what;
            EXPECT_TRUE(controller->RoomStatusItem->get_gameObject()->get_activeSelf()) << c.what;
            EXPECT_EQ(controller->RoomStatusItem->Mode, 1) << c.what;
            EXPECT_EQ(controller->StartControl->get_activeSelf(), c.start) << c.what;
            EXPECT_EQ(controller->StartHelper->get_OwnerId(), c.start ? 703 : -1) << c.what;
            EXPECT_EQ(controller->AutoStartControl->Running, c.autoStart) << c.what;
            // Stops the countdown, so that Running in the next case reflects that case's own
            // PrepareForTable.
            controller->AutoStartControl->Stop();
            EXPECT_EQ(controller->CurrentPage, 3) << c.what;
            EXPECT_FALSE(controller->PageThreeHidden->get_activeSelf()) << c.what;
        }
        // Replaying a table places nothing.
        game::ResumeState::get_Instance()->Mode = 1;
        // Resume mode 1 stands for the replay here. The widget is still on from the last case, so
        // this also shows that the call switches it off and does not merely skip placing it.
        controller->PrepareForTable();
        EXPECT_FALSE(controller->RoomWidget->get_activeSelf());
        // The resume state is a shared instance and outlives this test, so a mode left at 1 would
        // change how later tests prepare their tables.
        game::ResumeState::get_Instance()->Mode = 0;
    }

    TEST_F(RoomPanelTest, OpeningARecordStampsItsEndAndShowsItAsAQueriedRoomOnTop)
    {
        TestClock clock;
        // The fixed clock gives the end time to expect: opening the record stamps 15:20 on it.
        clock.SetLocal(System::DateTime(2024, 3, 1, 15, 20, 0));
        Ref<RoomInfo> current = UseRoom(FourRoom());
        current->State = 5;
        Ref<RoomInfo> record = MakeRoom("777777", { { kMe, "Me" } });
        // A game id different from the current room's shows that the query takes its id from the
        // opened record.
        record->Rules->GameId = 33;
        controller->RoomWidget->SetActive(true);
        controller->OpenRoom(record);
        Ref<RoomSession> session = RoomSession::get_Instance();
        // Asserted and not just expected, because the lines below read through this reference.
        ASSERT_NE(session->LastQuery.Get(), nullptr);
        EXPECT_EQ(session->LastQuery->Kind, 1);
        EXPECT_EQ(session->LastQuery->GameId, 33);
        EXPECT_EQ(session->LastQuery->Room.Get(), record.Get());
        EXPECT_EQ(session->QueriedRoom.Get(), record.Get());
        EXPECT_EQ(record->EndTime.get_Hour(), 15);
        EXPECT_EQ(record->EndTime.get_Minute(), 20);
        // The user's id is among the record's seats, so the stamped end time is what makes the
        // answer false.
        EXPECT_FALSE(SessionController::IsUserInRoom(record)) << "an ended room";
        EXPECT_EQ(controller->RequestedRoomView, 1);
        EXPECT_TRUE(controller->OpenedFromRecord);
        EXPECT_TRUE(controller->StartControl->get_activeSelf());
        EXPECT_FALSE(controller->RoomWidget->get_activeSelf());
        // Becoming the last sibling draws the screen over the other children of its parent. The
        // count of 1 also shows that it happens once per opening.
        EXPECT_EQ(fake_engine::Recorder().Count("MorvaEngine.Transform::SetAsLastSibling()"), 1u);
        // A query record already there is kept.
        Ref<ReqG5020> query = session->LastQuery;
        // Opening a second room leaves the same query object in place; a new one is made only when
        // none exists.
        controller->OpenRoom(MakeRoom("888888", {}));
        EXPECT_EQ(session->LastQuery.Get(), query.Get());
    }

    TEST_F(RoomPanelTest, HidingAndClearing)
    {
        static int s_closed;
        s_closed = 0;
        controller->add_Closed(SessionController::Callback::Create([] { ++s_closed; }));
        controller->Root->SetActive(true);
        controller->Hide();
        EXPECT_FALSE(controller->Root->get_activeSelf());
        EXPECT_FALSE(controller->EndResultPanel->get_gameObject()->get_activeSelf());
        EXPECT_EQ(s_closed, 1);

        controller->HideStartControls();
        EXPECT_FALSE(controller->StartControl->get_activeSelf());
        EXPECT_FALSE(controller->StartHelper->get_gameObject()->get_activeSelf());

        // Sets both the current and the queried room, because ClearRoom has to drop the two
        // together.
        UseRoom(FourRoom());
        RoomSession::get_Instance()->QueriedRoom = FourRoom();
        controller->RoomWidget->SetActive(true);
        controller->ClearRoom();
        EXPECT_EQ(RoomSession::get_Instance()->CurrentRoom.Get(), nullptr);
        EXPECT_EQ(RoomSession::get_Instance()->QueriedRoom.Get(), nullptr);
        // ClearRoom leaves the widget alone, and ClearRoomAndWidgets below hides it and the status
        // item as well. Both raise Closed, so the counter climbs from 1 to 2 to 3.
        EXPECT_TRUE(controller->RoomWidget->get_activeSelf());
        EXPECT_EQ(s_closed, 2);
        controller->RoomStatusItem->get_gameObject()->SetActive(true);
        controller->ClearRoomAndWidgets();
        EXPECT_FALSE(controller->RoomWidget->get_activeSelf());
        EXPECT_FALSE(controller->RoomStatusItem->get_gameObject()->get_activeSelf());
        EXPECT_EQ(s_closed, 3);
    }

    TEST_F(RoomPanelTest, AfterATableTheSavedRoomLoadsUnlessTheRoomIsOfTheGame)
    {
        FolderHost host;
        // The 12 rounds mark this room. Loading brings back a new object, so the test recognises
        // it by its round count and not by reference.
        Ref<RoomInfo> saved = UseRoom(MakeRoom("246802", { { kMe, "Me" } }));
        saved->Rules->TotalRounds = 12;
        saved->Rules->Settings = Array<Ref<System::String>>::New(2);
        controller->SaveRoom();
        // Dropping the current room after the save forces RefreshAfterTable to load; with the
        // saved room still current there would be nothing to see.
        RoomSession::get_Instance()->CurrentRoom = nullptr;
        controller->RoomWidget->SetActive(true);
        controller->RoomStatusItem->get_gameObject()->SetActive(true);
        controller->RefreshAfterTable();
        EXPECT_FALSE(controller->RoomWidget->get_activeSelf());
        EXPECT_FALSE(controller->RoomStatusItem->get_gameObject()->get_activeSelf());
        ASSERT_NE(RoomSession::get_Instance()->CurrentRoom.Get(), nullptr);
        EXPECT_EQ(RoomSession::get_Instance()->CurrentRoom->Rules->TotalRounds, 12);

        // The room of the game stays; one of another game is replaced by the saved one.
        Ref<RoomInfo> same = UseRoom(MakeRoom("111111", { { kMe, "Me" } }));
        // The current room belongs to the entry's game, so the very same object has to stay and
        // the saved room is not loaded over it.
        controller->RefreshAfterTable();
        EXPECT_EQ(RoomSession::get_Instance()->CurrentRoom.Get(), same.Get());
        // Changing only the game id makes the same room count as another game's, which is enough
        // for the saved room with its 12 rounds to take its place.
        same->Rules->GameId = 99;
        controller->RefreshAfterTable();
        EXPECT_NE(RoomSession::get_Instance()->CurrentRoom.Get(), same.Get());
        EXPECT_EQ(RoomSession::get_Instance()->CurrentRoom->Rules->TotalRounds, 12);
        // Without rules: a line, then the null reference.
        UseRoom(MakeRoom("111111", {}))->Rules = nullptr;
        // The log line is written before the rules are read, so it is there even though the call
        // ends in the raise.
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { controller->RefreshAfterTable(); }));
        EXPECT_TRUE(Logged(0, "no rules"));
    }

    TEST_F(RoomPanelTest, TheRoomCodeViewShowsTheCountTheCodeOrNothing)
    {
        // Reads both flags as one pair, so a label shown without its hint, or the reverse, fails
        // the same check.
        auto shown = [&] { return std::make_pair(Active(controller->CodeLabel), Active(controller->CodeHint)); };
        controller->SetRoomCodeView(3, true, Str(""));
        EXPECT_EQ(shown(), std::make_pair(true, true));
        EXPECT_EQ(Utf8(controller->CodeLabel->get_text()), Utf8(texts::CodeCountPrefix()) + "3" + Utf8(texts::CodeCountSuffix()));
        EXPECT_EQ(Utf8(controller->CodeHint->get_text()), Utf8(texts::CodeHintRoom()));
        controller->SetRoomCodeView(0, false, Str(""));
        EXPECT_EQ(shown(), std::make_pair(false, false));
        // Given a code, the view shows it after the code prefix and changes the hint as well, even
        // with a count of 0.
        controller->SetRoomCodeView(0, true, Str("AB12"));
        EXPECT_EQ(shown(), std::make_pair(true, true));
        EXPECT_EQ(Utf8(controller->CodeLabel->get_text()), Utf8(texts::CodePrefix()) + "AB12");
        EXPECT_EQ(Utf8(controller->CodeHint->get_text()), Utf8(texts::CodeHintCode()));
        // The no-code text hides both parts, although the count is 2 and the flag is true.
        controller->SetRoomCodeView(2, true, texts::NoCode());
        EXPECT_EQ(shown(), std::make_pair(false, false));
        // Puts the user in a room. The code "AB12" was shown a moment ago, and now being in a room
        // outweighs it.
        UseRoom(FourRoom());
        controller->SetRoomCodeView(2, true, Str("AB12"));
        EXPECT_EQ(shown(), std::make_pair(false, false)) << "the user is in the room";
    }

    TEST_F(RoomPanelTest, ChildrenBindOnlyWhileThePanelOrTheResultShows)
    {
        // An active object with one part (the pages lie under the hidden root).
        Ref<MorvaEngine::GameObject> page = Engine().CreateGameObject("Loose");
        AddScriptTo<game::UiItem>(Engine().CreateGameObject("Part", page));
        // The root is hidden throughout, so the result panel's state alone decides: with it off,
        // registering returns false and binds nothing; with it on, the same page binds.
        controller->EndResultPanel->get_gameObject()->SetActive(false);
        EXPECT_FALSE(controller->RegisterComponentsUnder(page));
        controller->EndResultPanel->get_gameObject()->SetActive(true);
        EXPECT_TRUE(controller->RegisterComponentsUnder(page));
    }

    // Each step blocks the show for one reason: no room, then seated, then no game entry. The last
    // call has all three conditions met, so a failure points at the condition that was not
    // checked.
    TEST_F(RoomPanelTest, ThePanelShowsItselfOnlyForAUserInARoomAndNotSeated)
    {
        controller->ShowWhenInRoom();
        EXPECT_FALSE(controller->Root->get_activeSelf()) << "no room";
        UseRoom(FourRoom());
        controller->IsSeated = true;
        controller->ShowWhenInRoom();
        EXPECT_FALSE(controller->Root->get_activeSelf()) << "seated";
        controller->IsSeated = false;
        game::RequestApi::get_Instance()->currentEntry = nullptr;
        controller->ShowWhenInRoom();
        EXPECT_FALSE(controller->Root->get_activeSelf()) << "no game entry";
        // Puts the fixture's entry back; without it the final call would be stopped for the same
        // reason as the one before.
        game::RequestApi::get_Instance()->currentEntry = entry;
        controller->ShowWhenInRoom();
        EXPECT_TRUE(controller->Root->get_activeSelf());
        EXPECT_EQ(controller->CurrentPage, 2);
        EXPECT_TRUE(Logged(0, "seated: False"));
    }

    // [SECTION] Creation, start and destruction
    TEST_F(RoomPanelTest, CreationMakesOneControllerAndWiresTheBridge)
    {
        // Creation hangs the controller under the game's UI root, so the root has to exist first.
        // The instance is then cleared, because EnsureCreated does nothing while one is set.
        UseRoot();
        SessionController::Instance = nullptr;
        Ref<game::PlatformBridge> bridge = game::PlatformBridge::get_Instance();
        bridge->RoomStateCallback = nullptr;
        // The bridge and the seated event are shared beyond this test. Emptying them first makes a
        // list length of 1 mean exactly this controller's handler.
        bridge->FirstEvent.Clear();
        bridge->TableBound.Clear();
        game::GameBase::SeatedStateChanged.Clear();
        SessionController::EnsureCreated();
        EXPECT_EQ(SessionController::Instance.Get(), controller.Get());
        EXPECT_EQ(controller->get_transform()->get_parent().Get(), game::GameRoot::get_Instance()->uiRoot->get_transform().Get());
        // The second call finds the instance and stops: there is still one clone, and the handlers
        // are not added twice, which would make each event run them twice.
        SessionController::EnsureCreated();
        EXPECT_EQ(PrefabRegistry::Clones(), 1u);
        EXPECT_NE(bridge->RoomStateCallback.Get(), nullptr);
        EXPECT_EQ(bridge->FirstEvent.Get()->GetInvocationList()->get_Length(), 1);
        EXPECT_EQ(bridge->TableBound.Get()->GetInvocationList()->get_Length(), 1);
        EXPECT_EQ(game::GameBase::SeatedStateChanged.Get()->GetInvocationList()->get_Length(), 1);
        // Calls the teardown directly. With its last handler removed an event reads as null, so
        // null here means that the controller's subscription is gone.
        controller->OnDestroy();
        EXPECT_EQ(bridge->FirstEvent.Get(), nullptr);
        EXPECT_EQ(game::GameBase::SeatedStateChanged.Get(), nullptr);
    }

    TEST_F(RoomPanelTest, AMissingPrefabOrRootCreatesNothing)
    {
        UseRoot();
        SessionController::Instance = nullptr;
        // Without the prefab the call logs its name at level 2 and returns without raising,
        // leaving no instance and no clone.
        prefabs->Remove(Utf8(texts::SessionPrefab()));
        SessionController::EnsureCreated();
        EXPECT_EQ(SessionController::Instance.Get(), nullptr);
        EXPECT_TRUE(Logged(2, Utf8(texts::SessionPrefab())));
        EXPECT_EQ(PrefabRegistry::Clones(), 0u);
        game::GameRoot::get_Instance()->uiRoot = nullptr;
        // The prefab is still removed at this point, so the raise shows that the root is read even
        // when there is nothing to clone.
        EXPECT_TRUE(Raises<System::NullReferenceException>([] { SessionController::EnsureCreated(); }));
    }

    TEST_F(RoomPanelTest, StartInstallsTheCallbacksAndRecordsTheSeatsHomes)
    {
        Ref<game::AppMain> app = AddScript<game::AppMain>("App");
        game::AppMain::SetInstance(app);
        // Asserted first, since the rest of the test depends on Start finding this object through
        // the shared instance.
        ASSERT_EQ(game::AppMain::get_Instance().Get(), app.Get());
        game::VoiceManager::get_Instance()->VoicePlayed.Clear();
        // Start has to use up a pending view request, just as Show does, so it is set to 1 to make
        // the reset visible.
        controller->RequestedRoomView = 1;
        controller->Start();
        EXPECT_EQ(controller->RequestedRoomView, 0);
        EXPECT_NE(controller->RoundList->itemBinder.Get(), nullptr);
        EXPECT_NE(controller->DigitPad->onComplete.Get(), nullptr);
        EXPECT_NE(RoomSession::get_Instance()->Callback.Get(), nullptr);
        // Start writes its launch handler to slot 11, so the array needs at least 12 entries.
        EXPECT_NE(app->ActionsA->at(11).Get(), nullptr);
        EXPECT_NE(game::VoiceManager::get_Instance()->VoicePlayed.Get(), nullptr);
        EXPECT_NE(controller->VoicePlayer.Get(), nullptr);
        EXPECT_NE(controller->AutoStartControl->Finished.Get(), nullptr);
        for (int32_t i = 0; i < 5; ++i)
        {
            EXPECT_NE(controller->SeatViews->at(i)->Released.Get(), nullptr) << i;
            // Start records where each seat stands at that moment. The fixture places the seats
            // 200 apart, so seat 3 has its home at x = 600.
            EXPECT_TRUE(Same(controller->SeatHomePositions->at(i), Vector3(200.0f * (float)i, 0.0f, 0.0f))) << i;
        }
        // Teardown has to undo what Start put into shared objects: slot 11 of the app's array, the
        // voice event and the session callback. Otherwise they would still point at a destroyed
        // controller.
        controller->OnDestroy();
        EXPECT_EQ(app->ActionsA->at(11).Get(), nullptr);
        EXPECT_EQ(game::VoiceManager::get_Instance()->VoicePlayed.Get(), nullptr);
        EXPECT_EQ(controller->DigitPad->onComplete.Get(), nullptr);
        EXPECT_EQ(RoomSession::get_Instance()->Callback.Get(), nullptr);
    }

    TEST_F(RoomPanelTest, StartRaisesAtASixthSeatAndForAShortCallbackArray)
    {
        Ref<game::AppMain> app = AddScript<game::AppMain>("App");
        game::AppMain::SetInstance(app);
        // The controller has home positions for five seats. The first five views are kept and a
        // sixth is added, so the loop reaches index 5 and fails on the position array.
        Ref<Array<Ref<game::SeatMarker>>> six = Array<Ref<game::SeatMarker>>::New(6);
        for (int32_t i = 0; i < 6; ++i)
            six->at(i) = i < 5 ? controller->SeatViews->at(i) : AddScript<game::SeatMarker>("Seat");
        controller->SeatViews = six;
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { controller->Start(); }));
        EXPECT_NE(six->at(5)->Released.Get(), nullptr) << "the sixth's callback is set before its position fails";
        // Undoes the wiring of the half-finished Start before the second part runs Start again.
        controller->OnDestroy();

        // Eleven entries end at index 10, so writing slot 11 raises.
        app->ActionsA = Array<Ref<game::LaunchHandler>>::New(11);
        // Emptied so that it can show the order of steps: if the seats were wired before the array
        // is written, this callback would be set again.
        controller->SeatViews->at(0)->Released = nullptr;
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { controller->Start(); }));
        EXPECT_EQ(controller->SeatViews->at(0)->Released.Get(), nullptr) << "nothing after the array";
    }

    TEST_F(RoomPanelTest, DestructionUnwiresTheRestWhenOneEventCannotTakeTheRemoval)
    {
        UseRoot();
        SessionController::Instance = nullptr;
        Ref<game::PlatformBridge> bridge = game::PlatformBridge::get_Instance();
        bridge->FirstEvent.Clear();
        bridge->TableBound.Clear();
        game::GameBase::SeatedStateChanged.Clear();
        // Has to run before the event is overwritten, because it adds the controller's handlers to
        // all three events and the teardown then tries to remove them.
        SessionController::EnsureCreated();
        // A handler of another delegate type in the first event: its removal raises.
        Ref<game::ItemBinder> foreign = game::ItemBinder::Create([](Ref<game::UiItem>) {});
        // The event must be exactly one pointer wide, so that the copy below replaces its whole
        // content and touches nothing beside it.
        static_assert(sizeof(bridge->FirstEvent) == sizeof(QuoraxObject*));
        QuoraxObject* raw = foreign.GetObject();
        // Copies the pointer in directly, because the event's typed interface would not take a
        // delegate of another type. This also replaces the handler that creation had put there.
        std::memcpy(static_cast<void*>(&bridge->FirstEvent), &raw, sizeof raw);
        // The failed removal must not escape from here. The foreign handler stays in the first
        // event, while the other two events and the callback are still emptied.
        controller->OnDestroy();
        EXPECT_EQ(bridge->FirstEvent.Get().GetObject(), foreign.GetObject());
        EXPECT_EQ(bridge->TableBound.Get(), nullptr);
        EXPECT_EQ(game::GameBase::SeatedStateChanged.Get(), nullptr);
        EXPECT_EQ(bridge->RoomStateCallback.Get(), nullptr);
        // Takes the foreign handler out of the shared bridge, so that later tests do not meet a
        // delegate of the wrong type in this event.
        bridge->FirstEvent.Clear();
    }

    TEST_F(RoomPanelTest, ObjectClicksReachTheItemOnTheObject)
    {
        UseSeatSprites();
        // Places the item under the first page, where the controller's refresh reaches it. The
        // image goes on the same object, because the refresh sets the sprite there.
        Ref<game::UiItem> item = ScriptUnder<game::UiItem>("seat_state", controller->Pages->get_Item(0));
        item->image = AddScriptTo<MorvaEngine::UI::Image>(item->get_gameObject());
        controller->Root->SetActive(true);
        EXPECT_TRUE(SessionController::ForwardObjectClick(item));
        // The click refreshed the panel: the item shows its seat's state (no score).
        ASSERT_NE(item->image->get_sprite().Get(), nullptr);
        // Checks the sprite on the image and then the name the item keeps for it; both have to
        // agree on -1, the state of a seat without a score.
        EXPECT_EQ(Utf8(item->image->get_sprite()->get_name()), SeatSpriteName(-1));
        EXPECT_EQ(Utf8(item->spriteName), SeatSpriteName(-1));
    }
}

}  // namespace room_panel_tests
