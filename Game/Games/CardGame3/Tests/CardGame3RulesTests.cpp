// The bull table's rules object: creation and registration, construction and the record
// reset, card faces and render queues, the bull rule (checked over every five-card hand),
// hand layout, area rotation, the number helpers and the name decoding.
#include <iconv.h>

#include <string>
#include <vector>

#include "Game/Games/CardGame3/CardGame3Texts.h"
#include "Game/Games/CardGame3/Tests/CardGame3Rig.h"

QUORAX_REGISTER(card_game3_rig::SeatedRules, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace card_game3_rules_tests
{
    using namespace card_game3_rig;
    using game::cardgame3::kAreaCount;
    using quorax_test::Utf8;

    // Compared as a whole with the raised message, so the wording and the full stop have to stay
    // exactly as they are.
    constexpr const char* kMarshalError =
        "Type could not be marshaled because the length of an embedded array instance does not match the declared length in the layout.";

    // [SECTION] Creation, construction and the records
    TEST_F(CardGame3RulesTest, TheFirstAccessCreatesOneRulesObjectAndRegistersIt)
    {
        // Nothing may be registered at this point, or EnsureCurrent would hand back the existing
        // object and creation would not be tested.
        game::TableRulesBase::SetCurrent(nullptr);
        Ref<CardGame3Rules> first = CardGame3Rules::EnsureCurrent();
        ASSERT_NE(nullptr, first.Get());
        EXPECT_EQ(first.Get(), CardGame3Rules::get_Current().Get());
        // The two getters return references of different types, so the addresses are compared as
        // plain pointers: both must name the same object.
        EXPECT_EQ((void*)first.Get(), (void*)game::TableRulesBase::get_Current().Get());
        EXPECT_EQ(first.Get(), CardGame3Rules::EnsureCurrent().Get());

        // Another table's rules are not this game's: a new one takes their place.
        game::TableRulesBase::SetCurrent(New<game::NamedRulesBase>());
        // The getter answers null for a rules object of another type instead of treating it as
        // this game's. EnsureCurrent relies on that to know that it must create one.
        EXPECT_EQ(nullptr, CardGame3Rules::get_Current().Get());
        Ref<CardGame3Rules> second = CardGame3Rules::EnsureCurrent();
        EXPECT_NE(first.Get(), second.Get());
        EXPECT_EQ(second.Get(), CardGame3Rules::get_Current().Get());
    }

    TEST_F(CardGame3RulesTest, ConstructionSetsTheStartingValues)
    {
        EXPECT_EQ(10000000, rules->betLimit);
        EXPECT_EQ(1, rules->roundFlag);
        EXPECT_EQ(1, rules->pageIndex);
        EXPECT_EQ(-100, rules->seatNoticeGuard);
        EXPECT_EQ(500000, rules->amountThreshold);
        // For these counters -1 means off. A start value of 0 could be taken for a counter that
        // has run down.
        for (int32_t value : { rules->hideTicksA, rules->autoBetRounds, rules->autoPlayOffTicks, rules->noticeClearTicks,
                               rules->dealDoneTicks, rules->betError })
            EXPECT_EQ(-1, value);
        EXPECT_EQ(200000000, rules->bankerCoinThresholds->at(0));
        EXPECT_EQ(300000000, rules->bankerCoinThresholds->at(1));
        EXPECT_EQ(5000000, rules->coinLevels->at(1));
        EXPECT_EQ(40, rules->nameTable->get_Length());
        EXPECT_EQ(200, rules->playerNames->get_Length());
        // The card values are an array of arrays; checking the last hand shows that the inner
        // arrays exist too, not just the outer one.
        EXPECT_EQ(5, rules->handCardValues->at(4)->get_Length());
        EXPECT_EQ(5, rules->get_SeatData()->get_Length());
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_NE(nullptr, rules->get_SeatData()->at(i).Get());
        EXPECT_EQ(5, CardGame3Rules::dealOrderTable->at(4)->get_Length());
        EXPECT_EQ(6, CardGame3Rules::chipButtonNames->get_Length());
        // StructToBytes refuses arrays of the wrong length, so getting 80 bytes proves that
        // construction alone prepared this record, without ResetRecords.
        EXPECT_EQ(80, game::GameUtil::StructToBytes(rules->lastMultiBet)->get_Length());
    }

    TEST_F(CardGame3RulesTest, ResetRecordsGivesEveryArrayItsWireLength)
    {
        // The seat that the rig's look-up will report. The reset must run that look-up once and
        // keep its answer as my seat.
        rules->foundSeat = 3;
        rules->ResetRecords();
        EXPECT_EQ(1, rules->lookups);
        EXPECT_EQ(3, rules->mySeatValue);
        // The handler tells messages apart by their byte count, so a record whose size changed
        // would no longer match its message. The sizes below pin the layouts down.
        EXPECT_EQ(28168, game::GameUtil::StructToBytes(rules->liveTable)->get_Length());
        EXPECT_EQ(8168, game::GameUtil::StructToBytes(rules->lastSnapshot)->get_Length());
        EXPECT_EQ(4, game::GameUtil::StructToBytes(rules->seatNotice)->get_Length());
        EXPECT_EQ(44, game::GameUtil::StructToBytes(rules->lastBet)->get_Length());
        EXPECT_EQ(80, game::GameUtil::StructToBytes(rules->lastMultiBet)->get_Length());
        EXPECT_EQ(64, game::GameUtil::StructToBytes(rules->betTotals)->get_Length());
        EXPECT_EQ(8004, game::GameUtil::StructToBytes(rules->winnerList)->get_Length());
        EXPECT_EQ(3404, game::GameUtil::StructToBytes(rules->nameList)->get_Length());
        EXPECT_EQ(12, game::GameUtil::StructToBytes(rules->seatTriple)->get_Length());
        EXPECT_EQ(48, game::GameUtil::StructToBytes(rules->seatAmounts)->get_Length());
        EXPECT_EQ(8, game::GameUtil::StructToBytes(rules->seatPair)->get_Length());
        EXPECT_EQ(36, game::GameUtil::StructToBytes(rules->namedCounter)->get_Length());
        EXPECT_EQ(88, game::GameUtil::StructToBytes(rules->roundReview)->get_Length());
        EXPECT_EQ(288, rules->State().trendA->get_Length());
        // Index 199 is the last of the 200 seats, so the inner arrays must have been filled in for
        // the whole table.
        EXPECT_EQ(10, rules->liveTable.seats->at(199).flags10->get_Length());
        EXPECT_EQ(5, rules->lastSnapshot.seats->at(199).flags->get_Length());

        // An array of another length is refused, and the reset mends it.
        rules->lastMultiBet.areaTotals = Array<int32_t>::New(3);
        rules->State().autoBet = Array<int32_t>::New(4);
        EXPECT_EQ(kMarshalError, quorax_test::RaisedMessage<System::ArgumentException>(
                                     [&] { game::GameUtil::StructToBytes(rules->lastMultiBet); }));
        EXPECT_EQ(kMarshalError, quorax_test::RaisedMessage<System::ArgumentException>(
                                     [&] { game::GameUtil::StructToBytes(rules->liveTable); }));
        // The reset replaces the arrays instead of only clearing their values, so it also repairs
        // a wrong length.
        rules->ResetRecords();
        EXPECT_EQ(4, rules->lastMultiBet.areaTotals->get_Length());
        EXPECT_EQ(5, rules->State().autoBet->get_Length());
    }

    TEST_F(CardGame3RulesTest, AReviewWhoseFirstCardIsZeroIsNoReview)
    {
        rules->ResetRecords();
        EXPECT_FALSE(rules->HasRoundReview());
        // A second card alone does not count. The first card decides, as no real card has the
        // value 0.
        rules->roundReview.cards->at(1) = 7;
        EXPECT_FALSE(rules->HasRoundReview());
        rules->roundReview.cards->at(0) = 12;
        EXPECT_TRUE(rules->HasRoundReview());
    }

    // [SECTION] Card faces and render queues
    TEST_F(CardGame3RulesTest, CardFacesSpritesAndRenderQueues)
    {
        struct Case
        {
            int32_t value, index, sprite;
        };
        // The index is (value - 1) % 54, so 55 starts again at 0 and 108 gives 53. Just 10000 to
        // 10002 have faces of their own at 54 to 56; 10003 follows the rule again, 10002 % 54 =
        // 12. The sprite number is the index plus one.
        for (const Case& c : { Case{ 54, 53, 54 }, Case{ 108, 53, 54 }, Case{ 10000, 54, 55 }, Case{ 10001, 55, 56 },
                               Case{ 10002, 56, 57 }, Case{ 55, 0, 1 }, Case{ 1, 0, 1 }, Case{ 53, 52, 53 }, Case{ 10003, 12, 13 } })
        {
            EXPECT_EQ(c.index, CardGame3Rules::CardIndex(c.value)) << c.value;
            EXPECT_EQ(c.sprite, CardGame3Rules::CardSpriteNumber(c.value)) << c.value;
        }
        namespace texts = game::cardgame3::texts;
        // Names and queues are two tables matched by position, so a name added to one needs its
        // queue at the same place in the other.
        for (size_t i = 0; i < std::size(texts::kRendererNames); ++i)
            EXPECT_EQ(texts::kRenderQueues[i], CardGame3Rules::RenderQueueFor(StringRef(QuoraxStringNew(texts::kRendererNames[i]))));
        // Literal numbers for two entries, because the loop compares the table with itself and
        // would not notice a changed value. Unknown names and null get 3025.
        EXPECT_EQ(3010, texts::kRenderQueues[0]);
        EXPECT_EQ(3024, texts::kRenderQueues[10]);
        EXPECT_EQ(3025, CardGame3Rules::RenderQueueFor(StringRef(QuoraxStringNew("somewhere"))));
        EXPECT_EQ(3025, CardGame3Rules::RenderQueueFor(nullptr));
    }

    // [SECTION] The bull rule
    TEST_F(CardGame3RulesTest, HandCodesAndBullNumbers)
    {
        struct Case
        {
            std::vector<int32_t> cards;
            int32_t code, bull;
        };
        // The first three cards must sum to a multiple of ten; the last two give the bull. For 5,
        // 2, 3, 20, 11 the points are 5 + 2 + 3 = 10 and 7 + 10 = 17, so bull 7 and code 14 - 7 =
        // 7. In 1, 2, 3, 4, 5 the cards 2, 3 and 5 would make ten, but they do not stand first, so
        // there is no bull.
        for (const Case& c : { Case{ { 13, 26, 39, 1, 9 }, 4, 10 }, Case{ { 1, 2, 3, 4, 5 }, 14, 0 }, Case{ { 5, 2, 3, 20, 11 }, 7, 7 },
                               Case{ { 10, 11, 12, 13, 1 }, 13, 1 }, Case{ { 1, 4, 5, 9, 9 }, 6, 8 }, Case{ { -3, 4, 6, 1, 1 }, 12, 2 } })
        {
            EXPECT_EQ(c.code, CardGame3Rules::EvaluateHand(HandText(c.cards))) << Utf8(HandText(c.cards));
            EXPECT_EQ(c.bull, rules->GetHandBull(HandText(c.cards), 0)) << Utf8(HandText(c.cards));
        }
        // Not five numbers: no bull, never an index fault.
        EXPECT_EQ(14, CardGame3Rules::EvaluateHand(HandText({ 13, 26, 39, 1 })));
        EXPECT_EQ(14, CardGame3Rules::EvaluateHand(StringRef(QuoraxStringNew("13/26/x/1/9"))));
        EXPECT_EQ(0, rules->GetHandBull(System::String::Empty(), 0));
        EXPECT_EQ(0, rules->GetHandBull(nullptr, 0));

        // With a hand number the valued cards of that hand are read.
        rules->ResetRecords();
        // The two sets of hand 3 differ so that the answer tells which one was read: the cards
        // stored with false make bull 10, those stored with true make none.
        SetHand(3, { 13, 26, 39, 1, 9 }, false);
        SetHand(3, { 1, 2, 3, 4, 5 }, true);
        EXPECT_EQ("13/26/39/1/9", Utf8(rules->GetHandText(3, false)));
        EXPECT_EQ(10, rules->GetHandBull(System::String::Empty(), 3));
        // Hand and card are both counted from 1, so card 3 is 39. A hand outside the five gives 0,
        // which no real card uses.
        EXPECT_EQ(39, rules->GetCard(3, 3, false));
        EXPECT_EQ(5, rules->GetCard(3, 5, true));
        EXPECT_EQ(0, rules->GetCard(6, 1, true));
    }

    // Every five-card hand of a 52-card deck (values 1..52, in increasing order) against a
    // reading of the rule written here.
    TEST_F(CardGame3RulesTest, EveryFiveCardHandFollowsTheBullRule)
    {
        // The remainder by 13 is the rank: 1 to 9 count as themselves, while 10, 11, 12 and the
        // remainder 0 of a 13 count as ten.
        auto points = [](int32_t v) {
            const int32_t r = v % 13;
            return r >= 1 && r <= 9 ? r : 10;
        };
        // Indexed by the last digit of the sum of the last two cards. Each code is 14 minus that
        // digit, except that 0 is the best bull, ten, with code 4.
        const int32_t codeBySum[10] = { 4, 13, 12, 11, 10, 9, 8, 7, 6, 5 };
        int64_t hands = 0, mismatches = 0;
        int32_t c[5];
        // The upper limits leave room for the cards still to come: the first stops at 48 so that
        // 49 to 52 can follow. Each set of five cards is visited once.
        for (c[0] = 1; c[0] <= 48; ++c[0])
            for (c[1] = c[0] + 1; c[1] <= 49; ++c[1])
                for (c[2] = c[1] + 1; c[2] <= 50; ++c[2])
                    for (c[3] = c[2] + 1; c[3] <= 51; ++c[3])
                        for (c[4] = c[3] + 1; c[4] <= 52; ++c[4])
                        {
                            ++hands;
                            const bool triple = (points(c[0]) + points(c[1]) + points(c[2])) % 10 == 0;
                            const int32_t expectCode = triple ? codeBySum[(points(c[3]) + points(c[4])) % 10] : 14;
                            const StringRef text = HandText({ c[0], c[1], c[2], c[3], c[4] });
                            const int32_t code = CardGame3Rules::EvaluateHand(text);
                            const int32_t bull = rules->GetHandBull(text, 0);
                            // A check without the code table: whatever code other than 14 comes
                            // back, the first three cards must really make a multiple of ten.
                            const bool claimedTriple = code == 14 || (points(c[0]) + points(c[1]) + points(c[2])) % 10 == 0;
                            if (code != expectCode || bull != 14 - expectCode || !claimedTriple)
                                if (++mismatches <= 5)
                                    ADD_FAILURE() << Utf8(text) << " code " << code << " bull " << bull;
                        }
        // 52 cards taken five at a time give 2598960 hands, so a wrong loop limit cannot pass
        // unnoticed.
        EXPECT_EQ(2598960, hands);
        EXPECT_EQ(0, mismatches);
    }

    TEST_F(CardGame3RulesTest, ArrangeHandPutsTheTenSumTripleFirst)
    {
        rules->ResetRecords();
        struct Case
        {
            std::vector<int32_t> cards, row;
        };
        // Points 1, 9, 5, 10, 4 find (1, 2, 4); the others each take their candidate; none takes (2, 3, 4).
        for (const Case& c : { Case{ { 1, 9, 5, 13, 4 }, { 1, 9, 13, 5, 4 } }, Case{ { 2, 3, 5, 7, 8 }, { 2, 3, 5, 7, 8 } },
                               Case{ { 1, 2, 4, 5, 6 }, { 1, 4, 5, 2, 6 } }, Case{ { 1, 2, 3, 4, 6 }, { 2, 3, 4, 1, 6 } } })
        {
            SetHand(2, c.cards, true);
            rules->ArrangeHand(2);
            std::vector<int32_t> row;
            // ArrangeHand changes the stored hand itself and returns nothing here, so the row is
            // read back from the values; hand 2 is index 1.
            for (int32_t k = 0; k < 5; ++k)
                row.push_back(rules->handCardValues->at(1)->at(k));
            EXPECT_EQ(c.row, row);
        }
    }

    // [SECTION] Areas and numbers
    TEST_F(CardGame3RulesTest, AreasRotateByMySeat)
    {
        // Rows are my seat and columns the table's area. The view area is (area - seat + 4) % 4 +
        // 1, so my own area always comes out as 1: for seat 3, area 3 gives 1 and area 1 gives 3.
        // FromViewArea must undo it.
        const int32_t expected[4][4] = { { 1, 2, 3, 4 }, { 4, 1, 2, 3 }, { 3, 4, 1, 2 }, { 2, 3, 4, 1 } };
        for (int32_t seat = 1; seat <= 4; ++seat)
        {
            rules->mySeatValue = seat;
            for (int32_t area = 1; area <= kAreaCount; ++area)
            {
                EXPECT_EQ(expected[seat - 1][area - 1], rules->ToViewArea(area)) << seat << " " << area;
                EXPECT_EQ(area, rules->FromViewArea(expected[seat - 1][area - 1])) << seat << " " << area;
            }
            EXPECT_EQ(0, rules->ToViewArea(0));
            EXPECT_EQ(0, rules->ToViewArea(5));
            EXPECT_EQ(0, rules->FromViewArea(5));
        }
        // Seat 7 has no area of its own, so the result is 0. The seat is known, though, and no
        // look-up may run for it.
        rules->mySeatValue = 7;
        EXPECT_EQ(0, rules->ToViewArea(1));
        EXPECT_EQ(0, rules->lookups);

        // No seat yet: the look-up runs first.
        rules->mySeatValue = 0;
        EXPECT_EQ(0, rules->ToViewArea(1));
        EXPECT_EQ(1, rules->lookups);
        rules->foundSeat = 3;
        EXPECT_EQ(3, rules->ToViewArea(1));
        EXPECT_EQ(2, rules->lookups);
    }

    TEST_F(CardGame3RulesTest, NumberHelpers)
    {
        struct Case
        {
            int32_t n;
            float scaled;
            int32_t digits;
        };
        // Numbers of 3 to 8 digits are scaled to one digit before the point: 2500 gives 2.5.
        // Shorter and longer ones give 0. Zero and negative numbers count as having no digits.
        for (const Case& c : { Case{ 123456, 1.23456f, 6 }, Case{ 99, 0.0f, 2 }, Case{ 100, 1.0f, 3 }, Case{ 2500, 2.5f, 4 },
                               Case{ 12345678, 1.2345678f, 8 }, Case{ 123456789, 0.0f, 9 }, Case{ 0, 0.0f, 0 }, Case{ -500, 0.0f, 0 } })
        {
            EXPECT_FLOAT_EQ(c.scaled, CardGame3Rules::ScaleForDisplay(c.n)) << c.n;
            EXPECT_EQ(c.digits, CardGame3Rules::CountDigits(c.n)) << c.n;
        }
        // The same range of 3 to 8 digits holds here; 2 and 9 lie just outside it and give 0.
        EXPECT_EQ(1, CardGame3Rules::DigitsMinusTwo(3));
        EXPECT_EQ(6, CardGame3Rules::DigitsMinusTwo(8));
        EXPECT_EQ(0, CardGame3Rules::DigitsMinusTwo(2));
        EXPECT_EQ(0, CardGame3Rules::DigitsMinusTwo(9));
        EXPECT_EQ(10, CardGame3Rules::CardPoints(13));
        EXPECT_EQ(10, CardGame3Rules::CardPoints(12));
        // 22 % 13 = 9, so the points follow the rank and not the suit. A value below zero is worth
        // nothing, which the hand beginning with -3 depends on.
        EXPECT_EQ(9, CardGame3Rules::CardPoints(22));
        EXPECT_EQ(0, CardGame3Rules::CardPoints(-1));
        int32_t tens = 0, ones = 0;
        CardGame3Rules::SplitTens(47, tens, ones);
        EXPECT_EQ(4, tens);
        EXPECT_EQ(7, ones);
        // The flag chooses between the digit's value and its character code, 53 for '5'.
        EXPECT_EQ(5, CardGame3Rules::DigitValue(u'5', true));
        EXPECT_EQ(53, CardGame3Rules::DigitValue(u'5', false));
    }

    // [SECTION] Names
    std::string IconvGbk(const std::string& bytes)
    {
        // The system library serves as a second decoder, so the expected names do not come from
        // the code under test.
        iconv_t cd = iconv_open("UTF-8", "GBK");
        // Four output bytes for every input byte, and a few more, are enough for the UTF-8 text of
        // these names.
        std::string in = bytes, out(bytes.size() * 4 + 4, '\0');
        char* inp = in.data();
        char* outp = out.data();
        size_t inLeft = in.size(), outLeft = out.size();
        iconv(cd, &inp, &inLeft, &outp, &outLeft);
        iconv_close(cd);
        // iconv lowers outLeft by what it writes, so the remainder is unused room and has to be
        // cut off before comparing.
        out.resize(out.size() - outLeft);
        return out;
    }

    Ref<Array<uint8_t>> NameBytes(const std::string& bytes)
    {
        // The name field is 17 bytes long and starts as zeros, so a shorter name ends in a zero,
        // which is where decoding stops. Bytes beyond 17 are dropped.
        Ref<Array<uint8_t>> name = Array<uint8_t>::New(17);
        for (size_t i = 0; i < bytes.size() && i < 17; ++i)
            name->at((int32_t)i) = (uint8_t)bytes[i];
        return name;
    }

    TEST_F(CardGame3RulesTest, NamesDecodeAsTheGameEncoding)
    {
        // Two names of double-byte characters (and one with letters), zero-padded to 17 bytes.
        for (const std::string& name : { std::string("\xD5\xC5\xC8\xFD"), std::string("\xC0\xEE\xCB\xC4\x41\x62\x31\xCD\xF5\xCE\xE5") })
        {
            const std::string decoded = Utf8(CardGame3Rules::DecodeText(NameBytes(name)));
            EXPECT_EQ(IconvGbk(name), decoded);
            // If both decoders failed and returned nothing, the comparison above would still pass;
            // this rules that out.
            EXPECT_FALSE(decoded.empty());
        }
        // Cut mid-character: the whole characters stay, the lead byte goes.
        const std::string whole = "\xD5\xC5\xC8\xFD";
        // A name cut at a byte limit can end in half a character. That half must vanish without
        // damaging the two characters before it.
        EXPECT_EQ(IconvGbk(whole), Utf8(CardGame3Rules::DecodeText(NameBytes(whole + "\xCB"))));
        // The text stops at the first zero.
        EXPECT_EQ(IconvGbk("\xD5\xC5"), Utf8(CardGame3Rules::DecodeText(NameBytes(std::string("\xD5\xC5\0\xC8\xFD", 5)))));
        // Null, an array without bytes and a field of zeros must all give an empty name, not an
        // exception, since an empty seat has no name to show.
        EXPECT_EQ("", Utf8(CardGame3Rules::DecodeText(nullptr)));
        EXPECT_EQ("", Utf8(CardGame3Rules::DecodeText(Array<uint8_t>::New(0))));
        EXPECT_EQ("", Utf8(CardGame3Rules::DecodeText(Array<uint8_t>::New(17))));
        EXPECT_EQ("Ab1", Utf8(CardGame3Rules::EncodeTextBytes(StringRef(QuoraxStringNew("Ab1")))));
    }
}
