// Card table game 2's play rules and play submission: which picked cards beat which table,
// the room restriction on big groups, and the full state that goes out for a play or a pass.
#include "Game/Games/CardGame2/Tests/Support/CardGame2Fixture.h"

#include "Game/Games/CardGame2/CardText.h"

namespace card_game2_play_tests
{
    using namespace card_game2_fixture;
    using game::cardgame2::CardGame2FullStateRecord;
    using game::cardgame2::CardText;

    // Rules whose step that moves played cards along fails.
    class FailingRules : public KeepingRules
    {
        QUORAX_CLASS(FailingRules, "CardGame2Tests", "FailingRules", KeepingRules)

    public:
        FailingRules() {}
        // PlaySelected reaches this step before it sends, so the throw shows what a failure half
        // way through a submission leaves behind.
        void AdvanceSeatCardsLocation(uint8_t) override { quorax::Throw(New<System::InvalidOperationException>()); }
    };
}

QUORAX_REGISTER(card_game2_play_tests::FailingRules, game::kGameImage) { QUORAX_CONSTRUCTOR(); }

namespace card_game2_play_tests
{
    // Seat 1 plays from myHandCards and seat 3, its partner, from partnerHandCards. Picks carry
    // their own ranks, so a test can pick tens although the table entries dealt here are all
    // threes. Only the codes tie a pick to the table.
    class CardGame2PlayTest : public CardGame2Fixture
    {
    protected:
        void SetUp() override
        {
            CardGame2Fixture::SetUp();
            Deal(1, std::vector<int32_t>(40, 3));  // every code 1-40 is on the table
            // The partner's cards fill table entries 40 to 79 with codes 41 to 80. Entry 45 is
            // therefore seat 3's, and the partner's first two picks go out as 41_42.
            Deal(3, std::vector<int32_t>(40, 3), 40, 0, 41);
            rules->state.turnSeat = 1;
        }
        // A counter above 0 stops the next submission, and cards left from an earlier pick would
        // join the new one. Both must go before each pick, and clearing the sent records lets
        // Plays judge by its own call alone.
        void Reset() { rules->sent.clear(); rules->playCounter = 0; for (int32_t i = 0; i < 40; ++i) rules->myHandCards->at(i)->ClearCard(); }
        // Runs the whole submission through PlaySelected, so true means that a record went out.
        bool Plays(const std::vector<int32_t>& ranks)
        {
            Reset();
            Pick(rules->myHandCards, ranks);
            rules->PlaySelected();
            return !rules->sent.empty();
        }
        // Asks CanBeat directly and sends nothing, which lets a test check the comparison without
        // building a record.
        bool Beats(const std::vector<int32_t>& ranks)
        {
            Reset();
            Pick(rules->myHandCards, ranks);
            return rules->CanBeat(1);
        }
    };

