// Variant B's rules object: the room options (a short text keeps what it read), the record
// reset, the senders, the bid texts, the text codes, the table message's receive path and the
// chip breakdown with its highest kind.
#include "Game/Games/ChipGame/Tests/Support/ChipTableFixtureB.h"

#include <string>
#include <utility>
#include <vector>

#include "Game/Games/ChipGame/ChipGameTexts.h"
#include "Game/Games/ChipGame/Tests/Support/ChipSentRecords.h"
#include "Game/Session/SocketClient.h"

namespace chip_game_rules_b_tests
{
using namespace chip_table_fixture_b;
namespace texts = game::chipgame::texts;

namespace
{
    // The class adds nothing to the fixture; it only gives these cases a suite name of their own.
    // Each case sets fields on `rules` or `api` directly, calls one entry point and then reads the
    // rules' own records, the view's objects or the lines caught in `s_Lines`.
    class ChipGameRulesBTest : public ChipTableFixtureB
    {
    };

    // The option digits begin at index 51, one character to a field, so the 51 filler characters
    // only set the offset. "103245" gives mode 1, optionB2 0, optionB3 3 and the picked bytes 2,
    // 4, 5. A whole reading also copies optionB2 and optionB3 to the int fields on the rules
    // object.
    TEST_F(ChipGameRulesBTest, TheSixOptionDigitsFillTheRoomOptionsAndChooseTheOptionObject)
    {
        SeatWithOptionText(std::string(51, 'x') + "103245");  // 57 characters: read whole
        rules->ReadRoomOptions();
        EXPECT_TRUE(rules->optionsLoaded);
        EXPECT_EQ(rules->roomOptions.mode, 1);
        EXPECT_EQ(rules->roomOptions.optionB2, 0);
        EXPECT_EQ(rules->roomOptions.optionB3, 3);
        const int picked[3] = { 2, 4, 5 };
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(rules->roomOptions.pickedBytes->at(i), picked[i]) << i;
        EXPECT_EQ(rules->roomOptions.optionB4, 0);
        EXPECT_EQ(rules->optionB3, 3);
        EXPECT_EQ(rules->optionB2, 0);
        EXPECT_TRUE(Shown(view->optionObjects->at(0)));
        EXPECT_FALSE(Shown(view->optionObjects->at(1)));

        // Only indexes 52 and 53 differ from the first text: 0, 3 become 1, 0. The view already
        // shows a choice at this point, so a second reading has to hide the first object as well
        // as show the second.
        SeatWithOptionText(std::string(51, 'x') + "110245");
        rules->ReadRoomOptions();
        EXPECT_FALSE(Shown(view->optionObjects->at(0)));
        EXPECT_TRUE(Shown(view->optionObjects->at(1)));
    }

    // The four-card order comes from the room's option text, where the host reads it; a rule
    // key with the same digits and an empty option text leave the five-card order.
    TEST_F(ChipGameRulesBTest, TheCardOrderIsTheOptionTextsNotTheRuleKeys)
    {
        // Read as an option text, these digits give optionB3 3, the four-card value. The first
        // reading can therefore only miss it by ignoring the rule key.
        const std::string fourCards = std::string(51, 'x') + "103245";
        SeatWithOptionText("", fourCards.c_str());
        rules->ReadRoomOptions();
        EXPECT_FALSE(rules->optionsLoaded);
        EXPECT_NE(rules->optionB3, ChipGameRulesB::kFourCardOrder);
        // A room without a rules object must be passed over without raising; the next seating
        // supplies rules again.
        game::RoomSession::get_Instance()->CurrentRoom->Rules = nullptr;
        EXPECT_NO_THROW(rules->ReadRoomOptions());
        SeatWithOptionText(fourCards);
        rules->ReadRoomOptions();
        EXPECT_EQ(rules->optionB3, ChipGameRulesB::kFourCardOrder);
    }

