// The bull table's panels and small requests: trend pages, the review request, the even
// auto-bet amount, the player names with mine first, the seat notice guard and the banker;
// the panel toggles, the review display, auto-bet start, stop and restore, and the exit.
#include "Game/Games/CardGame3/CardGame3View.h"
#include "Game/Games/CardGame3/Tests/CardGame3Rig.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Toggle.h"

namespace card_game3_panels_tests
{
    using namespace card_game3_rig;
    using game::cardgame3::RoundReviewRecord;
    using game::cardgame3::SeatNoticeRecord;
    using quorax_test::Utf8;

    // Seats me at seat 3 on zeroed records and puts no players in the request API, so each test
    // writes just the record fields it is about.
    class CardGame3PanelsTest : public CardGame3RulesTest
    {
    protected:
        void SetUp() override
        {
            // Has to run first: the base creates the rules object that SeatAt then writes to.
            CardGame3RulesTest::SetUp();
            // Seat numbers count from 1 while the seat records count from 0, so my record in these
            // tests is seats->at(2).
            SeatAt(3);
        }
    };

    // The expected pages fit twelve rounds to a page, rounded up and never below page 1: 24 rounds
    // fill 2 pages, the 25th opens page 3, and 0 rounds still give page 1.
    TEST_F(CardGame3PanelsTest, TrendPagesOpenAtTheLastRoundAndStayInRange)
    {
        EXPECT_EQ(3, CardGame3Rules::TrendPageFor(25));
        EXPECT_EQ(2, CardGame3Rules::TrendPageFor(24));
        EXPECT_EQ(1, CardGame3Rules::TrendPageFor(0));
        EXPECT_EQ(6, CardGame3Rules::TrendPageFor(72));
        rules->pageIndex = 5;
        // Three steps on from page 5 would reach 8 and eight steps back from 6 would reach -2, so
        // both ends of the range 1 to 6 are hit more than once.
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
        // With this many coins, betLimit is the number that decides the amounts below.
        mine.counters->at(0) = 100000000;
        rules->areaBetFlags->at(0) = rules->areaBetFlags->at(1) = rules->areaBetFlags->at(3) = 1;
        rules->betLimit = 1050;
        // The limit is shared by the three selected areas and floored to hundreds: 1050 / 3 = 350,
        // which gives 300.
        EXPECT_EQ(300, rules->FillEvenBet());
        rules->betLimit = 250;
        // 250 / 3 is 83, less than one hundred, so the even amount is 0 and not a smaller bet.
        EXPECT_EQ(0, rules->FillEvenBet());
        rules->areaBetFlags->at(0) = rules->areaBetFlags->at(1) = rules->areaBetFlags->at(3) = 0;
        // With no area selected there is nothing to divide by, and the answer has to be 0.
        EXPECT_EQ(0, rules->FillEvenBet());
    }

    // My name is swapped with the first one, not inserted before it: "me" goes from place 5 to 0,
    // "ann" takes place 5, and "bob" stays at 1.
    TEST_F(CardGame3PanelsTest, MyNameMovesToTheFrontOfThePlayerList)
    {
        const char* names[6] = { "ann", "bob", "cy", "dee", "ed", "me" };
        // Each name has a slot of 17 bytes, so name 2 starts at byte 34. The loop writes no
        // terminator and relies on SeatAt having zeroed the records.
        for (int32_t i = 0; i < 6; ++i)
            for (int32_t k = 0; names[i][k] != 0; ++k)
                rules->nameList.names->at(i * 17 + k) = (uint8_t)names[i][k];
        rules->nameList.count = 6;
        // Slot 4 of the seat states holds my own entry whatever my seat number is; the name to
        // move to the front is found by this nickname.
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
        // A notice goes out only while the rules' own guard differs from the one in the table
        // state: 7 against 7 sends nothing, 7 against 8 sends one record.
        rules->seatNoticeGuard = 7;
        rules->State().noticeGuard = 7;
        rules->SendSeatNotice();
        EXPECT_TRUE(rules->sent.empty());
        rules->State().noticeGuard = 8;
        rules->SendSeatNotice();
        ASSERT_EQ(1u, rules->sent.size());
        EXPECT_EQ(4u, rules->sent[0].size());
        EXPECT_EQ(3, Sent<SeatNoticeRecord>(0).seat);

        // The sends pile up in one list, so the indexes run on from the notice at 0: the pair is
        // 1, the triple 2 and the review request 3.
        rules->SendSeatPair();
        rules->SendSeatTriple();
        EXPECT_EQ(8u, rules->sent[1].size());
        EXPECT_EQ(12u, rules->sent[2].size());
        // Seat 3 fits in one byte, so byte 0 is enough to show that the record begins with the
        // seat.
        EXPECT_EQ(3, rules->sent[2][0]);

        rules->RequestRoundReview();
        ASSERT_EQ(4u, rules->sent.size());
        const RoundReviewRecord review = Sent<RoundReviewRecord>(3);
        EXPECT_EQ(3, review.seat);
        // A request carries my seat and no cards; a first card of 0 is also what marks a review as
        // empty in the review panel.
        EXPECT_EQ(0, review.cards->at(0));
    }

