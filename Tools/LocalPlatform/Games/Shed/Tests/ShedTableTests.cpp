// Card game 1's table on the host: deals, the first lead, the turn, judging a client's
// messages (every refusal the rules know), what each seat is shown, automatic play, the
// round's end, and whole hands played by bots from fixed seeds. Client messages are built
// as the client builds them: a play message whose myPlay carries the cards, a 16-byte notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Shed/ShedTable.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace shed_table_tests
{
    using shedhost::ShedTable;
    using tablehost::Outbox;
    using tablehost::Verdict;

    // The one message code the tests pass to Judge, so a verdict here turns on the sending seat
    // and the body alone.
    constexpr int32_t kTable = shedhost::kTableMessageCode;

    // Encodes a play of slash-separated card values, as in "5/18/31/8"; an empty text is a pass.
    // The card set goes out empty, because the table takes the play from myPlay.
    std::string PlayBody(int seats, int mySeat, const std::string& cards)
    {
        // The seat count fixes the record's length, so a two-seat body sent to a three-seat table
        // is refused for its length, before its cards matter.
        shedhost::TableState state(seats);
        // A pass carries seat 0, not the passing seat; Judge is told the sender separately.
        state.myPlay.seat = cards.empty() ? 0 : mySeat;
        state.myPlay.cardsText = cards;
        state.phase = 2;
        return shedhost::EncodeRecordText(shedhost::WritePlayMessage(state, shedhost::CardSet()));
    }

    // The seat named in the notice is independent of the seat that sends it, which lets a test
    // have seat 2 send a notice about seat 3.
    std::string NoticeBody(int on, int seat)
    {
        shedhost::AutoPlayNotice notice;
        notice.on = notice.onShown = on;
        notice.seat = seat;
        notice.phase = 2;
        return shedhost::EncodeRecordText(shedhost::WriteNotice(notice));
    }

    // Gathers one seat's table records as bytes, in the order they were sent. Plain-id messages
    // and bodies that do not decode are dropped without a failure, so a test that needs an exact
    // number must check the size itself.
    std::vector<std::string> Decoded(const Outbox& out, int seat)
    {
        std::vector<std::string> records;
        for (const tablehost::Outgoing& o : out)
        {
            std::string bytes;
            if (o.seat == seat && !o.plainId && shedhost::DecodeRecordText(o.body, &bytes))
                records.push_back(bytes);
        }
        return records;
    }

    // The last play message a seat was sent.
    shedhost::TableState LastTable(const Outbox& out, int seat, int seats, shedhost::CardSet* cards = nullptr)
    {
        // Records are read in sending order into this one state, so a later play message replaces
        // an earlier one. If the seat was sent none, the state comes back as constructed.
        shedhost::TableState state(seats);
        shedhost::CardSet set;
        for (const std::string& bytes : Decoded(out, seat))
            shedhost::ReadPlayMessage(bytes, seats, &state, &set);
        if (cards != nullptr)
            *cards = set;
        return state;
    }

    // Takes its argument by value, so the caller's hand keeps its order; used where two hands
    // should match whatever order they are held in.
    std::vector<int> Sorted(std::vector<int> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    }

    // [SECTION] Deals
    TEST(ShedTableTest, DealsHoldFortyEightDistinctCardsSixteenASeat)
    {
        // Compared with a sorted vector below, so the test also relies on DeckValues being in
        // ascending order.
        const std::vector<int> deck = shedhost::DeckValues();
        for (int seats : {3, 2})
            for (uint64_t seed = 1; seed <= 20; ++seed)
            {
                ShedTable table(seats);
                tablehost::DealRandom random(tablehost::HandSeed(seed, 1));
                Outbox out;
                table.Deal(random, out);
                // Starting from the undealt cards makes the total 48 either way: 3 x 16 + 0 with
                // three seats, 2 x 16 + 16 with two.
                std::vector<int> all = table.Unseen();
                for (int s = 1; s <= seats; ++s)
                {
                    EXPECT_EQ(table.Held(s).size(), 16u);
                    all.insert(all.end(), table.Held(s).begin(), table.Held(s).end());
                }
                EXPECT_EQ(table.Unseen().size(), seats == 2 ? 16u : 0u);
                // One comparison with the whole deck catches a duplicated, a missing and a foreign
                // card alike.
                EXPECT_EQ(Sorted(all), deck) << seats << " seats, seed " << seed;
            }
    }

    TEST(ShedTableTest, TheSameSeedAndHandDealTheSameCardsAndOthersDoNot)
    {
        // Builds a new table and generator per call, so two results can differ only through the
        // seed and the hand number.
        auto deal = [](uint64_t seed, uint64_t hand) {
            ShedTable table(3);
            tablehost::DealRandom random(tablehost::HandSeed(seed, hand));
            Outbox out;
            table.Deal(random, out);
            return table.Held(1);
        };
        EXPECT_EQ(deal(7, 3), deal(7, 3));
        // The next two checks change one input at a time: first the hand number, then the seed.
        // Both must reach the shuffle.
        EXPECT_NE(deal(7, 3), deal(7, 4));
        EXPECT_NE(deal(7, 3), deal(8, 3));
    }

    TEST(ShedTableTest, TheFirstHandIsLedByTheThreeOfSpadesOrWithTwoSeatsTheLowestCard)
    {
        // A table that has just been built has no earlier winner, so the cards alone decide who
        // leads.
        for (uint64_t seed = 1; seed <= 20; ++seed)
        {
            ShedTable three(3);
            tablehost::DealRandom random(seed);
            Outbox out;
            three.Deal(random, out);
            const std::vector<int>& leader = three.Held(three.TurnSeat());
            // 42 is the three of spades: 42 % 13 = 3. The leader is taken from TurnSeat and must
            // be the seat holding it.
            EXPECT_NE(std::find(leader.begin(), leader.end(), 42), leader.end()) << seed;

            // With two seats 16 cards stay undealt and the three of spades can be among them, so
            // the lead has to go by the lowest card actually held.
            ShedTable two(2);
            tablehost::DealRandom again(seed);
            two.Deal(again, out);
            // The lowest card: the lowest rank, then the lowest suit (the lowest value).
            int lowestSeat = 0, lowestRank = 99, lowestValue = 99;
            for (int s = 1; s <= 2; ++s)
                for (int v : two.Held(s))
                {
                    // Works out the rank without RankOf, as an independent check. Remainder 0 is a
                    // king (13), 1 an ace (14) and 2 a two (16); others stand for themselves. So
                    // 42 gives 3, 27 gives 14 and 41 gives 16.
                    const int rank = v % 13 == 0 ? 13 : v % 13 == 1 ? 14 : v % 13 == 2 ? 16 : v % 13;
                    // Equal ranks are settled by value: of 16 and 29, both threes, 16 counts as
                    // lower.
                    if (rank < lowestRank || (rank == lowestRank && v < lowestValue))
                        lowestSeat = s, lowestRank = rank, lowestValue = v;
                }
            EXPECT_EQ(two.TurnSeat(), lowestSeat) << seed;
        }
    }

    // [SECTION] Judging
    // Three seats with fixed hands: seat 1 leads.
    struct FixedTable
    {
        ShedTable table{3};
        // Starts with the deal's own messages in it. LastTable reads past them to the newest
        // table, but a test that counts records must clear it first.
        Outbox out;
        FixedTable()
        {
            // The tests lean on these exact hands. Seat 1 holds three threes (3, 16, 29) and four
            // nines (9, 22, 35, 48); seat 2 holds four eights, four tens and the two, 41; seat 3
            // holds the three of spades but does not lead, since the leader is given as 1.
            table.DealHands({{3, 4, 5, 6, 7, 16, 29, 9, 22, 35, 48, 12, 13, 1, 11, 24},
                             {17, 18, 19, 20, 21, 8, 34, 47, 10, 23, 36, 49, 25, 26, 14, 41},
                             {30, 31, 32, 33, 42, 43, 44, 45, 46, 37, 38, 39, 50, 51, 52, 27}},
                            1, out);
        }
    };

    TEST(ShedTableTest, RefusesEveryMessageTheRulesDoNotAllowWithItsReason)
    {
        FixedTable f;
        // Judge turns the message into a move and Apply carries it out; the tests always chain
        // them so that Apply gets a move the rules accepted.
        ASSERT_TRUE(f.table.Apply(1, f.table.Judge(1, kTable, PlayBody(3, 1, "5")).move, f.out));  // seat 2 to follow a single five
        // The cards are picked so that each row meets its own rule. 17 is a four, below the five;
        // 10/23 is a real pair of tens that seat 2 holds; 17/20 is a four and a seven. 19/32 is a
        // pair of sixes, but 32 is in seat 3's hand, so the missing card is reported rather than
        // the wrong shape.
        const struct
        {
            const char* what;
            int seat;
            std::string body;
            const char* reason;
        } cases[] = {
            {"out of turn", 3, PlayBody(3, 3, "42"), "a play out of turn"},
            {"a card not held", 2, PlayBody(3, 2, "6"), "a card not held"},
            {"a face-down card", 2, PlayBody(3, 2, "10000"), "a card not held"},
            {"a lower single", 2, PlayBody(3, 2, "17"), "a play that does not beat"},
            {"a pair on a single", 2, PlayBody(3, 2, "19/32"), "a card not held"},
            {"a pair of its own on a single", 2, PlayBody(3, 2, "10/23"), "a play that does not beat"},
            {"no hand", 2, PlayBody(3, 2, "17/20"), "cards that make no hand"},
            {"a card twice", 2, PlayBody(3, 2, "19/19"), "a card played twice"},
            {"not a card list", 2, PlayBody(3, 2, "19,20"), "a play text that is no card list"},
            {"the two-seat length", 2, PlayBody(2, 2, "19"), "a record of no length this table reads"},
            {"a bare state", 2, shedhost::EncodeRecordText(shedhost::WriteState(shedhost::TableState(3))), "a record of no length this table reads"},
            {"one byte short", 2, shedhost::EncodeRecordText(std::string(1303, '\0')), "a record of no length this table reads"},
            {"not Base64", 2, "not base64!", "not Base64 of a table record"},
            {"another seat's notice", 2, NoticeBody(1, 3), "an automatic-play notice for another seat"},
        };
        // The rows share one table with no reset between them, so they count on Judge leaving the
        // table as it was.
        for (const auto& c : cases)
        {
            const tablehost::Judgement j = f.table.Judge(c.seat, kTable, c.body);
            EXPECT_EQ(j.verdict, Verdict::kRefused) << c.what;
            EXPECT_EQ(j.reason, c.reason) << c.what;
            // The reason is the fixed text compared above; the notice is the separate text that
            // Refuse sends to the player.
            EXPECT_FALSE(j.notice.empty()) << c.what;
        }
        // The one that follows: the two.
        const tablehost::Judgement two = f.table.Judge(2, kTable, PlayBody(3, 2, "41"));
        // 41 has rank 16 and beats the five. Its acceptance also shows that the refusals did not
        // move the turn on from seat 2.
        EXPECT_EQ(two.verdict, Verdict::kMove);
    }

    TEST(ShedTableTest, ALeadMustPlayAndMayEndWithATripleShortOfItsAttachments)
    {
        ShedTable table(3);
        Outbox out;
        // Seat 1 holds three fives (5, 18, 31) and one eight, so a triple can carry only a single
        // further card.
        table.DealHands({{5, 18, 31, 8}, {3, 4}, {6, 7}}, 1, out);
        EXPECT_EQ(table.Judge(1, kTable, PlayBody(3, 1, "")).reason, "a pass on the lead");
        // Two fives and an eight: the third five is left out, so this is a pair with a stray card.
        EXPECT_EQ(table.Judge(1, kTable, PlayBody(3, 1, "5/18/8")).reason, "cards that make no hand");
        // The same eight is accepted beside the full triple, in a play that uses up the whole
        // hand.
        const tablehost::Judgement last = table.Judge(1, kTable, PlayBody(3, 1, "5/18/31/8"));
        ASSERT_EQ(last.verdict, Verdict::kMove);
        ASSERT_TRUE(table.Apply(1, last.move, out));
        // Emptying a hand ends the round inside Apply; no further pass or call is needed.
        EXPECT_TRUE(table.HandOver());
        EXPECT_EQ(table.Winner(), 1);
    }

    TEST(ShedTableTest, ThePlayIsReadFromMyPlayAloneWhateverElseTheMessageSays)
    {
        FixedTable f;
        // Copies taken before the play, to compare with the hands the table holds after it.
        const std::vector<int> seat2 = f.table.Held(2), seat3 = f.table.Held(3);
        // The sent table says seat 2 holds seat 1's cards and seat 3 none, claims a hand type
        // and a key, and names seat 3 as the player.
        shedhost::TableState lie(3);
        lie.seatHistograms = {"00000000000000000000", "00000000000000000000", "00000000000000000000"};
        lie.cardsLeft = {16, 0, 0};
        lie.myPlay.seat = 3;
        // The only field of this message that should count: card 3, which seat 1 really holds.
        lie.myPlay.cardsText = "3";
        lie.myPlay.handType = 4;
        lie.myPlay.keyRank = 19;
        lie.myPlay.cardCount = 4;
        lie.turnSeat = 3;
        shedhost::CardSet cards;
        // Claims values 17 to 32 for seat 1, all at rank 3, although 17 belongs to seat 2 and 30
        // to seat 3.
        for (int i = 0; i < 16; ++i)
        {
            cards.cards[i].value = 17 + i;
            cards.cards[i].owner = 1;
            cards.cards[i].rank = 3;
        }
        const tablehost::Judgement j = f.table.Judge(1, kTable, shedhost::EncodeRecordText(shedhost::WritePlayMessage(lie, cards)));
        // The message names seat 3 as player, yet it is judged as seat 1's move, because the seat
        // passed to Judge decides who is playing.
        ASSERT_EQ(j.verdict, Verdict::kMove);
        ASSERT_TRUE(f.table.Apply(1, j.move, f.out));
        // One card left the hand, 16 - 1 = 15, so the claimed count of four cards had no effect.
        EXPECT_EQ(f.table.Held(1).size(), 15u);
        EXPECT_EQ(f.table.Held(2), seat2);
        EXPECT_EQ(f.table.Held(3), seat3);
        // Read from what seat 2 was sent, which shows that the false values were not passed on to
        // the other seats either.
        const shedhost::TableState seen = LastTable(f.out, 2, 3);
        EXPECT_EQ(seen.lastPlay.handType, 1);  // a single, as the host judged it
        EXPECT_EQ(seen.lastPlay.keyRank, 3);
        EXPECT_EQ(seen.lastPlay.seat, 1);
        // The turn goes to the seat after the player, not to the 3 written in the message.
        EXPECT_EQ(seen.turnSeat, 2);
    }

    TEST(ShedTableTest, WhenEveryOtherSeatPassesTheLastPlayerLeadsAgain)
    {
        FixedTable f;
        ASSERT_TRUE(f.table.Apply(1, f.table.Judge(1, kTable, PlayBody(3, 1, "13")).move, f.out));  // a king
        // Judged here and again on the next line with the same result: judging does not use up the
        // turn.
        EXPECT_EQ(f.table.Judge(2, kTable, PlayBody(3, 2, "")).verdict, Verdict::kMove);
        ASSERT_TRUE(f.table.Apply(2, f.table.Judge(2, kTable, PlayBody(3, 2, "")).move, f.out));
        // After one pass out of two, myPlay reports the latest action while lastPlay keeps the
        // play still to be beaten.
        shedhost::TableState seen = LastTable(f.out, 3, 3);
        EXPECT_EQ(seen.myPlay.seat, 2);  // the pass, announced
        EXPECT_TRUE(seen.myPlay.cardsText.empty());
        EXPECT_EQ(seen.lastPlay.cardCount, 1);  // the king still stands
        ASSERT_TRUE(f.table.Apply(3, f.table.Judge(3, kTable, PlayBody(3, 3, "")).move, f.out));
        seen = LastTable(f.out, 1, 3);
        // Seat 3's pass is the second in a row after the king, so nobody is left to answer and the
        // turn returns to seat 1.
        EXPECT_EQ(seen.turnSeat, 1);
        EXPECT_EQ(seen.lastPlay.cardCount, 0);  // seat 1 leads freely: a pair now
        // Two nines could not follow a single king, so accepting them proves that the king no
        // longer binds.
        EXPECT_EQ(f.table.Judge(1, kTable, PlayBody(3, 1, "9/22")).verdict, Verdict::kMove);
    }

    // [SECTION] What each seat sees
    TEST(ShedTableTest, EachSeatSeesItsOwnCardsAndOnlyThePlayedCardsOfOthers)
    {
        FixedTable f;
        // A run of five from seat 1, leaving it 16 - 5 = 11 cards.
        ASSERT_TRUE(f.table.Apply(1, f.table.Judge(1, kTable, PlayBody(3, 1, "3/4/5/6/7")).move, f.out));
        shedhost::CardSet cards;
        const shedhost::TableState state = LastTable(f.out, 2, 3, &cards);
        EXPECT_EQ(state.phase, 2);
        EXPECT_EQ(state.cardsLeft, (std::vector<int32_t>{11, 16, 16}));
        // Hands of the other seats must not leak through the rank counts, so those texts are empty
        // rather than zeros.
        EXPECT_TRUE(state.seatHistograms[0].empty());
        EXPECT_TRUE(state.seatHistograms[2].empty());
        // Seat 2's own hand as the game's digits: position r - 1 counts rank r (4, 5, 6, 7 one
        // each, four 8s, four 10s, a queen, a king, an ace and the two).
        std::string digits(20, '0');
        // Rank 4 sets index 3, rank 10 index 9 and rank 16 index 15; ranks without a card keep
        // their zero.
        for (const auto& rankCount : std::vector<std::pair<int, char>>{{4, '1'}, {5, '1'}, {6, '1'}, {7, '1'}, {8, '4'}, {10, '4'}, {12, '1'}, {13, '1'}, {14, '1'}, {16, '1'}})
            digits[(size_t)rankCount.first - 1] = rankCount.second;
        EXPECT_EQ(state.seatHistograms[1], digits);
        EXPECT_EQ(state.seatCardTexts[0], "3/4/5/6/7");
        EXPECT_EQ(state.myPlay.seat, 1);
        EXPECT_EQ(state.myPlay.handType, 5);
        // The key of a run is its highest rank, here 7.
        EXPECT_EQ(state.myPlay.keyRank, 7);
        EXPECT_EQ(state.myPlay.cardCount, 5);
        // own collects the receiver's cards and seen the other seats' played cards; anything else
        // showing a value fails inside the loop.
        std::set<int> own, seen;
        for (const shedhost::CardRecord& c : cards.cards)
        {
            if (c.owner == 2)
            {
                own.insert(c.value);
                EXPECT_EQ(c.rank, shedhost::RankOf(c.value));
            }
            else if (c.owner == 1 || c.owner == 3)
            {
                // A nonzero used marks a card already played, the one case in which another seat's
                // value may appear.
                if (c.used != 0)
                    seen.insert(c.value);
                else
                {
                    EXPECT_EQ(c.value, shedhost::kFaceDown);
                    // The rank is blanked along with the value, since a rank alone would give away
                    // part of the hidden card.
                    EXPECT_EQ(c.rank, 0);
                }
            }
            else
                EXPECT_EQ(c.value, 0);
        }
        // A set iterates in ascending order, which is why the held cards are sorted before
        // comparing.
        EXPECT_EQ(std::vector<int>(own.begin(), own.end()), Sorted(f.table.Held(2)));
        EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6, 7}));
    }

    TEST(ShedTableTest, AutomaticPlayIsToldToEverySeatAsANoticeAndTheTableAfterIt)
    {
        FixedTable f;
        // Drops the deal's records, so the count of two below covers the switch alone.
        f.out.clear();
        f.table.SetAutoPlay(2, true, f.out);
        for (int seat = 1; seat <= 3; ++seat)
        {
            const std::vector<std::string> records = Decoded(f.out, seat);
            // Stops the test on a wrong count, because records[0] is read next. The order matters:
            // the notice comes first, the table second.
            ASSERT_EQ(records.size(), 2u) << seat;
            shedhost::AutoPlayNotice notice;
            ASSERT_TRUE(shedhost::ReadNotice(records[0], &notice));
            EXPECT_EQ(notice.on, 1);
            EXPECT_EQ(notice.onShown, 1);
            EXPECT_EQ(notice.seat, 2);
            const shedhost::TableState state = LastTable(f.out, seat, 3);
            // Seat arrays count from 0, so index 1 is seat 2.
            EXPECT_EQ(state.seatFlags[1].autoPlay, 1);
            EXPECT_EQ(state.seatFlags[1].autoPlayShown, 1);
            EXPECT_EQ(state.seatFlags[0].autoPlay, 0);
        }
        // Without this, LastTable could return the table sent when automatic play was switched on.
        f.out.clear();
        f.table.SetAutoPlay(2, false, f.out);
        EXPECT_EQ(LastTable(f.out, 1, 3).seatFlags[1].autoPlay, 0);
    }

    TEST(ShedTableTest, ARefusalAnswersTheSenderWithItsTableAndANotice)
    {
        FixedTable f;
        // It is seat 1's turn, but 17 is in seat 2's hand, so the play is refused for the card and
        // not for the turn.
        const tablehost::Judgement j = f.table.Judge(1, kTable, PlayBody(3, 1, "17"));
        // A separate outbox keeps the deal's messages out of the count of two.
        Outbox out;
        f.table.Refuse(1, j, out);
        ASSERT_EQ(out.size(), 2u);
        for (const tablehost::Outgoing& o : out)
            EXPECT_EQ(o.seat, 1);
        // The table sent back is unchanged, with the turn still on seat 1 and its 16 cards intact.
        const shedhost::TableState state = LastTable(out, 1, 3);
        EXPECT_EQ(state.turnSeat, 1);
        EXPECT_EQ(state.cardsLeft[0], 16);
        // The notice travels as a plain-id message, which Decoded skips, so it is checked straight
        // from the outbox.
        EXPECT_TRUE(out[1].plainId);
        EXPECT_EQ(out[1].code, 1);
        EXPECT_EQ(out[1].body, "{\"Text\":\"" + j.notice + "\"}");
    }

    // [SECTION] Whole hands
    struct PlayedHand
    {
        std::vector<std::string> moves;  // "seat:cards"
        std::vector<int64_t> units;
        std::vector<int> left;
        std::vector<int> bombs;
        // Stays 0 when PlayOut returns early, and the score test skips such a hand.
        int winner = 0;
    };

    // Every seat played by the bot, each move first judged as the client would send it.
    PlayedHand PlayOut(int seats, uint64_t seed)
    {
        ShedTable table(seats);
        tablehost::DealRandom random(tablehost::HandSeed(seed, 1));
        Outbox out;
        table.Deal(random, out);
        PlayedHand played;
        played.bombs.assign((size_t)seats, 0);
        // The cap turns a hand that never finishes into a failed check below instead of an endless
        // loop.
        for (int step = 0; step < 500 && !table.HandOver(); ++step)
        {
            const int seat = table.TurnSeat();
            const tablehost::TableMove move = table.BotMove(seat);
            std::vector<int> cards(move.values.begin(), move.values.end());
            // The bot's move takes the client's route, as text through PlayBody and Judge, so bot
            // and rules are tested against each other.
            const tablehost::Judgement j = table.Judge(seat, kTable, PlayBody(seats, seat, shedhost::CardListText(cards)));
            EXPECT_EQ(j.verdict, Verdict::kMove) << "seed " << seed << " seat " << seat << ": " << shedhost::CardListText(cards) << " " << j.reason;
            // An ASSERT needs a void function and this one returns a value, so a failed step
            // leaves by hand with what was played so far.
            if (j.verdict != Verdict::kMove || !table.Apply(seat, j.move, out))
                return played;
            // A bomb: four of one rank among the cards, or with two seats three aces.
            int sameRank[20] = {};
            // Counts cards by rank; the highest rank, 16, fits the 20 places.
            for (int v : cards)
                ++sameRank[shedhost::RankOf(v)];
            // 9/22/35/48 gives a count of 4 at rank 9. Rank 14 is the ace, and its three-card bomb
            // counts only in the two-seat game.
            if (std::count(std::begin(sameRank), std::end(sameRank), 4) > 0 || (seats == 2 && cards.size() == 3 && sameRank[14] == 3))
                ++played.bombs[(size_t)seat - 1];
            played.moves.push_back(std::to_string(seat) + ":" + shedhost::CardListText(cards));
        }
        EXPECT_TRUE(table.HandOver()) << "seed " << seed;
        played.units = table.Settle();
        played.winner = table.Winner();
        for (int s = 1; s <= seats; ++s)
            played.left.push_back((int)table.Held(s).size());
        return played;
    }

    TEST(ShedTableTest, BotsPlayLegalMovesToTheEndAndTheScoreFollowsTheRule)
    {
        for (int seats : {3, 2})
            for (uint64_t seed = 1; seed <= 150; ++seed)
            {
                const PlayedHand hand = PlayOut(seats, seed);
                if (hand.winner == 0)
                    continue;
                // Seats count from 1 and the vectors from 0, hence the minus one here and below.
                EXPECT_EQ(hand.left[(size_t)hand.winner - 1], 0);
                // The rule, counted here: a card a unit, 16 left twice, 1 left nothing; 10 a bomb.
                std::vector<int64_t> expected((size_t)seats, 0);
                for (int s = 0; s < seats; ++s)
                {
                    const int n = hand.left[(size_t)s];
                    // For example, 16 cards left pay 32, 7 pay 7 and 1 pays nothing. The winner
                    // has 0 left and so pays itself 0.
                    const int64_t pays = n == 16 ? 32 : n == 1 ? 0 : n;
                    expected[(size_t)s] -= pays;
                    expected[(size_t)hand.winner - 1] += pays;
                    // With three seats a bomb brings its player 20 and costs the other two 10
                    // each, so the total stays zero.
                    expected[(size_t)s] += 10 * hand.bombs[(size_t)s] * (seats - 1);
                    for (int o = 0; o < seats; ++o)
                        if (o != s)
                            expected[(size_t)o] -= 10 * hand.bombs[(size_t)s];
                }
                EXPECT_EQ(hand.units, expected) << seats << " seats, seed " << seed;
            }
    }

    TEST(ShedTableTest, AHandFromAFixedSeedEndsWithTheSameDeltasEveryRun)
    {
        for (int seats : {3, 2})
        {
            // Each call builds its own table, so a difference would mean that something besides
            // the seed steers the deal or the bot.
            const PlayedHand first = PlayOut(seats, 20260101), second = PlayOut(seats, 20260101);
            EXPECT_EQ(first.moves, second.moves);
            EXPECT_EQ(first.units, second.units);
            // Two empty hands would also compare equal, so at least one move is required.
            EXPECT_FALSE(first.moves.empty());
        }
    }

    TEST(ShedTableTest, TheRoundsEndShowsEveryHandAndTheCoinsThenTheTableWaits)
    {
        ShedTable table(3);
        Outbox out;
        // Seat 1 can go out with its first play, leaving the others 2 and 3 cards.
        table.DealHands({{5, 18, 31, 8}, {3, 4}, {6, 7, 9}}, 1, out);
        ASSERT_TRUE(table.Apply(1, table.Judge(1, kTable, PlayBody(3, 1, "5/18/31/8")).move, out));
        // The losers pay 2 and 3 units and the winner receives the sum, 5; no bomb was played.
        EXPECT_EQ(table.Settle(), (std::vector<int64_t>{5, -2, -3}));
        out.clear();
        // The amounts are the caller's, here ten times the units, and the table shows them as
        // given.
        table.EndHand({50, -20, -30}, 10, out);
        shedhost::CardSet cards;
        const shedhost::TableState state = LastTable(out, 2, 3, &cards);
        EXPECT_EQ(state.phase, 3);
        EXPECT_EQ(state.scoreDelta, (std::vector<int32_t>{50, -20, -30}));
        EXPECT_EQ(state.valuesD, (std::vector<int32_t>{50, -20, -30}));
        EXPECT_EQ(state.valuesF, (std::vector<int32_t>{0, 0, 0}));
        // During play this text was empty for another seat; at the end it holds the 20 rank
        // digits.
        EXPECT_EQ(state.seatHistograms[2].size(), 20u);  // every hand shown
        for (const shedhost::CardRecord& c : cards.cards)
            EXPECT_NE(c.value, shedhost::kFaceDown);
        out.clear();
        table.ToWaiting(out);
        EXPECT_EQ(LastTable(out, 1, 3).phase, 0);
        // The next hand is led by the winner.
        tablehost::DealRandom random(3);
        // Dealt on the same table on purpose: a new one would give the lead to the three of spades
        // instead of the last winner.
        table.Deal(random, out);
        EXPECT_EQ(table.TurnSeat(), 1);
    }
}