    // The text is one character short: "21324" fills mode 2, optionB2 1, optionB3 3 and the picked
    // bytes 2 and 4, and the third picked byte stays 0. Digits are stored as they are read, while
    // optionsLoaded and the int copies wait for a whole text. After a short text the two optionB3
    // fields therefore differ, 3 in roomOptions against 0 on the rules.
    TEST_F(ChipGameRulesBTest, AnOptionTextOf56CharactersKeepsTheDigitsReadWithoutRaising)
    {
        SeatWithOptionText(std::string(51, 'x') + "21324");
        EXPECT_NO_THROW(rules->ReadRoomOptions());
        EXPECT_FALSE(rules->optionsLoaded);
        EXPECT_EQ(rules->roomOptions.mode, 2);
        EXPECT_EQ(rules->roomOptions.optionB3, 3);
        EXPECT_EQ(rules->roomOptions.pickedBytes->at(1), 4);
        EXPECT_EQ(rules->roomOptions.pickedBytes->at(2), 0);
        EXPECT_EQ(rules->optionB3, 0) << "the int copies come with a whole reading only";
        EXPECT_FALSE(Shown(view->optionObjects->at(0)));
        session->IsSeated = false;
        // 9 is a marker value. The room still has the short text, whose first digit would turn
        // mode into 2, so a surviving 9 shows that the seated check comes before the first store.
        rules->roomOptions.mode = 9;
        rules->ReadRoomOptions();
        EXPECT_EQ(rules->roomOptions.mode, 9) << "nothing is read while not seated";
    }

    // ResetRecords has two outcomes for the table. With needsRestore set and a phase other than 0,
    // here 3, the seats keep their numbers; with phase 0 they are built anew. roundOver is cleared
    // even when the table is kept.
    TEST_F(ChipGameRulesBTest, ResettingTheRecordsKeepsARestoredTableAndElseGivesFullZeroRecords)
    {
        rules->needsRestore = true;
        rules->table.state.phase = 3;
        Seat(2).numbers->at(ChipBSeatEntry::kStake) = 7;
        rules->roundOver = true;
        rules->ResetRecords();
        EXPECT_FALSE(rules->roundOver);
        EXPECT_EQ(Seat(2).numbers->at(ChipBSeatEntry::kStake), 7);

        rules->table.state.phase = 0;
        rules->table.seats = Array<ChipBSeatEntry>::New(1);  // a short array: the reset makes them whole again
        rules->ResetRecords();
        ASSERT_EQ(rules->table.seats->get_Length(), kSeats);
        for (int32_t i = 0; i < kSeats; ++i)
        {
            // Every seat entry holds arrays of its own, so bringing back the outer length is not
            // enough: code that indexes a seat's numbers or marks needs these in place too.
            EXPECT_EQ(rules->table.seats->at(i).numbers->get_Length(), 4) << i;
            EXPECT_EQ(rules->table.seats->at(i).marks->get_Length(), 4) << i;
        }
        EXPECT_EQ(rules->table.state.ownCards->get_Length(), 25);
        EXPECT_EQ(rules->table.state.cards->get_Length(), 25);
        EXPECT_EQ(rules->table.state.handTypes->get_Length(), 5);
        EXPECT_EQ(rules->roomOptions.pickedBytes->get_Length(), 3);
    }

    // Button levels count from 1 and the threshold arrays from 0, so level 2 sends
    // chipThresholds[1]. Setting optionB2 to 1 switches the source to chipThresholdsB2, and level
    // 4 then sends its index 3. The records stay on the rules object after a send, which is why
    // they can be read back here.
    TEST_F(ChipGameRulesBTest, TheSendersBuildTheOwnRecords)
    {
        api->myPlayer = api->players->get_Item(2);  // own seat 3
        rules->OnStakeButton(2);
        EXPECT_EQ(rules->stakeRecord.seat, 3);
        EXPECT_EQ(rules->stakeRecord.amount, rules->chipThresholds->at(1));
        EXPECT_EQ(rules->stakeRecord.count, 1);
        rules->optionB2 = 1;
        rules->OnStakeButton(4);
        EXPECT_EQ(rules->stakeRecord.amount, rules->chipThresholdsB2->at(3));
        rules->SendBid(3);
        EXPECT_EQ(rules->bidRecord.seat, 3);
        EXPECT_EQ(rules->bidRecord.bid, 3);
        rules->SendShow();
        EXPECT_EQ(rules->showRecord.seat, 3);
        EXPECT_EQ(rules->showRecord.opened, 1);
    }

