// The bull table's panels and small requests: trend pages, the review request, the even
// auto-bet amount, the player names with mine first, the seat notice guard and the banker.
#include "Game/Games/CardGame3/Tests/CardGame3Rig.h"

namespace card_game3_panels_tests
{
    using namespace card_game3_rig;
    using game::cardgame3::RoundReviewRecord;
    using game::cardgame3::SeatNoticeRecord;
    using quorax_test::Utf8;

    class CardGame3PanelsTest : public CardGame3RulesTest
    {
    protected:
        void SetUp() override
        {
            CardGame3RulesTest::SetUp();
            SeatAt(3);
        }
    };

    TEST_F(CardGame3PanelsTest, TrendPagesOpenAtTheLastRoundAndStayInRange)
    {
        EXPECT_EQ(3, CardGame3Rules::TrendPageFor(25));
        EXPECT_EQ(2, CardGame3Rules::TrendPageFor(24));
        EXPECT_EQ(1, CardGame3Rules::TrendPageFor(0));
        EXPECT_EQ(6, CardGame3Rules::TrendPageFor(72));
        rules->pageIndex = 5;
        for (int32_t i = 0; i < 3; ++i)
            rules->NextTrendPage();
        EXPECT_EQ(6, rules->pageIndex);
        for (int32_t i = 0; i < 8; ++i)
            rules->PrevTrendPage();
        EXPECT_EQ(1, rules->pageIndex);
    }

    TEST_F(CardGame3PanelsTest, TheEvenAutoBetAmount)
    {
        game::cardgame3::SeatRecord& mine = rules->liveTable.seats->at(2);
        mine.counters->at(0) = 100000000;
        rules->areaBetFlags->at(0) = rules->areaBetFlags->at(1) = rules->areaBetFlags->at(3) = 1;
        rules->betLimit = 1050;
        EXPECT_EQ(300, rules->FillEvenBet());
        rules->betLimit = 250;
        EXPECT_EQ(0, rules->FillEvenBet());
        rules->areaBetFlags->at(0) = rules->areaBetFlags->at(1) = rules->areaBetFlags->at(3) = 0;
        EXPECT_EQ(0, rules->FillEvenBet());
    }

    TEST_F(CardGame3PanelsTest, MyNameMovesToTheFrontOfThePlayerList)
    {
        const char* names[6] = { "ann", "bob", "cy", "dee", "ed", "me" };
        for (int32_t i = 0; i < 6; ++i)
            for (int32_t k = 0; names[i][k] != 0; ++k)
                rules->nameList.names->at(i * 17 + k) = (uint8_t)names[i][k];
        rules->nameList.count = 6;
        rules->get_SeatStates()->at(4).nickname = StringRef(QuoraxStringNew("me"));
        rules->LoadPlayerNames();
        EXPECT_EQ(6, rules->playerNameCount);
        EXPECT_EQ("me", Utf8(rules->playerNames->at(0)));
        EXPECT_EQ("ann", Utf8(rules->playerNames->at(5)));
        EXPECT_EQ("bob", Utf8(rules->playerNames->at(1)));

        // A count past the list's 200 names reads the 200.
        rules->nameList.count = 5000;
        rules->LoadPlayerNames();
        EXPECT_EQ(200, rules->playerNameCount);
    }

    TEST_F(CardGame3PanelsTest, SmallRequests)
    {
        rules->seatNoticeGuard = 7;
        rules->State().noticeGuard = 7;
        rules->SendSeatNotice();
        EXPECT_TRUE(rules->sent.empty());
        rules->State().noticeGuard = 8;
        rules->SendSeatNotice();
        ASSERT_EQ(1u, rules->sent.size());
        EXPECT_EQ(4u, rules->sent[0].size());
        EXPECT_EQ(3, Sent<SeatNoticeRecord>(0).seat);

        rules->SendSeatPair();
        rules->SendSeatTriple();
        EXPECT_EQ(8u, rules->sent[1].size());
        EXPECT_EQ(12u, rules->sent[2].size());
        EXPECT_EQ(3, rules->sent[2][0]);

        rules->RequestRoundReview();
        ASSERT_EQ(4u, rules->sent.size());
        const RoundReviewRecord review = Sent<RoundReviewRecord>(3);
        EXPECT_EQ(3, review.seat);
        EXPECT_EQ(0, review.cards->at(0));
    }

    TEST_F(CardGame3PanelsTest, IAmBankerWhenTheBankerIdIsMine)
    {
        rules->liveTable.seats->at(2).playerId = 4711;
        rules->State().bankerId = 4711;
        EXPECT_TRUE(rules->IsMeBanker());
        rules->State().bankerId = 4712;
        EXPECT_FALSE(rules->IsMeBanker());
    }
}
