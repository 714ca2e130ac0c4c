// Card table game 4's table messages: each record length and what it runs, the play texts'
// cleaning, dropped and failing messages, the baseline, and the play and settlement sends.
#include "Game/Games/CardGame4/Tests/CardGame4TableRig.h"

namespace card_game4_message_tests
{
    using namespace card_game4_rig;
    using quorax_test::Utf8;

    // Fixture that binds the table before each test, so that messages fed to the rules reach a
    // view whose calls are recorded.
    class CardGame4MessageTest : public CardGame4Test
    {
    protected:
        void SetUp() override
        {
            CardGame4Test::SetUp();
            Bind();
        }
        // The step of phase 0 calls SetIdle, so this count tells how many messages with a stored
        // phase of 0 ran their step.
        int32_t WaitingSteps() { return CallCount("CardGame4View.SetIdle()"); }
        // Puts the text's length in front as one character, the form in which card texts travel.
        // The length must fit in one char.
        static std::string Prefixed(const std::string& text) { return std::string(1, (char)text.size()) + text; }
    };

    // The record type is told by its length alone. State, deck and snapshot messages run the phase
    // step, as does an unknown length; the seat and settlement records only store their values.
    // The running step count below shows which is which.
    TEST_F(CardGame4MessageTest, EachRecordLengthIsTakenAndOnlyStateLengthsRunThePhaseStep)
    {
        game::CardGame4State s = State(0);
        s.currentSeat = 4;
        s.tableInfo2 = 77;
        s.scored->at(4) = 1;
        Feed(s);
        EXPECT_EQ(4, rules->state.currentSeat);
        EXPECT_EQ(77, rules->state.tableInfo2);
        EXPECT_EQ(1, rules->state.scored->at(4));
        EXPECT_EQ(1, WaitingSteps());
        EXPECT_EQ(1, CallCount("CardGame4View.OnRecordReceived()"));

        game::CardGame4Deck d = Deck();
        // Index 324 is the last of the 325 cards, so this also checks that the deck is copied to
        // its very end.
        d.cards->at(324).rank = 17;
        d.cards->at(324).seat = 2;
        Feed(d);
        EXPECT_EQ(17, rules->deck.cards->at(324).rank);
        // A deck message carries no phase; the step that runs is that of the state stored by the
        // message before.
        EXPECT_EQ(2, WaitingSteps());

        game::CardGame4Snapshot both{};
        both.state = State(0);
        both.state.currentSeat = 2;
        both.deck = Deck();
        Give(both.deck, 3, 9, 2);
        Feed(both);
        EXPECT_EQ(2, rules->state.currentSeat);
        // No test code calls AnalyseHand here: the snapshot itself must lead to the analysis of
        // seat 3's new cards.
        EXPECT_EQ(9, rules->GroupAt(3, 0).rank);  // my hand analysed
        EXPECT_EQ(2, rules->GroupAt(3, 0).count);
        EXPECT_EQ(3, WaitingSteps());

        // 12 bytes: no record, the stored state's step still runs.
        rules->OnTableMessage(Base64(Bytes(12, 7)));
        EXPECT_EQ(2, rules->state.currentSeat);
        EXPECT_EQ(4, WaitingSteps());

        // A record of one seat number; it sets the dealer and leaves the stored state alone.
        Feed(game::CardGame4Seat{ 5 });
        EXPECT_EQ(5, rules->dealerSeat);
        rules->levelRate = 1;
        Feed(game::CardGame4Settle{ 1, 10, 20, 30 });
        EXPECT_EQ(1, rules->settle.seat);
        EXPECT_EQ(30, rules->settle.tally);
        EXPECT_EQ(4, WaitingSteps());  // neither ran the step
        // Nothing at all: not even the step.
        rules->OnTableMessage(S(""));
        EXPECT_EQ(4, WaitingSteps());
    }