    // A group of four or more beats a smaller one whatever the ranks, so four 5s go on a pair of
    // 9s. Otherwise the counts must match and the rank must be higher: three 10s fail on that
    // pair. Six 3s beat five 7s by size, while four 12s do not.
    TEST_F(CardGame2PlayTest, PicksAgainstTheTable)
    {
        struct Case
        {
            // A count and rank of 0 stand for an empty table, where the seat leads.
            int32_t lastCount, lastRank;
            std::vector<int32_t> picked;
            int32_t optionA;
            // Whether a record goes out; a refused pick leaves the sent list empty.
            bool sent;
        };
        const Case cases[] = {
            // On a pair of 9s.
            { 2, 9, { 10, 10 }, 0, true },
            { 2, 9, { 5, 5, 5, 5 }, 0, true },
            { 2, 9, { 9, 9 }, 0, false },
            { 2, 9, { 10, 10, 10 }, 0, false },
            // On a bomb of five 7s.
            { 5, 7, { 12, 12, 12, 12 }, 0, false },
            { 5, 7, { 8, 8, 8, 8, 8 }, 0, true },
            { 5, 7, { 7, 7, 7, 7, 7 }, 0, false },
            { 5, 7, { 3, 3, 3, 3, 3, 3 }, 0, true },
            // Leading.
            { 0, 0, { 4 }, 0, true },
            { 0, 0, { 6, 6 }, 0, true },
            { 0, 0, { 6, 6, 6 }, 0, true },
            { 0, 0, { 6, 7 }, 0, false },
            { 0, 0, { 6, 7 }, 1, true },
        };
        // The cases share one rules object, so the table and option A are set anew each time,
        // before Plays clears the rest.
        for (const Case& c : cases)
        {
            SetLastPlay(c.lastCount, c.lastRank);
            rules->options.optionA = (uint8_t)c.optionA;
            EXPECT_EQ(Plays(c.picked), c.sent) << c.lastCount << "x" << c.lastRank << " picked " << c.picked.size() << "x" << c.picked[0]
                                               << " option A " << c.optionA;
        }
        // The last case sent a play and raised the counter, which alone would stop the pass.
        // Resetting first leaves the empty table as the cause of the refusal, and the logged line
        // confirms it.
        SetLastPlay(0, 0);
        Reset();
        rules->SendPlay(false);  // a pass cannot lead
        EXPECT_TRUE(rules->sent.empty());
        EXPECT_EQ(LinesWith(game::cardgame2::texts::kLeadingPass), 1);
    }

    // Calls CanBeat on its own for picks with the joker ranks 18 and 19, which the signature tells
    // apart from ordinary ranks.
    TEST_F(CardGame2PlayTest, CanBeatBySignature)
    {
        struct Case
        {
            std::vector<int32_t> picked;
            int32_t lastCount, lastRank, optionA;
            bool beats;
        };
        // The signature has one decimal digit per kind of card present: 1 for ordinary ranks, 10
        // for rank 18 and 100 for rank 19. A 7 with a 19 gives 1 + 100 = 101 and counts as a pair
        // of 7s, so it beats a pair of 6s but not a pair of 7s. An empty pick fails even when
        // leading.
        const Case cases[] = {
            { { 18, 18, 19, 19 }, 4, 16, 0, true },   // four jokers beat up to four cards
            { { 18, 18, 19, 19 }, 3, 12, 0, true },
            { { 18, 18, 19, 19 }, 5, 3, 0, false },
            { { 18, 18, 19, 19 }, 4, 16, 1, false },  // both joker ranks: never with option A
            { { 18, 19 }, 0, 0, 1, false },
            { { 18, 19 }, 0, 0, 0, true },
            { { 5 }, 1, 4, 0, true },                 // signature 1
            { { 5 }, 1, 5, 0, false },
            { { 18 }, 1, 17, 0, true },               // 10
            { { 19, 19 }, 2, 18, 0, true },           // 100
            { { 7, 18 }, 0, 0, 1, true },             // 11
            { { 7, 19 }, 2, 6, 1, true },             // 101: compared by its lowest rank
            { { 7, 19 }, 2, 7, 1, false },
            { {}, 0, 0, 0, false },
        };
        for (const Case& c : cases)
        {
            SetLastPlay(c.lastCount, c.lastRank);
            rules->options.optionA = (uint8_t)c.optionA;
            EXPECT_EQ(Beats(c.picked), c.beats) << c.picked.size() << " on " << c.lastCount << "x" << c.lastRank << " option A " << c.optionA;
        }
    }