    // Each own record reaches the table: stake {seat, amount, 1}, bid {seat, bid, 8 zero
    // bytes}, show {seat, 1}.
    TEST_F(ChipGameRulesBTest, TheOwnRecordsReachTheTableAsTheirBytes)
    {
        Ref<game::GameRoot> root = AddScript<game::GameRoot>("Root");
        // The root becomes the current instance before anything is sent, and the recorder is built
        // on that same root so that it collects what goes out.
        game::GameRoot::SetInstanceForTests(root);
        chip_sent_records::SentRecords sent(root);
        ASSERT_TRUE(sent.connected);
        api->myPlayer = api->players->get_Item(2);  // own seat 3
        rules->OnStakeButton(2);   // the second of 1, 2, 5, 10, 20
        rules->optionB2 = 1;
        rules->OnStakeButton(4);   // the fourth of 1, 2, 3, 4, 5
        rules->SendBid(3);
        rules->SendShow();
        using chip_sent_records::Ints;
        // Each number takes four bytes, so the bid's eight zero bytes appear as two zero numbers.
        // The list is in call order: amount 2 from the first thresholds, amount 4 from the second,
        // bid 3, then the show.
        const std::vector<chip_sent_records::Bytes> expected = { Ints({ 3, 2, 1 }), Ints({ 3, 4, 1 }), Ints({ 3, 3, 0, 0 }), Ints({ 3, 1 }) };
        EXPECT_EQ(sent.Records(expected.size()), expected);
        // The instance is static and would otherwise still name this case's root when the next
        // case runs.
        game::GameRoot::SetInstanceForTests(nullptr);
    }

    // Level 3 enlarges the button at index 2 to 1.3. Level 5 enlarges none and must also bring
    // index 2 back to 1.0, so a press has to set the other buttons' scales and not just its own.
    // The amount still follows the level: index 4 of the thresholds.
    TEST_F(ChipGameRulesBTest, StakeButtonsGrowTheLevelUpToFourAndLevelFiveSendsTheFifthAmount)
    {
        rules->OnStakeButton(3);
        for (int32_t j = 0; j < ChipGameRulesB::kStakeButtons; ++j)
            EXPECT_FLOAT_EQ(view->stakeButtons->at(j)->get_transform()->get_localScale().x, j == 2 ? 1.3f : 1.0f) << j;
        rules->OnStakeButton(5);
        for (int32_t j = 0; j < ChipGameRulesB::kStakeButtons; ++j)
            EXPECT_FLOAT_EQ(view->stakeButtons->at(j)->get_transform()->get_localScale().x, 1.0f) << j;
        EXPECT_EQ(rules->stakeRecord.amount, rules->chipThresholds->at(4));
    }

    // Bid 255 selects a fixed text; an ordinary bid is the prefix followed by its number.
    // chatLines is static and must be null on entry: the refused code 5 has to leave it null and
    // log nothing, and the first accepted text creates the list.
    TEST_F(ChipGameRulesBTest, BidTextsAndTextCodes)
    {
        EXPECT_EQ(Utf8(rules->GetBidText(255)), texts::kBidFixedText);
        EXPECT_EQ(Utf8(rules->GetBidText(3)), std::string(texts::kBidPrefix) + "3");
        EXPECT_EQ(rules->DigitChar(7), u'7');
        rules->OnTextMessage(Str("hello"), 5);
        EXPECT_EQ(ChipGameViewB::chatLines.Get(), nullptr) << "code 5 is not variant B's";
        EXPECT_EQ(s_Lines.size(), 0u);
        rules->OnTextMessage(Str("hello"), 0);
        ASSERT_NE(ChipGameViewB::chatLines.Get(), nullptr);
        EXPECT_EQ(Utf8(ChipGameViewB::chatLines->get_Item(0)), "hello");
    }