    // The banker is recognised by player id, not by seat: my seat record's id is compared with the
    // state's bankerId.
    TEST_F(CardGame3PanelsTest, IAmBankerWhenTheBankerIdIsMine)
    {
        rules->liveTable.seats->at(2).playerId = 4711;
        rules->State().bankerId = 4711;
        EXPECT_TRUE(rules->IsMeBanker());
        rules->State().bankerId = 4712;
        EXPECT_FALSE(rules->IsMeBanker());
    }

    // Seats four players with me on seat 3, and gives the rules the input field, toggle, panel and
    // warning that auto-bet works with. A real view is attached, so panel movements can be checked
    // through the tweens it starts.
    class CardGame3AutoBetTest : public CardGame3RulesTest
    {
    protected:
        void SetUp() override
        {
            CardGame3RulesTest::SetUp();
            // Comes before any record is filled, because it ends in SeatAt, which zeroes the
            // records.
            SeatPlayers(4, 3);
            rules->autoBetAmountField = AddScript<MorvaEngine::UI::InputField>("amount");
            rules->autoBetToggle = AddScript<MorvaEngine::UI::Toggle>("auto");
            rules->viewRefG = Object("autoBetPanel");
            rules->viewRefG->SetActive(false);
            rules->timedObjectB = Object("warning");
            // Hidden at the start, so that an active warning later proves that StartAutoBet showed
            // it.
            rules->timedObjectB->SetActive(false);
            view = AddScript<game::CardGame3View>("View");
            Attach(view);
        }
        // My coins in my seat record allow a bet of a fifth of them, up to the bet limit.
        void Allow(int32_t coins) { rules->MySeatRecord()->counters->at(0) = coins; }
        std::string Amount() { return Utf8(rules->autoBetAmountField->get_text()); }
        Ref<game::CardGame3View> view;
    };

    // The written amount is a multiple of 100 and at least 100: 150 is floored to 100, while 0 and
    // the unreadable "x" are both raised to 100.
    TEST_F(CardGame3AutoBetTest, TheAmountIsRoundedAndCheckedAgainstTheLimit)
    {
        struct Case
        {
            const char* text;
            const char* written;
        };
        for (const Case& c : { Case{ "150", "100" }, Case{ "0", "100" }, Case{ "30000001", "30000000" }, Case{ "x", "100" } })
        {
            rules->autoBetAmountField->set_text(S(c.text));
            rules->StartAutoBet();  // no area selected: only the amount is written
            EXPECT_EQ(c.written, Amount()) << c.text;
            EXPECT_FALSE(rules->autoBetOn);
        }
        rules->areaBetFlags->at(0) = 1;
        rules->areaBetFlags->at(2) = 1;
        Allow(1250);  // a limit of 250 for two areas: 125 each, below 200
        rules->autoBetAmountField->set_text(S("200"));
        rules->StartAutoBet();
        EXPECT_TRUE(Active(rules->timedObjectB));
        // Showing the warning also sets the tick count after which it is hidden again.
        EXPECT_EQ(2, rules->hideTicksB);
        EXPECT_FALSE(rules->autoBetOn);
        EXPECT_TRUE(rules->sent.empty());
    }

    // A fifth of 200000000 coins is 40000000, above the cap, so the cap decides. The typed
    // 30000001 is floored to 30000000, which exactly meets it and is accepted for the one selected
    // area.
    TEST_F(CardGame3AutoBetTest, TheLargestAmountStartsWhenTheBankerRaisesTheLimit)
    {
        rules->areaBetFlags->at(3) = 1;
        Allow(200000000);
        rules->State().bankerValues->at(2) = 250000000;  // the cap of 30000000
        rules->autoBetAmountField->set_text(S("30000001"));
        rules->StartAutoBet();
        EXPECT_EQ("30000000", Amount());
        EXPECT_TRUE(rules->autoBetOn);
        EXPECT_FALSE(Active(rules->timedObjectB));
        EXPECT_TRUE(rules->sent.empty());  // the toggle is off: the bet waits for its fourth tick
        // autoBetRounds tells a waiting bet from a sent one: it is 2 here, and -100 in the next
        // test, where the bet goes out at once.
        EXPECT_EQ(2, rules->autoBetRounds);
    }