    // With option C on, part of a big group may not be played while the rest stays in the hand.
    // IsRestrictedPlay decides this, and CanBeat has to respect it.
    TEST_F(CardGame2PlayTest, OptionCKeepsABigGroupWhole)
    {
        // The lists are indexed by rank and hold counts: listA for seat 1, here seven 8s and two
        // 5s, and listB for seat 3, here eight 9s.
        rules->listA->at(8) = 7;
        rules->listA->at(5) = 2;
        rules->listB->at(9) = 8;
        struct Case
        {
            int32_t seat, n, low, signature, optionC;
            bool restricted;
        };
        // The comma expression stores option C before IsRestrictedPlay reads it, so each case runs
        // under its own setting. Three of seven 8s are restricted, but all seven are not, because
        // nothing of the group is left behind.
        for (const Case& c : { Case{ 1, 3, 8, 1, 1, true },    // breaks up the only big group
                               Case{ 1, 7, 8, 1, 1, false },   // plays it whole
                               Case{ 1, 2, 5, 1, 1, false },   // another rank
                               Case{ 1, 3, 8, 1, 0, false },   // option C off
                               Case{ 3, 2, 9, 1, 1, true },    // the partner's counts
                               Case{ 2, 3, 8, 1, 1, false } })  // nobody's counts
            EXPECT_EQ((rules->options.optionC = (uint8_t)c.optionC, rules->IsRestrictedPlay(c.seat, c.n, c.low, c.signature)), c.restricted)
                << c.seat << " " << c.n << " " << c.low << " C " << c.optionC;
        rules->options.optionC = 1;
        // With an empty table there is nothing to beat, so the three 8s can fail only through the
        // restriction. The two 5s pass under the same option.
        SetLastPlay(0, 0);
        EXPECT_FALSE(Beats({ 8, 8, 8 }));
        EXPECT_TRUE(Beats({ 5, 5 }));
    }

    // [SECTION] Submission
    TEST_F(CardGame2PlayTest, APassSendsTheWholeStateWithAnEmptyPlay)
    {
        // A pass needs a play on the table, since one that would lead is refused.
        SetLastPlay(2, 9);
        // These marks sit in fields a pass does not change. The record carries the full state, so
        // each must arrive as it was set.
        rules->state.reserved->at(5) = 7;
        rules->state.spareInt = 99;
        rules->state.counterD = -4;
        // Leftovers of an earlier play. The pass must wipe them, or the receivers would read rank
        // 12 and a card text for a seat that played nothing.
        rules->state.currentPlay.rank = 12;
        rules->state.currentPlay.cardText->at(0) = '5';
        rules->cards->at(3).reserved5 = 3;
        rules->SendPlay(false);
        ASSERT_EQ(rules->sent.size(), 1u);
        // 784 bytes of state followed by 1944 bytes of card table.
        ASSERT_EQ(rules->sent[0].size(), 2728u);
        const CardGame2FullStateRecord full = Decode<CardGame2FullStateRecord>(rules->sent[0]);
        EXPECT_EQ(full.state.currentPlay.seat, 1);
        EXPECT_EQ(full.state.currentPlay.cardCount, 0);
        EXPECT_EQ(full.state.currentPlay.rank, 0);
        EXPECT_EQ(full.state.currentPlay.countByte, 0);
        // The capacity is the length of the text field, not of the text, so it stays 48 even when
        // no card is played.
        EXPECT_EQ(full.state.currentPlay.textCapacity, 48);
        for (int32_t i = 0; i < 48; ++i)
            ASSERT_EQ(full.state.currentPlay.cardText->at(i), 0) << i;
        EXPECT_EQ(full.state.reserved->at(5), 7);
        EXPECT_EQ(full.state.spareInt, 99);
        EXPECT_EQ(full.state.counterD, -4);
        EXPECT_EQ(full.cardTable.entries->at(3).reserved5, 3);
        EXPECT_EQ(full.state.lastPlay.cardCount, 2);
        EXPECT_EQ(rules->playCounter, 0);  // a pass beats nothing
    }

