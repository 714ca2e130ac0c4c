// The chip-betting rules' seats, room options and own action records: the view positions
// around the own seat, free seats, the rule-text digits, leaving, and what the senders store.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Session/GameBase.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/ChipGame/ChipGameRules.h"
#include "Game/Games/ChipGame/Tests/Support/ChipSentRecords.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"

namespace chip_game_seats_tests
{
using namespace game_test;
using game::ChipTableRecord;
using game::GameBase;
using game::PlayerInfo;
using game::RequestApi;
using game::chipgame::ChipGameRules;

namespace
{
    // The log sink's lambda captures nothing, so the lines go to a variable at namespace scope and
    // not to a fixture member. It outlives each case and has to be cleared in SetUp.
    std::vector<std::string> s_ChipLines;

    // Five players sit at the table with the own player in seat 1. Cases move the own seat with
    // SetMySeat and give the room its options with SeatWithOptionText.
    class ChipGameSeatsTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            s_ChipLines.clear();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t, Ref<System::String> text) { s_ChipLines.push_back(Utf8(text)); });
            api = RequestApi::get_Instance();
            api->players = New<RequestApi::PlayerList>();
            for (int32_t i = 0; i < ChipGameRules::kSeats; ++i)
            {
                Ref<PlayerInfo> p = New<PlayerInfo>();
                // Place counts from 0 while seats count from 1, so seat 3 is the entry at index 2,
                // with Place 2 and UserId 202.
                p->Place = i;
                p->UserId = 200 + i;
                p->State = 2;  // at the table
                api->players->Add(p);
            }
            // Takes its player from the list, so the list must be filled first.
            SetMySeat(1);
            // Must come before the constructor below: with the flag clear, that first use would
            // create and register a second rules object.
            ChipGameRules::s_TypeReady = true;  // the type's own object is not wanted here
            GameBase::current = nullptr;
            GameBase::registrationCount = 0;
            rules = New<ChipGameRules>();
        }
        void TearDown() override
        {
            // The request object and these statics are shared between cases, so each is put back
            // to an empty state. The sink goes first, which keeps lines logged during the clean-up
            // out of s_ChipLines.
            game::LevelLog::sink = nullptr;
            game::SessionController::Instance = nullptr;
            api->myPlayer = nullptr;
            api->players = New<RequestApi::PlayerList>();
            GameBase::current = nullptr;
            GameBase::registrationCount = 0;
            rules = nullptr;
            GameTest::TearDown();
        }
        // Seat 0: a player record with no seat yet.
        void SetMySeat(int32_t seat)
        {
            // Seat 3 picks the entry at index 2 and sets Place 2. Seat 0 gets a fresh record that
            // is not in the player list, and the line below gives it Place -1.
            api->myPlayer = seat >= 1 ? api->players->get_Item(seat - 1) : New<PlayerInfo>();
            api->myPlayer->Place = seat - 1;
        }
        // A room whose option text is `text` (its rule key `ruleKey`), the own player seated.
        void SeatWithOptionText(const std::string& text, const char* ruleKey = nullptr)
        {
            Ref<game::SessionController> controller = AddScript<game::SessionController>("Session");
            game::SessionController::Instance = controller;
            controller->IsSeated = true;
            Ref<game::RoomInfo> room = New<game::RoomInfo>();
            room->Rules = New<game::RoomRule>();
            room->Rules->OptionText = Str(text.c_str());
            // Without a `ruleKey` argument the room's rule key is left as constructed.
            if (ruleKey != nullptr)
                room->Rules->RuleKey = Str(ruleKey);
            game::RoomSession::get_Instance()->CurrentRoom = room;
        }
        int32_t NoSeatLines()
        {
            int32_t n = 0;
            // A line counts only when it equals the message exactly; the comparison adds 1 or 0.
            for (const std::string& line : s_ChipLines)
                n += line == ChipGameRules::kNoSeatError;
            return n;
        }
        Ref<RequestApi> api;
        Ref<ChipGameRules> rules;
        GameLogCapture log;
    };

    TEST_F(ChipGameSeatsTest, TheOwnSeatIsViewPositionOneAndTheOthersFollow)
    {
        struct Case
        {
            int32_t own;
            int32_t views[5];
        };
        // The own seat is always position 1 and the others follow in seat order, wrapping after 5.
        // With own seat 3, seat 5 is (5 - 3) + 1 = 3, and seat 1 is (1 - 3 + 5) + 1 = 4.
        // ViewToSeat must undo SeatToView for each pair.
        const Case cases[] = { { 1, { 1, 2, 3, 4, 5 } }, { 2, { 5, 1, 2, 3, 4 } }, { 3, { 4, 5, 1, 2, 3 } }, { 5, { 2, 3, 4, 5, 1 } } };
        for (const Case& c : cases)
        {
            SetMySeat(c.own);
            for (int32_t seat = 1; seat <= 5; ++seat)
            {
                EXPECT_EQ(rules->SeatToView(seat), c.views[seat - 1]) << "own " << c.own << " seat " << seat;
                EXPECT_EQ(rules->ViewToSeat(c.views[seat - 1]), seat) << "own " << c.own << " seat " << seat;
            }
            // 0 and 6 lie just outside the five seats. They give 0, which callers can take as "no
            // seat" because real seats and positions start at 1.
            EXPECT_EQ(rules->SeatToView(0), 0);
            EXPECT_EQ(rules->SeatToView(6), 0);
            EXPECT_EQ(rules->ViewToSeat(6), 0);
        }
        SetMySeat(3);
        EXPECT_EQ(rules->ViewToSeat(1), 3);
        // Also covers the calls with 0 and 6 above: a number out of range is answered quietly, and
        // the message is kept for an unknown own seat.
        EXPECT_EQ(NoSeatLines(), 0);
    }

    TEST_F(ChipGameSeatsTest, AnUnknownOwnSeatMapsEverythingToZeroAndLogsOncePerOperation)
    {
        SetMySeat(0);
        for (int32_t seat = 1; seat <= 5; ++seat)
            EXPECT_EQ(rules->SeatToView(seat), 0) << seat;
        EXPECT_EQ(rules->ViewToSeat(1), 0);
        // Five SeatToView calls and one ViewToSeat call make six lines, so an operation logs
        // exactly once even if it uses other helpers.
        EXPECT_EQ(NoSeatLines(), 6);
    }

    // IsSeatTaken and GetSeatPlayerNumber take an index from 0, unlike SeatToView. The own seat 2
    // is index 1 and counts as taken with State 0, while index 3 with the same State does not.
    // Index 4 has a null entry, which must read as free and not raise.
    TEST_F(ChipGameSeatsTest, ASeatIsTakenByTheOwnPlayerOrAPlayerAtTheTable)
    {
        SetMySeat(2);
        api->players->get_Item(1)->State = 0;  // the own seat counts whatever its state
        api->players->get_Item(3)->State = 0;  // play state -1: not at the table
        api->players->set_Item(4, nullptr);
        const bool expected[] = { true, true, true, false, false };
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(rules->IsSeatTaken(i), expected[i]) << i;
        EXPECT_EQ(rules->GetSeatPlayerNumber(1, ChipGameRules::kKindPlayerId), 201);
        EXPECT_EQ(rules->GetSeatPlayerNumber(2, ChipGameRules::kKindPlayerId), 202);
        EXPECT_EQ(rules->GetSeatPlayerNumber(3, ChipGameRules::kKindPlayState), -1);
    }

    TEST_F(ChipGameSeatsTest, TheOptionTextDigitsFillTheRoomOptions)
    {
        // The first three digits differ from one another, so a start one place too early or too
        // late would show in mode, optionB2 or optionB3.
        SeatWithOptionText(std::string(51, 'x') + "12300000");
        rules->ReadRoomOptions();
        EXPECT_TRUE(rules->optionsLoaded);
        EXPECT_EQ(rules->roomOptions.mode, 1);
        EXPECT_EQ(rules->roomOptions.optionB2, 2);
        EXPECT_EQ(rules->roomOptions.optionB3, 3);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(rules->roomOptions.pickedBytes->at(i), 0) << i;
        EXPECT_EQ(rules->roomOptions.optionB4, 0);
        EXPECT_EQ(rules->roomOptions.optionB1, 0);
        EXPECT_EQ(rules->optionB2, 2);
        EXPECT_EQ(rules->optionB3, 3);
    }

    TEST_F(ChipGameSeatsTest, AShortOptionTextKeepsTheDigitsReadAndLeavesTheOptionsUnloaded)
    {
        // Four digits follow the filler, so the reading ends inside the picked bytes: mode 4,
        // optionB2 5, optionB3 6 and first picked byte 7 are kept, and the second picked byte is
        // still 0. Code that needs complete options has to look at optionsLoaded.
        SeatWithOptionText(std::string(51, 'x') + "4567");  // 55 characters
        rules->ReadRoomOptions();
        EXPECT_FALSE(rules->optionsLoaded);
        EXPECT_EQ(rules->roomOptions.mode, 4);
        EXPECT_EQ(rules->roomOptions.optionB2, 5);
        EXPECT_EQ(rules->roomOptions.optionB3, 6);
        EXPECT_EQ(rules->roomOptions.pickedBytes->at(0), 7);
        EXPECT_EQ(rules->roomOptions.pickedBytes->at(1), 0);
        EXPECT_EQ(rules->optionB3, 0) << "the int copies come with a whole reading only";
    }

    // The options are the room's option text (as the host reads them), never its rule key; a
    // room without rules or text loads nothing and raises nothing.
    TEST_F(ChipGameSeatsTest, TheRoomsRuleKeyIsNotReadForOptions)
    {
        const std::string digits = std::string(51, 'x') + "12300000";
        // The digits go in as the rule key and the option text is empty. Had the key been read,
        // optionB3 would be 3.
        SeatWithOptionText("", digits.c_str());
        rules->ReadRoomOptions();
        EXPECT_FALSE(rules->optionsLoaded);
        EXPECT_EQ(rules->roomOptions.optionB3, 0);
        EXPECT_EQ(rules->optionB3, 0);
        // The chain is taken apart from the inside out: first the text, then the rules, then the
        // room. The order matters because each step reaches its field through the object that a
        // later step removes.
        game::RoomSession::get_Instance()->CurrentRoom->Rules->OptionText = nullptr;
        EXPECT_NO_THROW(rules->ReadRoomOptions());
        EXPECT_FALSE(rules->optionsLoaded);
        game::RoomSession::get_Instance()->CurrentRoom->Rules = nullptr;
        EXPECT_NO_THROW(rules->ReadRoomOptions());
        game::RoomSession::get_Instance()->CurrentRoom = nullptr;
        EXPECT_NO_THROW(rules->ReadRoomOptions());
        EXPECT_FALSE(rules->optionsLoaded);
    }

    TEST_F(ChipGameSeatsTest, NothingIsReadWhileNotSeated)
    {
        SeatWithOptionText(std::string(51, 'x') + "12300000");
        game::SessionController::Instance->IsSeated = false;
        // 9 is a marker that the room's text, which starts with 1, would overwrite.
        rules->roomOptions.mode = 9;
        rules->ReadRoomOptions();
        EXPECT_FALSE(rules->optionsLoaded);
        EXPECT_EQ(rules->roomOptions.mode, 9);
        // No controller at all counts as not seated, so the reading has to check for null before
        // it asks for IsSeated.
        game::SessionController::Instance = nullptr;
        rules->ReadRoomOptions();
        EXPECT_FALSE(rules->optionsLoaded);
    }

    TEST_F(ChipGameSeatsTest, LeavingPassesTwoForPlayState2AndOneOtherwise)
    {
        SetMySeat(1);
        api->myPlayer->State = 4;  // play state 2
        rules->LeaveOrAuto();
        EXPECT_TRUE(log.Contains("Exit code 2"));
        // Emptied so that the second check can only be met by the second call.
        log.Clear();
        api->myPlayer->State = 3;  // play state 1
        rules->LeaveOrAuto();
        EXPECT_TRUE(log.Contains("Exit code 1"));
    }

    TEST_F(ChipGameSeatsTest, AStakeAfterLookingIsDoubledAndSentToTheTable)
    {
        Ref<game::GameRoot> root = AddScript<game::GameRoot>("Root");
        game::GameRoot::SetInstanceForTests(root);
        chip_sent_records::SentRecords sent(root);
        ASSERT_TRUE(sent.connected);
        SetMySeat(2);
        // Index 1 is the own seat 2. Its looked flag doubles the stake, so 3 is sent as 6; with
        // the flag back at 0 the same call sends 3.
        rules->table.seats->at(1).looked = 1;
        // A step unlike the other numbers shows that the record copies it from the table's state.
        rules->table.state.step = 77;
        rules->SendStake(3);
        rules->table.seats->at(1).looked = 0;
        rules->SendStake(3);
        // seat, amount, total, round, step, next seat
        const std::vector<chip_sent_records::Bytes> records = sent.Records(2);
        ASSERT_EQ(records.size(), 2u);
        // Total and round are 0 because the table was not changed there. The next seat is the
        // sender's own seat, 2.
        EXPECT_EQ(records[0], chip_sent_records::Ints({ 2, 6, 0, 0, 77, 2 }));
        EXPECT_EQ(records[1], chip_sent_records::Ints({ 2, 3, 0, 0, 77, 2 }));
        game::GameRoot::SetInstanceForTests(nullptr);
    }

    TEST_F(ChipGameSeatsTest, ACompareNamesTheSeatShownAtTheTargetPosition)
    {
        SetMySeat(2);
        struct Case
        {
            int32_t position, mode, target;
        };
        // With own seat 2, position 4 is seat 5 and position 2 is seat 3. Positions -1, 0 and 6
        // have no seat and give target 0, yet the mode is still stored as passed, so a target of 0
        // must not be read as a seat.
        const Case cases[] = { { 4, 0, 5 }, { 2, 2, 3 }, { -1, 1, 0 }, { 0, 2, 0 }, { 6, 2, 0 } };
        for (const Case& c : cases)
        {
            rules->SendCompare(c.position, c.mode);
            EXPECT_EQ(rules->compareRecord.target, c.target) << c.position;
            EXPECT_EQ(rules->compareRecord.mode, c.mode) << c.position;
            EXPECT_EQ(rules->compareRecord.seat, 2);
        }
    }

    TEST_F(ChipGameSeatsTest, AFoldHidesTheChoiceAndResetRecordsGivesFreshArrays)
    {
        SetMySeat(4);
        // The panel is made here because SendFold hides it as part of the same call that fills the
        // fold record.
        rules->compareChoosePanel = Engine().CreateGameObject("Choose");
        rules->SendFold();
        EXPECT_FALSE(rules->compareChoosePanel->get_activeSelf());
        EXPECT_EQ(rules->foldRecord.seat, 4);
        EXPECT_EQ(rules->foldRecord.nextSeat, 4);
        // A seat array of the wrong length stands for a damaged table; ResetRecords must replace
        // it and not merely clear its entries.
        rules->table.seats = Array<game::ChipSeatEntry>::New(2);
        rules->roundOver = true;
        rules->settleCountdown = 3;
        rules->ResetRecords();
        EXPECT_FALSE(rules->roundOver);
        EXPECT_EQ(rules->settleCountdown, 0);
        EXPECT_EQ(rules->table.seats->get_Length(), ChipTableRecord::kSeatCount);
        // The fresh arrays have to add up to the record's fixed size in bytes, which depends on
        // every nested array having its full length.
        EXPECT_EQ(game::GameUtil::StructToBytes(rules->table)->get_Length(), 268);
    }

    TEST_F(ChipGameSeatsTest, TheNumberHelpers)
    {
        int32_t tens = 0, units = 0;
        ChipGameRules::SplitTensUnits(47, tens, units);
        EXPECT_EQ(tens, 4);
        EXPECT_EQ(units, 7);
        // Zero and negative numbers have no digits here, so a caller that wants to print a 0 must
        // treat it separately. 9 to 10 is the step from one digit to two.
        const int32_t numbers[][2] = { { 0, 0 }, { -5, 0 }, { 9, 1 }, { 10, 2 }, { 1000000, 7 } };
        for (const auto& n : numbers)
            EXPECT_EQ(ChipGameRules::DigitCount(n[0]), n[1]) << n[0];
        EXPECT_EQ(ChipGameRules::DigitValue(u'7'), 7);
        // Starts at 1 because each threshold is compared with the one before it. Equal neighbours
        // are allowed, a falling one is not.
        for (int32_t i = 1; i < ChipGameRules::kThresholdCount; ++i)
            EXPECT_LE(rules->chipThresholds->at(i - 1), rules->chipThresholds->at(i)) << i;
    }
}
}