    TEST_F(CardGame4MessageTest, PlayTextsAreCleanedOfTheirLengthCharacter)
    {
        struct Case
        {
            std::string in, out;
        };
        std::string fifteen;
        for (int32_t i = 0; i < 15; ++i)
            fifteen += (i == 0 ? "" : "/") + std::to_string(301 + i);
        // A first character counts as a length when it is a control character or when it equals
        // the number of characters after it. "12/34/5" stays whole because '1' is 49 and six
        // characters follow. Fifteen ids of three digits with 14 slashes make 59 characters, so
        // their prefix is ';'. In the last case '0' is 48 and exactly 48 characters follow, so it
        // is removed although it could be text.
        for (const Case& c : { Case{ "\x07" "12/34/5", "12/34/5" }, Case{ "12/34/5", "12/34/5" }, Case{ "", "" },
                               Case{ "\x03" "1/2/3", "1/2" },       // a prefix shorter than the text
                               Case{ "\x09" "1/2", "1/2" },         // a prefix past the end takes what is there
                               Case{ Prefixed(fifteen), fifteen },  // a prefix of 59, itself a plain character
                               Case{ "3ab", "3ab" },
                               Case{ "0" + std::string(48, '1'), std::string(48, '1') } })  // the plain text that reads as prefixed
            EXPECT_EQ(c.out, Utf8(CardGame4Rules::CleanText(S(c.in.c_str())))) << c.in;

        // Through a state message: the 15 ids of a long play come back whole.
        game::CardGame4State s = State(7);
        // Both texts in the state are cleaned on arrival, so code that splits the stored ids never
        // meets the prefix.
        s.play.cards = S(Prefixed(fifteen).c_str());
        s.lead.cards = S("\x07" "12/34/5");
        Feed(s);
        EXPECT_EQ(fifteen, Utf8(rules->state.play.cards));
        EXPECT_EQ(15, rules->state.play.cards->Split(u'/')->get_Length());
        EXPECT_EQ("12/34/5", Utf8(rules->state.lead.cards));
    }

    TEST_F(CardGame4MessageTest, TextThatIsNotBase64IsDroppedAndTheNextMessageIsHandled)
    {
        rules->OnTableMessage(S("not base64!"));
        // The stored phase does not help here: a message that cannot be decoded ends before the
        // step, unlike one of unknown length.
        EXPECT_EQ(0, WaitingSteps());
        ASSERT_FALSE(Calls().errors.empty());
        EXPECT_EQ("CardGame4: a table message that is not Base64 was dropped", Calls().errors.back());
        Feed(State(0));
        EXPECT_EQ(1, WaitingSteps());
    }

    TEST_F(CardGame4MessageTest, AFailingStepIsLoggedInFourPartsAndTheNextMessageRuns)
    {
        // The fake view now fails when it is asked to show the hand, which stands for an error in
        // the middle of a phase 2 step.
        view->failPlayHand = true;
        game::CardGame4State s = State(2);
        s.play = game::CardGame4Play{ 4, 1, 9, S("\x01" "5") };
        s.currentSeat = 5;
        Feed(s);
        ASSERT_FALSE(Calls().errors.empty());
        EXPECT_EQ("CardGame4: the step of phase 2 failed: the hand cannot be shown", Calls().errors.back());
        view->failPlayHand = false;
        // The failure must not leave the handler stuck: the next state still runs its step and is
        // counted.
        Feed(State(0));
        EXPECT_EQ(1, WaitingSteps());
    }

    TEST_F(CardGame4MessageTest, ServerCardDataOutsideTheTableEndsTheStepWithALoggedError)
    {
        struct Case
        {
            const char* cards;
            const char* error;
        };
        // Card ids run from 1 to 325, so 400 and 0 lie just outside the range on either side. "ab"
        // is no number, so it fails while being read; its error line is compared only up to the
        // reason, whose wording is not fixed here.
        for (const Case& c : { Case{ "\x03" "400", "CardGame4: a card id outside the card table: 400" },
                               Case{ "\x03" "0/1", "CardGame4: a card id outside the card table: 0" },
                               Case{ "\x02" "ab", "CardGame4: the step of phase 2 failed: " } })
        {
            Calls().errors.clear();
            game::CardGame4State s = State(2);
            s.play = game::CardGame4Play{ 4, 1, 9, S(c.cards) };
            s.currentSeat = 5;
            Feed(s);
            ASSERT_FALSE(Calls().errors.empty()) << c.cards;
            bool found = false;
            // Searching backwards from position 0 can match only at the start, so this is a
            // starts-with test over all the logged lines.
            for (const std::string& line : Calls().errors)
                found = found || line.rfind(c.error, 0) == 0;
            EXPECT_TRUE(found) << c.cards;
        }
        // More than 80 cards in one seat's hand: the analysis fails and the row stays cleared.
        game::CardGame4Snapshot both{};
        both.state = State(0);
        both.deck = Deck();
        // One card more than the 80 a seat holds.
        Give(both.deck, 3, 9, 81);
        // A leftover rank is planted so that the 0 expected afterwards proves that the row was
        // cleared before the analysis failed.
        rules->GroupAt(3, 0).rank = 5;
        Feed(both);
        EXPECT_EQ(0, rules->GroupAt(3, 0).rank);
        // The limit's own message is the last line but one, as one further line is logged after
        // it.
        EXPECT_EQ("CardGame4: more cards in hand than a seat holds, seat 3", Calls().errors.at(Calls().errors.size() - 2));
    }