    // Follows one accepted play into the record, the log and the counter, then tries the two
    // conditions that hold back further submissions.
    TEST_F(CardGame2PlayTest, APlayWritesTheCardsAndCountsOnlyWhatBeats)
    {
        SetLastPlay(2, 9);
        EXPECT_TRUE(Plays({ 10, 10 }));
        const CardGame2FullStateRecord full = Decode<CardGame2FullStateRecord>(rules->sent[0]);
        EXPECT_EQ(full.state.currentPlay.cardCount, 2);
        EXPECT_EQ(full.state.currentPlay.rank, 10);
        EXPECT_EQ(full.state.currentPlay.countByte, 2);
        // The text lists card codes, not ranks: the two tens were picked as codes 1 and 2, so the
        // rank field says 10 and the text says 1_2.
        EXPECT_EQ(Utf8(CardText::Read(full.state.currentPlay.cardText)), "1_2");
        EXPECT_EQ(rules->playCounter, 1);
        EXPECT_EQ(Utf8(rules->playLog), std::string(game::cardgame2::texts::kPlayLogMine) + "1_2");
        // Nothing more goes out until the next full state clears the counter.
        Pick(rules->myHandCards, { 11, 11 });
        rules->PlaySelected();
        rules->SendPlay(false);
        EXPECT_EQ(rules->sent.size(), 1u);
        rules->state.turnSeat = 2;  // not my turn
        // The counter goes back to 0 so that the turn seat, and not the counter, is what stops
        // this play.
        rules->playCounter = 0;
        rules->PlaySelected();
        EXPECT_EQ(rules->sent.size(), 1u);
    }

    TEST_F(CardGame2PlayTest, PlayedCardsOfTheSeatMoveOnWhenThePlayBeats)
    {
        // Entry 0 belongs to seat 1, which is about to play. Entry 45 has the same location but
        // another owner, so it shows that the step moves only the playing seat's cards.
        rules->cards->at(0).location = CardGame2Rules::kPlayed;
        rules->cards->at(45).location = CardGame2Rules::kPlayed;  // seat 3's
        SetLastPlay(0, 0);
        EXPECT_TRUE(Plays({ 4 }));
        // Entry 0 holds code 1, the same card the play has just picked, and it still ends as
        // played earlier.
        EXPECT_EQ(rules->cards->at(0).location, CardGame2Rules::kPlayedEarlier);
        EXPECT_EQ(rules->cards->at(45).location, CardGame2Rules::kPlayed);
    }

    // In phase 1, a submission moves to phase 2 when the count of cards left is exactly the full
    // hand: 39 with option A off, 40 with it on. One card fewer, such as 38 or 39, keeps phase 1.
    TEST_F(CardGame2PlayTest, AFullHandSwitchesToThePlayPhase)
    {
        struct Case
        {
            bool partner;
            int32_t optionA, cardsLeft;
            bool phase2;
        };
        for (const Case& c : { Case{ false, 0, 39, true }, Case{ false, 1, 40, false }, Case{ false, 0, 38, false }, Case{ true, 0, 39, true },
                               Case{ true, 1, 40, true }, Case{ true, 1, 39, false } })
        {
            rules->sent.clear();
            rules->playCounter = 0;
            rules->state.phase = 1;
            rules->options.optionA = (uint8_t)c.optionA;
            // Entry 0 is seat 1's count. It decides the partner cases too, although seat 3 is the
            // one that passes there.
            rules->state.cardsLeft->at(0) = c.cardsLeft;
            // A single 3 on the table makes the pass legal, so each case gets as far as the phase
            // check.
            SetLastPlay(1, 3);
            rules->state.turnSeat = c.partner ? 3 : 1;
            if (c.partner)
                rules->SendPartnerPlay(false);
            else
                rules->SendPlay(false);
            ASSERT_EQ(rules->sent.size(), 1u);
            EXPECT_EQ(rules->state.phase, c.phase2 ? 2 : 1) << c.partner << " " << c.optionA << " " << c.cardsLeft;
            EXPECT_EQ(Decode<CardGame2FullStateRecord>(rules->sent[0]).state.currentPlay.seat, c.partner ? 3 : 1);
        }
    }