    TEST_F(CardGame3AutoBetTest, StartingSendsAtOnceWithTheToggleOnAndStoppingUndoesIt)
    {
        rules->areaBetFlags->at(1) = 1;
        // A fifth of 100000 is 20000, well above the 1000 typed for the single area, so the limit
        // plays no part here.
        Allow(100000);
        rules->autoBetToggle->set_isOn(true);
        // The panel has to be open for the start to have something to close.
        rules->viewRefG->SetActive(true);
        rules->autoBetAmountField->set_text(S("1000"));
        rules->StartAutoBet();
        EXPECT_TRUE(rules->autoBetOn);
        // The amount and the toggle are locked while auto-bet runs and released again by
        // StopAutoBet.
        EXPECT_FALSE(rules->autoBetAmountField->get_interactable());
        EXPECT_FALSE(rules->autoBetToggle->get_interactable());
        ASSERT_EQ(1u, rules->sent.size());
        const game::cardgame3::MultiBetRecord bet = Sent<game::cardgame3::MultiBetRecord>(0);
        EXPECT_EQ(1000, bet.areaAmounts->at(1));
        EXPECT_EQ(-100, rules->autoBetRounds);
        EXPECT_EQ("HideObjectB", CompletionOf(rules->viewRefG));  // the view's pop out closes it
        rules->StartAutoBet();  // already on: nothing
        EXPECT_EQ(1u, rules->sent.size());

        rules->StopAutoBet();
        EXPECT_FALSE(rules->autoBetOn);
        EXPECT_TRUE(rules->autoBetAmountField->get_interactable());
        EXPECT_TRUE(rules->exitCodes.empty());  // my auto-play flag is off
        api->get_MyPlayer()->AutoPlay = true;
        // Set by hand because the first stop cleared it; the second stop then differs from the
        // first only in the auto-play flag, which is what adds exit code 3.
        rules->autoBetOn = true;
        rules->StopAutoBet();
        EXPECT_EQ(std::vector<int32_t>{ 3 }, rules->exitCodes);
    }

    TEST_F(CardGame3AutoBetTest, ASnapshotRestoresMyAutoBet)
    {
        // The first four entries of lastFive are amounts per area, and a non-zero one selects its
        // area: 300 at 1 and 700 at 3 give the flags 0, 1, 0, 1.
        rules->lastFive->at(1) = 300;
        rules->lastFive->at(3) = 700;
        rules->RestoreAutoBet();  // my auto-play flag is off: nothing
        EXPECT_FALSE(rules->autoBetOn);
        api->get_MyPlayer()->AutoPlay = true;
        rules->RestoreAutoBet();
        EXPECT_TRUE(rules->autoBetOn);
        EXPECT_EQ((std::vector<int32_t>{ 0, 1, 0, 1 }),
                  std::vector<int32_t>(rules->areaBetFlags->data(), rules->areaBetFlags->data() + 4));
        // There is one amount field for all areas; with 300 and 700 stored it shows 700.
        EXPECT_EQ("700", Amount());
        EXPECT_TRUE(rules->autoBetToggle->get_isOn());
        EXPECT_FALSE(rules->autoBetToggle->get_enabled());  // lastFive[4] is 0
        EXPECT_FALSE(Active(rules->viewRefG));
    }

    TEST_F(CardGame3AutoBetTest, AreasToggleAndTheTrendPanelOpensAtTheLastRound)
    {
        // Areas are numbered from 1 here and stored from 0: area 2 is switched on and off again,
        // area 4 sets flag 3, and area 5 must not write past the four flags.
        rules->ToggleAutoBetArea(2);
        rules->ToggleAutoBetArea(2);
        rules->ToggleAutoBetArea(4);
        rules->ToggleAutoBetArea(5);  // no such area
        EXPECT_EQ((std::vector<int32_t>{ 0, 0, 0, 1 }),
                  std::vector<int32_t>(rules->areaBetFlags->data(), rules->areaBetFlags->data() + 4));
        rules->viewRefE = Object("review");
        rules->viewRefF = Object("trend");
        rules->viewRefF->SetActive(false);
        rules->State().roundCount = 25;
        rules->ToggleTrendPanel();
        EXPECT_EQ(3, rules->pageIndex);
        EXPECT_TRUE(Active(rules->viewRefF));
        // Opening the trend panel closes the review panel, and opening the auto-bet panel below
        // closes the trend panel in turn.
        EXPECT_FALSE(Active(rules->viewRefE));
        // The pop starts from a tenth of full size; the tween then grows the panel to
        // popScaleTarget, which is 1 for this panel and 1.1 for the auto-bet panel.
        EXPECT_FLOAT_EQ(0.1f, rules->viewRefF->get_transform()->get_localScale().x);
        EXPECT_EQ("PopSettle", CompletionOf(rules->viewRefF));  // the view's pop in
        EXPECT_FLOAT_EQ(1.0f, view->popScaleTarget.x);
        rules->viewRefG->SetActive(false);
        rules->ToggleAutoBetPanel();
        EXPECT_FALSE(Active(rules->viewRefF));
        EXPECT_EQ("PopSettle", CompletionOf(rules->viewRefG));
        EXPECT_FLOAT_EQ(1.1f, view->popScaleTarget.x);
    }