    // View position 2 reads index 1, as seat 2 sits there in this fixture. Position 0 has no seat,
    // so the answer is 0 with one log line and not a read before the array. The count of 1 also
    // shows that the good lookup logged nothing.
    TEST_F(ChipGameRulesBTest, AHandTypeAtAPositionWithoutASeatIsZeroAndLogged)
    {
        rules->table.state.handTypes->at(1) = 7;
        EXPECT_EQ(rules->GetHandTypeAtView(2), 7);
        EXPECT_EQ(rules->GetHandTypeAtView(0), 0);
        EXPECT_EQ(LinesWith(ChipGameRulesB::kNoSeatAtView), 1);
    }

    // [SECTION] The receive path
    TEST_F(ChipGameRulesBTest, A268ByteTableReplacesTheTableAndShowsItsPhase)
    {
        // The order is set before the message arrives so that it agrees with the four-card phase
        // in the record.
        rules->optionB3 = ChipGameRulesB::kFourCardOrder;
        rules->optionsReadsLeft = 0;
        game::ChipBTableRecord t = Table();
        t.state.phase = ChipGameRulesB::kFourBanker;
        t.state.bankerSeat = 2;
        t.seats->at(1).marks->at(ChipBSeatEntry::kBid) = 3;
        // One call both replaces the table and updates the view; no separate refresh follows. The
        // record counts seats from 1 and the view's arrays count from 0, so banker seat 2 lights
        // the mark at index 1.
        rules->HandleMessage(Message(t));
        EXPECT_EQ(rules->table.state.bankerSeat, 2);
        EXPECT_TRUE(Shown(view->bankerMarks->at(1)));
        EXPECT_TRUE(Shown(view->bidLabels->at(1))) << "the banker's bid label";
    }

    // A record is taken whole or not at all. Banker seat 6 and hand type 14 are outside the
    // accepted ranges, and each case spoils one field only, so the logged name must be that
    // field's.
    TEST_F(ChipGameRulesBTest, ARecordOutOfRangeOrOfAnotherLengthLeavesTheTable)
    {
        struct Case
        {
            const char* name;
            int32_t bankerSeat, handType;
        };
        const Case cases[] = { { "bankerSeat", 6, 0 }, { "handTypes", 1, 14 } };
        for (const Case& c : cases)
        {
            s_Lines.clear();
            game::ChipBTableRecord t = Table();
            // The phase is filled in so that a record taken in spite of its bad field would show
            // there; the table's own phase is still 0.
            t.state.phase = ChipGameRulesB::kFiveStaking;
            t.state.bankerSeat = (uint8_t)c.bankerSeat;
            t.state.handTypes->at(4) = (uint8_t)c.handType;
            rules->HandleMessage(Message(t));
            EXPECT_EQ(rules->table.state.phase, 0) << c.name;
            EXPECT_EQ(LinesWith(std::string(ChipGameRulesB::kRecordDropped) + "268 " + c.name), 1) << c.name;
        }
        // Twelve bytes decode properly but have the wrong length for a table, while the second
        // text cannot be decoded at all. Only the second adds a kNotBase64 line, and neither may
        // raise.
        rules->HandleMessage(System::Convert::ToBase64String(Array<uint8_t>::New(12)));
        rules->HandleMessage(Str("not base64!"));
        EXPECT_EQ(rules->table.state.phase, 0);
        EXPECT_EQ(LinesWith(ChipGameRulesB::kNotBase64), 1);
    }

    // Enter must reset first and replay the kept messages afterwards. In the other order the reset
    // would wipe the table just received, and banker seat 3 would be lost.
    TEST_F(ChipGameRulesBTest, EnteringResetsTheRecordsBeforeTheKeptTablesReplay)
    {
        rules->optionsReadsLeft = 0;
        rules->optionB3 = ChipGameRulesB::kFourCardOrder;
        rules->table.state.handTypes->at(4) = 9;  // left from before: the reset clears it
        game::ChipBTableRecord t = Table();
        t.state.phase = ChipGameRulesB::kFourBanker;
        t.state.bankerSeat = 3;
        // The list can still be null here, so it is made on demand.
        if (api->pendingMessages.Get() == nullptr)
            api->pendingMessages = New<game::RequestApi::MessageList>();
        api->pendingMessages->Add(New<game::ReceivedMessage>(New<game::MsgHead>(5004), Message(t)));
        rules->Enter();
        EXPECT_EQ(rules->table.state.bankerSeat, 3) << "the kept table arrives after the reset";
        EXPECT_EQ(rules->table.state.handTypes->at(4), 0);
        EXPECT_TRUE(Shown(view->bankerMarks->at(2)));
        // Detaches the rules again after Enter, before the case's objects go away.
        rules->Unsubscribe();
    }