    TEST_F(CardGame2PlayTest, ThePartnersLaidOpenHandPlaysForThePartnersSeat)
    {
        rules->state.turnSeat = 3;
        SetLastPlay(0, 0);
        // Codes start at 41 because the cards must be found in the table as seat 3's.
        Pick(rules->partnerHandCards, { 6, 6 }, 41);
        rules->PlayPartnerSelected();
        ASSERT_EQ(rules->sent.size(), 1u);
        const CardGame2FullStateRecord full = Decode<CardGame2FullStateRecord>(rules->sent[0]);
        EXPECT_EQ(full.state.currentPlay.seat, 3);
        EXPECT_EQ(Utf8(CardText::Read(full.state.currentPlay.cardText)), "41_42");
        // The log line takes the partner's prefix, which keeps it apart from a play of my own
        // hand.
        EXPECT_EQ(Utf8(rules->playLog), std::string(game::cardgame2::texts::kPlayLogPartner) + "41_42");
    }

    TEST_F(CardGame2PlayTest, AnUnknownCardLaysTheHandOutAgainAndSendsNothing)
    {
        SetLastPlay(0, 0);
        for (int32_t i = 2; i < 80; ++i)
            rules->cards->at(i) = CardGame2CardEntry{};  // seat 1 keeps codes 1 and 2
        // The picks get codes 998 and 999, which no table entry holds.
        Pick(rules->myHandCards, { 5, 5 }, 998);
        rules->PlaySelected();
        EXPECT_TRUE(rules->sent.empty());
        EXPECT_EQ(LinesWith(game::cardgame2::texts::kUnknownCard), 1);
        EXPECT_EQ(LinesWith("1_2_"), 1);  // my hand
        EXPECT_EQ(rules->myHandCards->at(0)->cardId, 1);  // laid out again from the table
        EXPECT_EQ(rules->myHandCards->at(0)->selected, 0);
        // Only codes 1 and 2 remain for seat 1, so the third card object is hidden when the hand
        // is laid out again.
        EXPECT_FALSE(rules->myHandCards->at(2)->get_gameObject()->get_activeSelf());
    }

    TEST_F(CardGame2PlayTest, ThirteenThreeDigitCodesAreRefusedNotCut)
    {
        SetLastPlay(0, 0);
        // Codes 101 to 113 need 13 x 3 digits and 12 separators, 51 bytes in a field of 48. Twelve
        // codes need 47 and fit.
        Deal(1, std::vector<int32_t>(13, 7), 0, 0, 101);
        Pick(rules->myHandCards, std::vector<int32_t>(13, 7), 101);
        rules->PlaySelected();
        EXPECT_TRUE(rules->sent.empty());
        EXPECT_EQ(LinesWith(game::cardgame2::texts::kTooManyCards), 1);
        // The refusal comes before the current play is filled in, so no half-written play stays in
        // the state.
        EXPECT_EQ(rules->state.currentPlay.cardCount, 0);
        Pick(rules->myHandCards, std::vector<int32_t>(12, 7), 101);
        // The thirteenth card is still picked from the first attempt and would make the text too
        // long again. The counter needs no reset, because a refused play does not raise it.
        rules->myHandCards->at(12)->ClearCard();
        rules->PlaySelected();
        EXPECT_EQ(rules->sent.size(), 1u);
    }

    TEST_F(CardGame2PlayTest, AnErrorDuringTheChecksIsLoggedAndNothingIsSent)
    {
        Ref<FailingRules> failing = New<FailingRules>();
        failing->ResetRecords();
        // The failing rules share the table and the hand with the fixture's rules, so the pick is
        // a normal, known card and only the overridden step can go wrong.
        failing->cards = rules->cards;
        failing->myHandCards = rules->myHandCards;
        failing->state.turnSeat = 1;
        Pick(failing->myHandCards, { 4 });
        failing->PlaySelected();
        // The exception is caught inside PlaySelected: it reaches the log, not the caller, and no
        // record leaves.
        EXPECT_TRUE(failing->sent.empty());
        EXPECT_TRUE(log.Contains(game::cardgame2::texts::kPlayFailed));
        EXPECT_TRUE(log.Contains(std::string(game::cardgame2::texts::kTraceLabel) + "1_1"));
    }
}
