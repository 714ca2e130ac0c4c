// The 108-card rules' table entry and resets: the rule digits of a seated room, the user's
// flag text, the deal reset, the table's UI put away (raised cards kept), the seat sync of a
// type-0 record and the queued-message and waiting steps.
#include "Game/Tests/GameTestSupport.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Game/Common/CardItem.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Game/Games/TwoDeck/TwoDeckTableView.h"
#include "Game/Games/TwoDeck/TwoDeckTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SeatViewGroup.h"
#include "Platform/ClassLibrary/Convert.h"

namespace two_deck_resets_tests
{
    using namespace game_test;
    using game::CardItem;
    using game::twodeck::CardPile;
    using game::twodeck::TableRecord;
    using game::twodeck::TwoDeckRules;
    using game::twodeck::TwoDeckTableView;

    std::vector<std::string> s_ResetCalls;

    class ResetsTestView : public TwoDeckTableView
    {
        QUORAX_CLASS(ResetsTestView, "", "ResetsTestView", TwoDeckTableView)

    public:
        ResetsTestView() {}
        void SetNoTrumpMark(int32_t position, bool show) override
        {
            s_ResetCalls.push_back("no-trump " + std::to_string(position) + (show ? " on" : " off"));
        }
        void ResetTableView() override { s_ResetCalls.push_back("view reset"); }
        int32_t SeatCount() override { return 4; }
    };

    class ResetsTestRules : public TwoDeckRules
    {
        QUORAX_CLASS(ResetsTestRules, "", "ResetsTestRules", TwoDeckRules)