    // Whether a review is stored is read from its first card: 0 means none, so the panel sends a
    // request and shows content 1; 13 means there is one, so content 0 is shown and nothing is
    // sent.
    TEST_F(CardGame3AutoBetTest, TheReviewPanelAsksForAReviewUntilOneIsStored)
    {
        rules->viewRefE = Object("review");
        rules->viewRefE->SetActive(false);
        rules->viewRefT = Objects("content", 2);
        rules->viewRefT->at(1)->SetActive(false);
        rules->ToggleReviewPanel();
        EXPECT_TRUE(Active(rules->viewRefE));
        EXPECT_TRUE(Active(rules->viewRefT->at(1)));
        ASSERT_EQ(1u, rules->sent.size());
        EXPECT_EQ(88u, rules->sent[0].size());
        // The second toggle only closes the panel; the send count checked further down is still 1.
        rules->ToggleReviewPanel();
        EXPECT_FALSE(Active(rules->viewRefE));

        rules->roundReview.cards->at(0) = 13;
        rules->ToggleReviewPanel();
        EXPECT_EQ(1u, rules->sent.size());  // a stored review is shown
        EXPECT_FALSE(Active(rules->viewRefT->at(1)));
        EXPECT_TRUE(Active(rules->viewRefT->at(0)));
        rules->roundReview.cards->at(0) = 0;
        // Showing an empty review switches back to content 1, so the two contents are never left
        // active together.
        rules->ShowRoundReview(rules->roundReview);
        EXPECT_FALSE(Active(rules->viewRefT->at(0)));
        EXPECT_TRUE(Active(rules->viewRefT->at(1)));
    }

    TEST_F(CardGame3AutoBetTest, ExitOnlyBetweenRoundsAndThePlayerList)
    {
        // In phase 2 the request is answered with a prompt and no exit code; in phase 0 the code
        // is passed on.
        rules->State().phase = 2;
        rules->RequestExit();
        EXPECT_EQ(1u, rules->prompts.size());
        EXPECT_TRUE(rules->exitCodes.empty());
        rules->State().phase = 0;
        rules->RequestExit();
        EXPECT_EQ(std::vector<int32_t>{ 1 }, rules->exitCodes);  // a seated player, not the banker

        rules->ShowPlayerList(true);  // no names: nothing
        EXPECT_EQ(-1, rules->noticeClearTicks);
        rules->playerNames->at(0) = S("ann");
        rules->playerNameCount = 2;
        view->playerListPanel = Object("players");
        view->playerListPanel->SetActive(false);
        rules->ShowPlayerList(true);
        EXPECT_EQ(6, rules->noticeClearTicks);
        EXPECT_EQ("SlideSettle", CompletionOf(view->playerListPanel));  // slides in from (56.5, 9.9)
        EXPECT_TRUE(Active(view->playerListPanel));
        EXPECT_FLOAT_EQ(37.1f, view->slideInTo.x);
        rules->ShowPlayerList(false);
        // The newest tween is looked at first, so this reads the slide out even if the slide in is
        // still registered.
        EXPECT_EQ("ShowObject", CompletionOf(view->playerListPanel));  // and out to it
        EXPECT_FLOAT_EQ(56.5f, view->slideOutTo.x);
    }

    // IsSeatTaken counts seats from 0, so my seat 3 is index 2, and index 10 lies beyond the four
    // seated players. The 3000 is what SeatPlayers gives seat 3: 1000 x 3.
    TEST_F(CardGame3AutoBetTest, SeatHelpersAnswerFromThePlayers)
    {
        EXPECT_TRUE(rules->IsSeatTaken(2));  // mine
        EXPECT_TRUE(rules->IsSeatTaken(0));
        EXPECT_FALSE(rules->IsSeatTaken(10));
        EXPECT_EQ(3000, rules->GetMyNumber(4));
        rules->RefreshMyValue(4);
        EXPECT_EQ(3000, rules->get_SeatStates()->at(4).score);
        // Both have to be cleared: a look-up copies foundSeat into mySeatValue, so clearing the
        // latter alone would seat me again.
        rules->foundSeat = 0;
        rules->mySeatValue = 0;
        EXPECT_EQ(-1, rules->GetMyNumber(4));
    }
}