    TEST_F(CardGame4MessageTest, TheBaselineFollowsThePlayerCountInARoomWithTheOption)
    {
        struct Case
        {
            bool room, option;
            int32_t players, baseline;
        };
        // In a room with the option, 3, 4 and 5 players give 130, 125 and 120. Six players, or the
        // option switched off, leave the old value, and play outside a room sets 100.
        for (const Case& c : { Case{ true, true, 3, 130 }, Case{ true, true, 4, 125 }, Case{ true, true, 5, 120 }, Case{ true, true, 6, 77 },
                               Case{ true, false, 3, 77 }, Case{ false, true, 3, 100 } })
        {
            SeatInRoom(c.room);
            // A filled option text keeps the flag set on the next line from being read again out
            // of the room's options.
            rules->roomOptions = S("100000000");
            rules->optHighBaseline = c.option;
            // 77 is none of the values the rules assign, so finding it afterwards means that the
            // baseline was not touched.
            rules->baseline = 77;
            game::CardGame4State s = State(9);
            s.playerCount = (uint8_t)c.players;
            Feed(s);
            EXPECT_EQ(c.baseline, rules->baseline) << c.room << c.option << c.players;
        }
    }

    TEST_F(CardGame4MessageTest, APlayRebuildsTheFirst112BytesAndAPassOnAnEmptyTableIsNotSent)
    {
        rules->state = State(2);
        rules->state.currentSeat = 3;
        rules->state.cardsLeft->at(0) = 7;
        rules->state.play = game::CardGame4Play{ 3, 3, 7, S("1/2/3") };
        rules->SendPlay(true);
        ASSERT_EQ(1u, Calls().texts.size());
        const Bytes sent = Decode(Calls().texts[0]);
        ASSERT_EQ(808u, sent.size());
        // The expected head is three little-endian integers for seat, count and rank, then a text
        // field of 100 bytes from offset 12 that starts with the length 5. The bytes after the
        // text must be zero, since the whole head is compared.
        Bytes head(112, 0);
        head[0] = 3;
        head[4] = 3;
        head[8] = 7;
        head[12] = 5;
        const std::string text = "1/2/3";
        std::copy(text.begin(), text.end(), head.begin() + 13);
        EXPECT_EQ(head, Bytes(sent.begin(), sent.begin() + 112));
        // Byte 795 is the first cards-left entry, set to 7 above, which shows that the state
        // behind the rebuilt head is sent unchanged.
        EXPECT_EQ(7, sent[795]);  // the rest is the state

        // A pass with both counts 0 on my turn: nothing sent, two error lines.
        rules->SendPlay(false);
        EXPECT_EQ(1u, Calls().texts.size());
        ASSERT_GE(Calls().errors.size(), 2u);
        EXPECT_EQ("CardGame4: nothing to send: 3||0||0|0", Calls().errors[Calls().errors.size() - 2]);
        EXPECT_EQ("CardGame4: cards left: 7|0|0|0|0", Calls().errors.back());
        // Not my turn: the pass goes out.
        rules->state.currentSeat = 4;
        rules->SendPlay(false);
        ASSERT_EQ(2u, Calls().texts.size());
        // The pass carries seat 3, the sender, and not seat 4, whose turn it is.
        EXPECT_EQ(0, LastSent().play.count);
        EXPECT_EQ(3, LastSent().play.seat);
    }

    TEST_F(CardGame4MessageTest, APlayWhoseTextDoesNotFitIsNotSent)
    {
        rules->state = State(2);
        std::string ids;
        // 25 ids of three digits and 24 slashes make 99 characters; the added "/7" makes 101, and
        // with the prefix that is more than the field's 100 bytes.
        for (int32_t i = 0; i < 25; ++i)
            ids += (i == 0 ? "" : "/") + std::to_string(101 + i);  // 99 characters: with the prefix, the whole field
        rules->state.play = game::CardGame4Play{ 3, 25, 9, S((ids + "/7").c_str()) };
        rules->SendPlay(true);
        EXPECT_TRUE(Calls().texts.empty());
        ASSERT_FALSE(Calls().errors.empty());
        EXPECT_EQ("CardGame4: the play's card text does not fit the record; nothing sent", Calls().errors.back());
        // The same play without the extra id fills the field to its last byte and must go out, so
        // the limit is tested from both sides.
        rules->state.play.cards = S(ids.c_str());
        rules->SendPlay(true);
        ASSERT_EQ(1u, Calls().texts.size());
        // The sent text still has its length character, so it is cleaned before it is compared.
        EXPECT_EQ(ids, Utf8(CardGame4Rules::CleanText(LastSent().play.cards)));
    }

    TEST_F(CardGame4MessageTest, MySettlementGoesOutWithMySeat)
    {
        // Seat 1 is stored on purpose: the first integer sent must be 3, my own seat, while the
        // other three values go out as they are, each in four little-endian bytes.
        rules->settle = game::CardGame4Settle{ 1, 5, 6, 7 };
        rules->SendSettle();
        ASSERT_EQ(1u, Calls().records.size());
        EXPECT_EQ((Bytes{ 3, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0 }), Calls().records[0]);
    }
}