    // [SECTION] Chips
    TEST_F(ChipGameRulesBTest, TheBreakdownTakesTheKindsOfEachDigitCount)
    {
        // AmountToChips returns one array with two uses: index 0 holds how many different kinds
        // occur, and index k from 1 to kChipKinds holds the number of chips of kind k.
        struct Case
        {
            int32_t amount, optionB2;
            std::vector<std::pair<int32_t, int32_t>> chips;  // (kind, count)
        };
        // The results take the largest chips first: 750 is one 500 (kind 6) and five 50s (kind 5).
        // With optionB2 1, amounts 3 and 4 are single chips of kinds 3 and 4. In the last case 246
        // chips of 500000 leave 456789; four of 100000 and one of 50000 leave 6789; 5000, 1000 and
        // 500 leave 289; then five 50s, three 10s, one 5 and two 2s. Kind 9 is not needed.
        const Case cases[] = {
            { 7, 0, { { 3, 1 }, { 2, 1 } } },
            { 1, 0, { { 1, 1 } } },
            { 3, 1, { { 3, 1 } } },
            { 4, 1, { { 4, 1 } } },
            { 75, 0, { { 4, 7 }, { 3, 1 } } },
            { 750, 0, { { 6, 1 }, { 5, 5 } } },
            { 123456789, 0, { { 12, 246 }, { 11, 4 }, { 10, 1 }, { 8, 1 }, { 7, 1 }, { 6, 1 }, { 5, 5 }, { 4, 3 }, { 3, 1 }, { 2, 2 } } },
        };
        for (const Case& c : cases)
        {
            rules->optionB2 = c.optionB2;
            ChipGameRulesB::Ints counts = rules->AmountToChips(c.amount);
            int32_t covered = 0, kinds = 0;
            for (const auto& [kind, count] : c.chips)
            {
                EXPECT_EQ(counts->at(kind), count) << c.amount << " kind " << kind;
                kinds += 1;
            }
            // The listed kinds were matched above, so a chip of an unlisted kind would make this
            // sum larger than the listed one. For amount 7 both are 2.
            for (int32_t k = 1; k <= ChipGameRulesB::kChipKinds; ++k)
                covered += counts->at(k);
            EXPECT_EQ(counts->at(0), kinds) << c.amount;
            int32_t listed = 0;
            for (const auto& [kind, count] : c.chips)
                listed += count;
            EXPECT_EQ(covered, listed) << c.amount << ": no other kinds";
        }
    }

    TEST_F(ChipGameRulesBTest, TheHighestKindByDigitCountAndOption)
    {
        struct Case
        {
            int32_t amount, optionB2, kind;
        };
        // Neighbours such as 499 and 500 or 49999 and 50000 stand on either side of a change of
        // kind. 0 means no kind: amount 0 gives it, and so does the ten-digit amount, although
        // nine digits still give kind 12. The option matters for 3, which is kind 2 without it and
        // kind 3 with it.
        const Case cases[] = { { 0, 0, 0 },      { 1, 0, 1 },          { 3, 0, 2 },         { 3, 1, 3 },         { 6, 0, 5 },
                               { 75, 0, 6 },     { 499, 0, 5 },        { 500, 0, 6 },       { 4999, 0, 7 },      { 5000, 0, 8 },
                               { 49999, 0, 9 },  { 50000, 0, 10 },     { 499999, 0, 11 },   { 123456789, 0, 12 }, { 1000000000, 0, 0 } };
        for (const Case& c : cases)
        {
            rules->optionB2 = c.optionB2;
            EXPECT_EQ(rules->TopChipKind(c.amount), c.kind) << c.amount << " option " << c.optionB2;
        }
    }
}
}
