// The 108-card rules object: its constructed state, the table kinds and titles, the current
// object (get or create, release) and the digit split.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/SeatData.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"

namespace two_deck_rules_state_tests
{
    using namespace game_test;
    using game::twodeck::CardPile;
    using game::twodeck::TwoDeckRules;

    // Seat state, the current rules object and the registration count are static, so they outlive
    // a test. This fixture resets them on both sides of a test, which lets the tests compare the
    // count with fixed numbers.
    class TwoDeckRulesStateTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();  // the table's release unloads assets
            game::SessionController::Instance = New<game::SessionController>();
            // The registration test expects a count of exactly 1 after one creation, so the count
            // and the current object must start empty.
            game::GameBase::current = nullptr;
            game::GameBase::registrationCount = 0;
        }
        void TearDown() override
        {
            // A test may end with rules still registered, a room still entered or a table still
            // handed to the request object. These are dropped before the base tear-down runs.
            game::GameBase::current = nullptr;
            game::GameBase::registrationCount = 0;
            game::RequestApi::get_Instance()->set_CurrentTable(nullptr);
            game::RoomSession::get_Instance()->CurrentRoom = nullptr;
            game::SessionController::Instance = nullptr;
            fake_engine::SettingsFakes::Get().Reset();
            GameTest::TearDown();
        }
        // Seated (or not) in a room whose rule text is text (null: the room has no rules).
        void EnterRoom(bool seated, const char* text)
        {
            // Seating and rule text are separate inputs, so a case can combine them freely. A null
            // text leaves Rules null, while "" gives a rule object with an empty text; the kind 9
            // cases need both forms.
            game::SessionController::Instance->set_IsSeated(seated);
            Ref<game::RoomInfo> room = New<game::RoomInfo>();
            if (text != nullptr)
            {
                room->Rules = New<game::RoomRule>();
                room->Rules->OptionText = Ref<System::String>(QuoraxStringNew(text));
            }
            game::RoomSession::get_Instance()->CurrentRoom = room;
        }
    };

    TEST_F(TwoDeckRulesStateTest, TheConstructorGivesTheTableDefaults)
    {
        Ref<TwoDeckRules> rules = New<TwoDeckRules>();
        EXPECT_EQ(4, rules->playerCount);
        EXPECT_EQ(22, rules->compactLayoutLimit);
        EXPECT_EQ(15, rules->wideLayoutLimit);
        EXPECT_EQ(1, rules->lowThresholdRule);
        EXPECT_EQ(-1, rules->bidReachedState);
        EXPECT_EQ(1, rules->spare796);
        EXPECT_EQ(0, rules->historyPage);
        EXPECT_EQ(0, rules->receivedCount);
        EXPECT_EQ(0, rules->record.recordType);
        EXPECT_EQ(0, rules->ruleDigits.digit1 + rules->ruleDigits.digit4);
        EXPECT_EQ(nullptr, rules->bidPanel.Get());
        EXPECT_EQ(nullptr, rules->playButtons[1].Get());
        EXPECT_EQ(nullptr, rules->trickSlots[3].Get());
        // The rule text starts as an empty string and not as null, so its length can be read
        // straight away.
        ASSERT_NE(nullptr, rules->roomRuleText.Get());
        EXPECT_EQ(0, rules->roomRuleText->get_Length());

        // Per-seat arrays have four elements whatever the player count.
        for (const auto& values : { rules->roomTotals, rules->shownBids, rules->dealTotals, rules->revealCounts, rules->seatWaitValues })
        {
            // The assertion on the length ends the test before the loop could index outside a
            // shorter array.
            ASSERT_EQ(4, values->get_Length());
            for (int32_t i = 0; i < 4; ++i)
                EXPECT_EQ(0, values->at(i));
        }
        EXPECT_EQ(2, rules->pointEffectShown->get_Length());
        EXPECT_EQ(4, rules->revealedCards->get_Length());
        EXPECT_EQ(4, rules->seatResults->get_Length());
        // Only the array is made by the constructor. Its result places stay null until something
        // fills them.
        EXPECT_EQ(nullptr, rules->seatResults->at(0).Get());

        ASSERT_NE(nullptr, rules->pointCards.Get());
        EXPECT_EQ(CardPile::kCapacity, rules->pointCards->cards->get_Length());
        EXPECT_EQ(0, rules->pointCards->count);

        // Four rows of thirty empty cells.
        ASSERT_EQ(4, rules->trickHistory->get_Length());
        for (int32_t seat = 0; seat < 4; ++seat)
        {
            ASSERT_EQ(TwoDeckRules::kHistoryTricks, rules->trickHistory->at(seat)->get_Length());
            EXPECT_EQ(nullptr, rules->trickHistory->at(seat)->at(0).Get());
        }

        // One seat data object per seat, made now; the first flag text handed to the base.
        Ref<Array<Ref<game::SeatData>>> seats = rules->get_SeatData();
        ASSERT_EQ(4, seats->get_Length());
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_NE(nullptr, seats->at(i).Get());
        EXPECT_EQ(game::twodeck::texts::kFlagTexts[0], Utf8(rules->labelMode));

        ASSERT_EQ(6, rules->outcomeLineNames->get_Length());
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(game::twodeck::texts::kOutcomeLineNames[i], Utf8(rules->outcomeLineNames->at(i)));
    }

    // Kinds 7 and 8 give four players and threshold rule 0 or 1. Kind 9 looks at the first
    // character of a seated room's rule text: '0' gives three players and rule 1, while '1' and
    // '4' give four players and rule 0. With no character to read it falls back to three players
    // and rule 1.
    TEST_F(TwoDeckRulesStateTest, SetTableKindSetsThePlayersAndTheThresholdRule)
    {
        struct Case
        {
            int32_t kind;
            bool seated;
            const char* ruleText;
            int32_t startPlayers;
            int32_t players;
            int32_t lowRule;
        };
        // For kinds 7, 8 and 9 the starting player count differs from the expected one, so a call
        // that changed nothing would fail. Kind 5 starts and ends at 3 because it must leave the
        // field alone.
        const std::vector<Case> cases = {
            { 7, false, nullptr, 3, 4, 0 },
            { 8, false, nullptr, 3, 4, 1 },
            { 9, false, "12345", 4, 3, 1 },  // not seated: three players whatever the rule text
            { 9, true, "01239", 4, 3, 1 },
            { 9, true, "11239", 3, 4, 0 },
            { 9, true, "4", 3, 4, 0 },
            { 9, true, "", 4, 3, 1 },       // no first character
            { 9, true, nullptr, 4, 3, 1 },  // a room without rules
            { 5, true, "11239", 3, 3, -7 },  // other kinds keep both fields
        };
        for (const Case& c : cases)
        {
            EnterRoom(c.seated, c.ruleText);
            Ref<TwoDeckRules> rules = New<TwoDeckRules>();
            rules->playerCount = c.startPlayers;
            // -7 is a value that no listed kind writes, so an untouched field can be told from one
            // set to 0 or 1.
            rules->lowThresholdRule = -7;
            // The old history is kept to compare identity. The constructor builds four rows, so
            // for kind 5, with the count set to 3 by hand, finding three rows also shows that the
            // call rebuilt the array from playerCount.
            Ref<Array<Ref<Array<Ref<CardPile>>>>> before = rules->trickHistory;
            rules->SetTableKind(c.kind);
            const std::string label = "kind " + std::to_string(c.kind) + (c.seated ? " seated " : " open ") + (c.ruleText ? c.ruleText : "(none)");
            EXPECT_EQ(c.players, rules->playerCount) << label;
            EXPECT_EQ(c.lowRule, rules->lowThresholdRule) << label;
            // Every kind renews the history, one row per player.
            EXPECT_NE(before.Get(), rules->trickHistory.Get()) << label;
            ASSERT_EQ(c.players, rules->trickHistory->get_Length()) << label;
            EXPECT_EQ(TwoDeckRules::kHistoryTricks, rules->trickHistory->at(c.players - 1)->get_Length()) << label;
        }
    }

    TEST_F(TwoDeckRulesStateTest, TheTitleFollowsSeatingPlayersAndTheThresholdRule)
    {
        struct Case
        {
            bool seated;
            int32_t players;
            int32_t lowRule;
            int32_t title;
        };
        // When seated, only the player count picks the title: 3 gives index 0 and 4 gives index 1
        // under either threshold rule. When not seated, three players give index 2, and four
        // players split by the rule into 3 and 4.
        const std::vector<Case> cases = {
            { true, 3, 1, 0 }, { true, 4, 0, 1 }, { true, 4, 1, 1 }, { false, 3, 1, 2 }, { false, 4, 0, 3 }, { false, 4, 1, 4 },
        };
        for (const Case& c : cases)
        {
            game::SessionController::Instance->set_IsSeated(c.seated);
            Ref<TwoDeckRules> rules = New<TwoDeckRules>();
            // Both fields are set directly, so the title is checked without going through
            // SetTableKind.
            rules->playerCount = c.players;
            rules->lowThresholdRule = c.lowRule;
            EXPECT_EQ(game::twodeck::texts::kTitleTexts[c.title], Utf8(rules->GetTableTitle())) << c.seated << " " << c.players << " " << c.lowRule;
        }
    }

    TEST_F(TwoDeckRulesStateTest, GetOrCreateRegistersOneObjectAndReleaseUnregistersIt)
    {
        Ref<TwoDeckRules> created = TwoDeckRules::GetOrCreate();
        ASSERT_NE(nullptr, created.Get());
        EXPECT_EQ(created.Get(), TwoDeckRules::get_Current().Get());
        // The second call must return the same object without registering again, which is why the
        // count is read after both calls.
        EXPECT_EQ(created.Get(), TwoDeckRules::GetOrCreate().Get());
        EXPECT_EQ(1, game::GameBase::registrationCount);

        // The seat flag, current table and deal index get values other than their cleared ones
        // first, so the checks after Release show that it reset them.
        game::SessionController::Instance->set_IsSeated(true);
        game::RequestApi::get_Instance()->set_CurrentTable(created);
        game::ResumeState::get_Instance()->dealIndex = 3;
        // The test still holds a reference to the released object, so it can later be compared
        // with the newly made one.
        created->Release();
        EXPECT_EQ(nullptr, TwoDeckRules::get_Current().Get());
        EXPECT_EQ(0, game::GameBase::registrationCount);
        EXPECT_EQ(nullptr, game::RequestApi::get_Instance()->get_CurrentTable().Get());
        EXPECT_EQ(-1, game::ResumeState::get_Instance()->dealIndex);
        EXPECT_FALSE(game::SessionController::Instance->get_IsSeated());

        // Another game's rules being current: a new object is made and registered over it.
        game::GameBase::SetCurrent(New<game::TableRulesBase>());
        Ref<TwoDeckRules> second = TwoDeckRules::GetOrCreate();
        EXPECT_NE(created.Get(), second.Get());
        EXPECT_EQ(second.Get(), TwoDeckRules::get_Current().Get());
    }

    TEST_F(TwoDeckRulesStateTest, SplitDigitsTruncatesTowardZero)
    {
        struct Case
        {
            int32_t value, tens, units;
        };
        // The remainder keeps the sign of the value, so ten times the tens plus the units gives
        // the value back: -47 splits into -4 and -7. The tens are not cut to one digit, so 120
        // gives 12 and 0.
        for (const Case& c : std::vector<Case>{ { 47, 4, 7 }, { -47, -4, -7 }, { 5, 0, 5 }, { -5, 0, -5 }, { 0, 0, 0 }, { 120, 12, 0 } })
        {
            // Starting both outputs at 99 shows that they are written even when the result is 0.
            int32_t tens = 99, units = 99;
            TwoDeckRules::SplitDigits(c.value, tens, units);
            EXPECT_EQ(c.tens, tens) << c.value;
            EXPECT_EQ(c.units, units) << c.value;
        }
    }
}