    public:
        void RefreshMySeat() override
        {
            s_ResetCalls.push_back("seat refresh");
            mySeatValue = refreshedSeat;
        }
        void AfterSeatSync() override { s_ResetCalls.push_back("after sync"); }
        void OnWaitingShown() override { s_ResetCalls.push_back("waiting"); }
        int32_t refreshedSeat = 0;
    };
}
QUORAX_REGISTER(two_deck_resets_tests::ResetsTestView, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(two_deck_resets_tests::ResetsTestRules, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace two_deck_resets_tests
{
    std::vector<std::pair<int32_t, std::string>> s_ResetLines;

    class TwoDeckResetsTest : public GameTest
    {
    protected:
        static constexpr int32_t kItems = 4;

        void SetUp() override
        {
            GameTest::SetUp();
            s_ResetCalls.clear();
            s_ResetLines.clear();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) { s_ResetLines.push_back({ level, Utf8(text) }); });
            game::SessionController::Instance = New<game::SessionController>();
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            api->myPlayer = New<game::PlayerInfo>();
            api->myPlayer->Place = 0;
            api->players->Add(api->myPlayer);
            rules = New<ResetsTestRules>();
            view = AddScript<ResetsTestView>("Table");
            rules->set_View(view);
            BindUi();
        }
        void TearDown() override
        {
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            api->myPlayer = nullptr;
            game::RoomSession::get_Instance()->CurrentRoom = nullptr;
            game::SessionController::Instance = nullptr;
            game::LevelLog::sink = nullptr;
            rules = nullptr;
            view = nullptr;
            GameTest::TearDown();
        }

        TwoDeckRules::ObjectRef Shown(const char* name)
        {
            TwoDeckRules::ObjectRef object = Engine().CreateGameObject(name);
            object->SetActive(true);
            return object;
        }
        TwoDeckRules::ComponentRef ShownPart(const char* name) { return Shown(name)->get_transform(); }
        TwoDeckRules::Objects ShownObjects(int32_t n)
        {
            TwoDeckRules::Objects objects = Array<TwoDeckRules::ObjectRef>::New(n);
            for (int32_t i = 0; i < n; ++i)
                objects->at(i) = Shown("part");
            return objects;
        }
        TwoDeckRules::Components ShownParts(int32_t n)
        {
            TwoDeckRules::Components parts = Array<TwoDeckRules::ComponentRef>::New(n);
            for (int32_t i = 0; i < n; ++i)
                parts->at(i) = ShownPart("part");
            return parts;
        }
        // Every UI field the reset touches, bound and shown; the waiting panel is hidden.
        void BindUi()
        {
            rules->showAllowed = true;
            rules->waitObjects = ShownObjects(2);
            rules->infoPanel = ShownPart("info");
            for (auto& slots : rules->trickSlots)
                slots = ShownParts(3);
            rules->phaseObjects = ShownObjects(3);
            rules->handCardItems = Array<Ref<CardItem>>::New(kItems);
            for (int32_t i = 0; i < kItems; ++i)
            {
                rules->handCardItems->at(i) = AddScript<CardItem>("card");
                rules->handCardItems->at(i)->get_gameObject()->SetActive(true);
            }
            rules->revealFrames = ShownObjects(2);
            rules->kittyPanel = ShownPart("kitty");
            rules->kittySlots = ShownParts(8);
            view->seatResultObjects = ShownObjects(4);
            rules->bidPanel = Shown("bid");
            rules->trumpPanel = Shown("trump");
            rules->buryButton = ShownPart("bury");
            rules->concedeButton = ShownPart("concede");
            rules->pointCardItems = ShownParts(2);
            rules->waitingPanel = Shown("waiting");
            rules->waitingPanel->SetActive(false);
            rules->playButtons = { ShownPart("play"), ShownPart("second") };
            rules->trumpSuitItem = ShownPart("suit");
            rules->declarerMarks = ShownParts(4);
            rules->trumpInfoObjects = ShownObjects(2);
            rules->trumpInfoObjects->at(1) = nullptr;  // an unbound entry is passed over
            rules->passMarkers = ShownParts(4);
            rules->bidValueMarkers = ShownObjects(4);
        }
        // Seated (or not) in a room whose rule text is text.
        void EnterRoom(bool seated, const char* text)
        {
            game::SessionController::Instance->set_IsSeated(seated);
            Ref<game::RoomInfo> room = New<game::RoomInfo>();
            room->Rules = New<game::RoomRule>();
            room->Rules->OptionText = Ref<System::String>(QuoraxStringNew(text));
            game::RoomSession::get_Instance()->CurrentRoom = room;
        }
        bool Active(const TwoDeckRules::ObjectRef& object) { return object->get_activeSelf(); }
        bool Active(const TwoDeckRules::ComponentRef& part) { return part->get_gameObject()->get_activeSelf(); }
        bool AnyActive(const TwoDeckRules::Objects& objects)
        {
            for (int32_t i = 0; i < objects->get_Length(); ++i)
                if (objects->at(i).Get() != nullptr && Active(objects->at(i)))
                    return true;
            return false;
        }
        bool AnyActive(const TwoDeckRules::Components& parts)
        {
            for (int32_t i = 0; i < parts->get_Length(); ++i)
                if (Active(parts->at(i)))
                    return true;
            return false;
        }
        bool Logged(int32_t level, const std::string& part) const
        {
            for (const auto& [l, text] : s_ResetLines)
                if (l == level && text.find(part) != std::string::npos)
                    return true;
            return false;
        }

        // Static storage is a root: the collector never scans a fixture's own members.
        static inline Ref<ResetsTestRules> rules;
        static inline Ref<ResetsTestView> view;
    };

    // [SECTION] Entering the table
    TEST_F(TwoDeckResetsTest, RuleDigitsAreReadFromASeatedRoomsWellFormedRuleText)
    {
        struct Case
        {
            bool seated;
            const char* text;
            std::vector<int> digits;  // expected, from digits 5, 5, 5, 5 before
            bool textTaken;
            bool warned;
        };
        const Case cases[] = {
            { true, "x1239", { 1, 2, 3, 9 }, true, false },
            { true, "01239tail", { 1, 2, 3, 9 }, true, false },
            { false, "x1239", { 5, 5, 5, 5 }, false, false },
            { true, "x123", { 5, 5, 5, 5 }, true, true },
            { true, "x12a9", { 5, 5, 5, 5 }, true, true },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.text + std::string(c.seated ? " seated" : " open"));
            s_ResetLines.clear();
            rules->ruleDigits = { 5, 5, 5, 5 };
            rules->roomRuleText = Ref<System::String>(QuoraxStringNew("before"));
            EnterRoom(c.seated, c.text);
            rules->ReadRuleDigits();
            const auto& d = rules->ruleDigits;
            EXPECT_EQ((std::vector<int>{ d.digit1, d.digit2, d.digit3, d.digit4 }), c.digits);
            EXPECT_EQ(Utf8(rules->roomRuleText), c.textTaken ? c.text : "before");
            EXPECT_EQ(Logged(1, game::twodeck::texts::kRuleTextIgnored), c.warned);
        }
    }

    TEST_F(TwoDeckResetsTest, TableEntryClearsTheUserAndRecordAndPicksTheFlagTextFromTheSecondText)
    {
        for (const char* second : { "", "plain", "x marked y" })
        {
            SCOPED_TRACE(second);
            rules->myPlayerId = 7;
            rules->mySeatCache = 2;
            rules->mySeatValue = 3;
            rules->record.recordType = TwoDeckRules::kPlay;
            rules->record.bid = 80;
            game::RequestApi::get_Instance()->myPlayer->Text2 = Ref<System::String>(QuoraxStringNew(second));
            EnterRoom(false, "x1239");
            rules->OnTableEnter();
            EXPECT_EQ(rules->myPlayerId, -1);
            EXPECT_EQ(rules->mySeatCache, -1);
            EXPECT_EQ(rules->mySeatValue, 0);
            EXPECT_EQ(rules->record.recordType, 0);
            EXPECT_EQ(rules->record.bid, 0);
            const bool marked = std::string(second).find("marked") != std::string::npos;
            EXPECT_EQ(Utf8(rules->labelMode), game::twodeck::texts::kFlagTexts[marked ? 1 : 0]);
        }
    }

    // [SECTION] The deal reset
    TEST_F(TwoDeckResetsTest, TheDealResetClearsThePerDealStateAndKeepsThePanelFlag)
    {
        for (int32_t i = 0; i < TwoDeckRules::kSeats; ++i)
        {
            rules->dealTotals->at(i) = 40;
            rules->bonusTotals->at(i) = 3;
            rules->trumpPairsByView->at(i) = 2;
            rules->trumpCountByView->at(i) = 9;
            rules->revealCounts->at(i) = 5;
            rules->shownBids->at(i) = 80;
        }
        rules->historyPage = 4;
        rules->trickIndex = 12;
        rules->handState = 3;
        rules->autoPlay = rules->kittyFlag = rules->handLaidOut = rules->compactApplied = rules->wideApplied = true;
        rules->kittyDelay = rules->bidEffectCount = rules->savedLeadGroup = 2;
        rules->noTrumpLatch = 1;
        rules->pointEffectShown->at(0) = rules->pointEffectShown->at(1) = 1;
        rules->pointCards->count = 6;
        const Ref<CardPile> oldPile = rules->pointCards;
        rules->panelMoveFlag = true;
        rules->mySeatValue = 2;
        rules->record.bid = 90;

        rules->ResetDeal();

        for (int32_t i = 0; i < TwoDeckRules::kSeats; ++i)
        {
            EXPECT_EQ(rules->dealTotals->at(i), -1);
            EXPECT_EQ(rules->bonusTotals->at(i), 0);
            EXPECT_EQ(rules->trumpPairsByView->at(i), 0);
            EXPECT_EQ(rules->trumpCountByView->at(i), 0);
            EXPECT_EQ(rules->revealCounts->at(i), 0);
            EXPECT_EQ(rules->shownBids->at(i), 0);
        }
        EXPECT_EQ(rules->historyPage, -1);
        EXPECT_EQ(rules->trickIndex, 0);
        EXPECT_EQ(rules->handState, 14);
        EXPECT_FALSE(rules->autoPlay || rules->kittyFlag || rules->handLaidOut || rules->compactApplied || rules->wideApplied);
        EXPECT_EQ(rules->kittyDelay + rules->bidEffectCount + rules->savedLeadGroup + rules->noTrumpLatch, 0);
        EXPECT_EQ(rules->pointEffectShown->at(0) + rules->pointEffectShown->at(1), 0);
        EXPECT_NE(rules->pointCards.Get(), oldPile.Get());
        EXPECT_EQ(rules->pointCards->count, 0);
        ASSERT_EQ(rules->trickHistory->get_Length(), rules->playerCount);
        for (int32_t seat = 0; seat < rules->trickHistory->get_Length(); ++seat)
            for (int32_t trick = 0; trick < TwoDeckRules::kHistoryTricks; ++trick)
            {
                const Ref<CardPile> pile = rules->trickHistory->at(seat)->at(trick);
                ASSERT_NE(pile.Get(), nullptr);
                EXPECT_EQ(pile->count, 0);
            }
        EXPECT_TRUE(rules->panelMoveFlag);
        EXPECT_EQ(rules->mySeatValue, 2);
        EXPECT_EQ(rules->record.bid, 0);
    }

    // [SECTION] Putting the table's UI away
    TEST_F(TwoDeckResetsTest, TheUiResetHidesTheTableButKeepsARaisedCardReset)
    {
        Ref<CardItem> raised = rules->handCardItems->at(1);
        raised->IsRaised = true;
        raised->SelectionIndex = 7;
        raised->Moved = true;
        raised->Shown = false;
        rules->bidReachedState = 2;
        rules->pointsGained = rules->lastAttackerPoints = 30;
        rules->spare828 = 5;
        for (int32_t i = 0; i < TwoDeckRules::kSeats; ++i)
            rules->seatWaitValues->at(i) = 3;
        game::RequestApi::get_Instance()->myPlayer->IsCurrentSeat = true;

        rules->ResetTableUi();

        EXPECT_TRUE(Active(raised->get_gameObject()));
        EXPECT_EQ(raised->SelectionIndex, 0);
        EXPECT_FALSE(raised->Moved);
        EXPECT_TRUE(raised->Shown);
        for (int32_t i : { 0, 2, 3 })
            EXPECT_FALSE(Active(rules->handCardItems->at(i)->get_gameObject())) << i;
        EXPECT_FALSE(AnyActive(rules->waitObjects) || AnyActive(rules->phaseObjects) || AnyActive(rules->revealFrames) ||
                     AnyActive(view->seatResultObjects) || AnyActive(rules->trumpInfoObjects) || AnyActive(rules->bidValueMarkers));
        for (const auto& slots : rules->trickSlots)
            EXPECT_FALSE(AnyActive(slots));
        EXPECT_FALSE(AnyActive(rules->kittySlots) || AnyActive(rules->pointCardItems) || AnyActive(rules->declarerMarks) ||
                     AnyActive(rules->passMarkers));
        EXPECT_FALSE(Active(rules->infoPanel) || Active(rules->kittyPanel) || Active(rules->bidPanel) || Active(rules->trumpPanel) ||
                     Active(rules->buryButton) || Active(rules->concedeButton) || Active(rules->playButtons[0]) ||
                     Active(rules->playButtons[1]) || Active(rules->trumpSuitItem));
        EXPECT_EQ(rules->bidReachedState, -1);
        EXPECT_EQ(rules->pointsGained + rules->lastAttackerPoints + rules->spare828, 0);
        for (int32_t i = 0; i < rules->get_SeatData()->get_Length(); ++i)
            EXPECT_EQ(rules->seatWaitValues->at(i), -1);
        EXPECT_FALSE(game::RequestApi::get_Instance()->myPlayer->IsCurrentSeat);
        EXPECT_EQ(s_ResetCalls, (std::vector<std::string>{ "no-trump 0 off", "no-trump 1 off", "no-trump 2 off", "no-trump 3 off", "view reset" }));
    }

    TEST_F(TwoDeckResetsTest, TheUiResetDoesNothingBeforeTheViewAllowsIt)
    {
        rules->showAllowed = false;
        rules->bidReachedState = 2;
        rules->ResetTableUi();
        EXPECT_EQ(rules->bidReachedState, 2);
        EXPECT_TRUE(Active(rules->bidPanel));
        EXPECT_TRUE(Active(rules->handCardItems->at(0)->get_gameObject()));
        EXPECT_TRUE(s_ResetCalls.empty());
    }

    TEST_F(TwoDeckResetsTest, AShownWaitingPanelIsPutAwayAndRunsTheWaitingStepOnlyAtAnOpenTable)
    {
        for (bool seated : { false, true })
        {
            SCOPED_TRACE(seated);
            s_ResetCalls.clear();
            game::SessionController::Instance->set_IsSeated(seated);
            rules->waitingPanel->SetActive(true);
            view->seatGroup = New<game::SeatViewGroup>();
            rules->ResetTableUi();
            EXPECT_FALSE(Active(rules->waitingPanel));
            const bool waited = std::find(s_ResetCalls.begin(), s_ResetCalls.end(), "waiting") != s_ResetCalls.end();
            EXPECT_EQ(waited, !seated);
        }
    }

    TEST_F(TwoDeckResetsTest, SetAllActiveSwitchesEveryElementAndAnEmptyArrayDoesNothing)
    {
        TwoDeckRules::Components parts = ShownParts(3);
        TwoDeckRules::SetAllActive(parts, false);
        EXPECT_FALSE(AnyActive(parts));
        TwoDeckRules::SetAllActive(parts, true);
        for (int32_t i = 0; i < parts->get_Length(); ++i)
            EXPECT_TRUE(Active(parts->at(i)));
        TwoDeckRules::SetAllActive(Array<TwoDeckRules::ComponentRef>::New(0), true);
    }

    // [SECTION] The seat sync of a type-0 record and the game base's steps
    TEST_F(TwoDeckResetsTest, ATypeZeroRecordRefreshesAMissingSeatThenSyncsAndResetsTheUi)
    {
        struct Case
        {
            int32_t seat, refreshed;
            bool refresh, error;
        };
        for (const Case& c : { Case{ 2, 0, false, false }, Case{ 0, 3, true, false }, Case{ 0, 0, true, true } })
        {
            SCOPED_TRACE(c.seat * 10 + c.refreshed);
            s_ResetCalls.clear();
            s_ResetLines.clear();
            rules->mySeatValue = c.seat;
            rules->refreshedSeat = c.refreshed;
            rules->bidReachedState = 2;
            TableRecord record = game::GameUtil::BytesToStruct<TableRecord>(Array<uint8_t>::New(game::records::LayoutOf<TableRecord>::kSize));
            record.recordType = TwoDeckRules::kSeatSync;
            rules->OnTableData(System::Convert::ToBase64String(game::GameUtil::StructToBytes(record)));
            std::vector<std::string> expected = { "after sync", "no-trump 0 off", "no-trump 1 off", "no-trump 2 off", "no-trump 3 off", "view reset" };
            if (c.refresh)
                expected.insert(expected.begin(), "seat refresh");
            EXPECT_EQ(s_ResetCalls, expected);
            EXPECT_EQ(Logged(2, game::twodeck::texts::kNoSeatError), c.error);
            EXPECT_EQ(rules->bidReachedState, -1);
        }
    }

    TEST_F(TwoDeckResetsTest, QueuedMessagesMoveThePanelOnlyInARunningGame)
    {
        for (int32_t state : { 2, 4 })
        {
            SCOPED_TRACE(state);
            rules->panelMoveFlag = false;
            game::RequestApi::get_Instance()->myPlayer->State = state;
            rules->OnPlayersInfo();
            EXPECT_EQ(rules->panelMoveFlag, state == TwoDeckRules::kRunningGameState);
        }
    }

    TEST_F(TwoDeckResetsTest, TheWaitingStateRunsTheWaitingStepOnlyWhenSeated)
    {
        for (bool seated : { false, true })
        {
            SCOPED_TRACE(seated);
            s_ResetCalls.clear();
            game::SessionController::Instance->set_IsSeated(seated);
            rules->OnWaitingState();
            EXPECT_EQ(s_ResetCalls, seated ? std::vector<std::string>{ "waiting" } : std::vector<std::string>{});
        }
    }
}
