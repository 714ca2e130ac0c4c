// The landlord table view on the fake engine: seats, room options, card rows, the prompts of
// every message, the deal's timing, bidding and the landlord, the resume, plays (refused,
// standing, ending the round) and the settlement's steps, announcements, quick chat, and the
// input paths that send nothing.
#include "Game/Games/Landlord/Tests/WildTableRig.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Games/Landlord/LandlordTexts.h"
#include "Game/Games/Landlord/WildLandlordRules.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/Quorax/QuoraxKeptRefs.h"

namespace wild_card_table_view_tests
{
    using namespace game_test;
    using game::landlord::WildCardTableView;
    namespace texts = game::landlord::texts;
    using MorvaEngine::Vector3;

    // The routines the view starts, caught instead of run.
    quorax::KeptRefs<System::Collections::IEnumerator> s_Started;
    // Installed as the engine's start hook. It keeps a reference to the routine and returns no
    // coroutine, so nothing advances by itself: the test calls MoveNext, and each call runs the
    // routine up to its next wait.
    QuoraxObject* CatchRoutine(QuoraxObject*, QuoraxObject* routine)
    {
        s_Started.push_back(Ref<System::Collections::IEnumerator>::FromObject(routine));
        return nullptr;
    }
    // Reads the wait the routine is currently paused at. A routine that yielded something else
    // gives -1, which equals none of the expected waits.
    float WaitOf(const Ref<System::Collections::IEnumerator>& routine)
    {
        Ref<MorvaEngine::WaitForSeconds> wait = As<MorvaEngine::WaitForSeconds>(routine->get_Current());
        return wait.Get() != nullptr ? wait->seconds : -1.0f;
    }

    // A card's JSON: the server deals suits 0-3.
    std::string CardJson(int rank, int suit, int weight, int tag) { return "{\"rank\":" + std::to_string(rank) + ",\"suit\":" + std::to_string(suit) + ",\"weight\":" + std::to_string(weight) + ",\"tag\":" + std::to_string(tag) + "}"; }
    // Play order differs from rank order. Rank 0 weighs 13, just above rank 12, and rank 1 weighs
    // 20; the jokers 13 and 14 weigh 99 and 100. Ranks 2 to 12 weigh their own number.
    int WeightOf(int rank) { return rank == 0 ? 13 : rank == 1 ? 20 : rank == 13 ? 99 : rank == 14 ? 100 : rank; }
    // n cards from rank first upward (wrapping over 2..12), suit 1.
    std::string HandJson(int n, int first = 2)
    {
        std::string out = "[";
        for (int i = 0; i < n; ++i)
        {
            // The remainder keeps the ranks within 2 to 12. With 17 cards and first 2, i = 10
            // gives rank 12, i = 11 starts again at 2 and i = 16 ends at 7, so ranks 2 to 7 come
            // twice and no joker appears.
            const int rank = 2 + (first - 2 + i) % 11;
            out += (i ? "," : "") + CardJson(rank, 1, WeightOf(rank), 1);
        }
        return out + "]";
    }
    // The hand and played arguments are finished JSON arrays that are pasted in unchanged, so they
    // need their own brackets. The defaults describe a seat that has played nothing and is not the
    // landlord.
    std::string SeatJson(int seat, const std::string& hand, const std::string& played = "[]", bool landlord = false, int combo = -1)
    {
        return "{\"seat\":" + std::to_string(seat) + ",\"isLandlord\":" + (landlord ? "true" : "false") + ",\"hand\":" + hand + ",\"played\":" + played +
               ",\"comboType\":" + std::to_string(combo) + "}";
    }

    // Adds the list of caught routines to the table fixture. The list is shared by the whole
    // namespace, so it is emptied before and after each test, and on the way out before the base
    // class takes the table down.
    class WildCardTableViewTest : public WildTableTest
    {
    protected:
        void SetUp() override
        {
            WildTableTest::SetUp();
            s_Started.clear();
        }
        void TearDown() override
        {
            s_Started.clear();
            WildTableTest::TearDown();
        }
        // From this call on routines are held instead of run. Tests call it after the setup whose
        // routines they do not want to count.
        void CatchRoutines() { fake_engine::CoroutineHooks::SetStart(&CatchRoutine); }
        // The index is a position on the screen, not a seat number. The two agree only when the
        // own seat is 0 and the last two positions are not swapped.
        std::string Bubble(int32_t position) { return Utf8(table->seatPanels->at(position)->bubble->Label->get_text()); }
        static float X(const Ref<game::CardView>& card) { return card->get_transform()->get_localPosition().x; }
    };

    // [SECTION] Seats and options
    TEST_F(WildCardTableViewTest, SeatsStartAtTheOwnAndTheFourPlayerTableSwapsTheLastTwo)
    {
        struct Case
        {
            int32_t count, mine;
            std::vector<int32_t> seats;
        };
        // Position i normally holds seat (mine + i) % count, so own seat 2 of 3 gives 2, 0, 1. At
        // four players the last two change places: own seat 2 would give 2, 3, 0, 1 and becomes 2,
        // 3, 1, 0.
        const Case cases[] = { { 4, 2, { 2, 3, 1, 0 } }, { 4, 3, { 3, 0, 2, 1 } }, { 3, 2, { 2, 0, 1 } }, { 3, 0, { 0, 1, 2 } } };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.count) + "/" + std::to_string(c.mine));
            view = nullptr;
            MakeTable(c.count, c.mine);
            view->AssignSeats(c.count, table->seatPanels, table->seatAreas);
            EXPECT_EQ(view->mySeat, c.mine);
            for (int32_t i = 0; i < c.count; ++i)
            {
                EXPECT_EQ(table->seatPanels->at(i)->seat, c.seats[i]) << i;
                EXPECT_EQ(table->seatAreas->at(i)->seat, c.seats[i]) << i;
            }
            view->UnbindRouter();
        }
        // No own seat: the seats stay.
        api->myPlayer = New<game::PlayerInfo>();
        // No seat has this user id, so the assignment finds no own seat. The last case left own
        // seat 0 with the seats 0, 1, 2, and exactly that must still be there.
        api->myPlayer->UserId = 999;
        view->AssignSeats(3, table->seatPanels, table->seatAreas);
        EXPECT_EQ(view->mySeat, 0);
        EXPECT_EQ(table->seatPanels->at(1)->seat, 1);
    }

    TEST_F(WildCardTableViewTest, TheOptionTextPicksPlayersBottomCardsSpacingAndRules)
    {
        MakeTable(4, 0, "x11");
        EXPECT_EQ(view->playerCount, 4);
        EXPECT_FLOAT_EQ(view->cardSpacing, 4.8f);
        ASSERT_EQ(view->bottomCards->get_Count(), 8);
        EXPECT_EQ(view->rules->GetType()->get_Name()->ToString().Get() != nullptr, true);
        EXPECT_EQ(Utf8(view->rules->GetType()->get_Name()), "LandlordRules");  // character 1 replaces the four-player rules
        EXPECT_FALSE(Active(table->tablePanel->panelA));
        for (int32_t i = 0; i < 8; ++i)
        {
            EXPECT_NEAR(X(view->bottomCards->get_Item(i)), -83.0f + 2.8f * (float)i, 1e-4f) << i;
            EXPECT_FLOAT_EQ(view->bottomCards->get_Item(i)->get_transform()->get_localPosition().y, 37.0f);
            EXPECT_EQ(view->bottomCards->get_Item(i)->info->OriginalValue, 15);  // the card back
            // The bottom cards exist from the start with the card back as their record, but stay
            // hidden until a deal shows them.
            EXPECT_FALSE(Active(view->bottomCards->get_Item(i)->get_gameObject()));
        }
        // -83 + 7 × 2.8 = -63.4, so eight cards take up about the same width as the three cards of
        // the smaller table, which run from -83 to -63.
        EXPECT_NEAR(X(view->bottomCards->get_Item(7)), -63.4f, 1e-4f);
    }

    TEST_F(WildCardTableViewTest, AnUnseatedTableHasThreePlayersThreeBottomCardsAndPlainRules)
    {
        MakeTable(3, 1);
        EXPECT_EQ(view->playerCount, 3);
        EXPECT_FLOAT_EQ(view->cardSpacing, 6.0f);
        ASSERT_EQ(view->bottomCards->get_Count(), 3);
        const float xs[] = { -83.0f, -73.0f, -63.0f };
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(X(view->bottomCards->get_Item(i)), xs[i]);
            // Each card lies 0.01 lower in z than the one before, which gives overlapping cards
            // distinct depths in a fixed order.
            EXPECT_FLOAT_EQ(view->bottomCards->get_Item(i)->get_transform()->get_localPosition().z, 20.0f - 0.01f * (float)i);
        }
        ASSERT_NE(view->rules.Get(), nullptr);
        EXPECT_EQ(Utf8(view->rules->GetType()->get_Name()), "LandlordRules");
        EXPECT_TRUE(Active(table->tablePanel->panelA));
        // Looks at the handler through the current router, not through the view, which shows that
        // making the table also bound the view to the router.
        EXPECT_EQ(game::landlord::WildCardRouter::get_Current()->onDeal.Get() != nullptr, true);
    }

    // [SECTION] Card rows
    TEST_F(WildCardTableViewTest, RowsCentreOnTheMiddleCardAndStepDownInDepth)
    {
        MakeTable(3, 0);
        Ref<CardObjects> seventeen = Row(17);
        view->LayoutRow(seventeen, 6.0f);
        // The middle of 17 cards is index 8, and a card's x is (i - 8) × 6: index 0 gives -48 and
        // index 16 gives 48. The depth falls by 0.01 per card, so index 16 is 0.16 lower.
        EXPECT_FLOAT_EQ(X(seventeen->get_Item(0)), -48.0f);
        EXPECT_FLOAT_EQ(X(seventeen->get_Item(8)), 0.0f);
        EXPECT_FLOAT_EQ(X(seventeen->get_Item(16)), 48.0f);
        EXPECT_FLOAT_EQ(seventeen->get_Item(16)->get_transform()->get_localPosition().z, 20.0f - 0.16f);
        EXPECT_FLOAT_EQ(seventeen->get_Item(3)->get_transform()->get_localPosition().y, -35.0f);
        Ref<CardObjects> twenty = Row(20);
        view->LayoutRow(twenty, 4.8f);
        EXPECT_FLOAT_EQ(X(twenty->get_Item(0)), -48.0f);
        // With 20 cards the index at x = 0 is 20 / 2 = 10. The left end is -10 × 4.8 = -48, but
        // the right end is only 9 × 4.8 = 43.2.
        EXPECT_NEAR(X(twenty->get_Item(19)), 43.2f, 1e-4f);
        EXPECT_FLOAT_EQ(X(twenty->get_Item(10)), 0.0f);  // an even row's middle lies half a step left of 0

        // FillRow shows the cards it has and hides the rest; an empty list hides all.
        Ref<game::CardList> two = New<game::CardList>();
        two->Add(New<game::Card>((int16_t)3, (int16_t)1));
        two->Add(New<game::Card>((int16_t)4, (int16_t)1));
        view->FillRow(twenty, two);
        EXPECT_TRUE(Active(twenty->get_Item(1)->get_gameObject()));
        // Compares the pointers: the view card refers to the list's own Card object and not to a
        // copy of it.
        EXPECT_EQ(twenty->get_Item(1)->info.Get(), two->get_Item(1).Get());
        EXPECT_FALSE(Active(twenty->get_Item(2)->get_gameObject()));
        view->FillRow(twenty, New<game::CardList>());
        EXPECT_FALSE(Active(twenty->get_Item(0)->get_gameObject()));
    }

    TEST_F(WildCardTableViewTest, PlayedCardsAreTheRaisedOnesOrRePickedByWeight)
    {
        MakeTable(3, 0);
        // Builds a new row for each half of the test, because removing cards shortens the row. Its
        // cards have the weights 3 to 7 and suit 1.
        auto hand = [&] {
            Ref<CardObjects> row = Row(5);
            for (int32_t i = 0; i < 5; ++i)
            {
                row->get_Item(i)->info = New<game::Card>((int16_t)(3 + i), (int16_t)1);
                row->get_Item(i)->info->Value = (int16_t)(3 + i);
            }
            return row;
        };
        Ref<game::PlayerHand> player = New<game::landlord::LandlordHand>((int16_t)0);
        player->PlayedCards = New<game::CardList>();
        // The played cards have suit 2 while the hand has suit 1, so the two can only be matched
        // by weight.
        for (int16_t w : { 4, 6 })
        {
            Ref<game::Card> c = New<game::Card>(w, (int16_t)2);
            c->Value = w;
            player->PlayedCards->Add(c);
        }
        // The raised cards match the play: exactly they go.
        Ref<CardObjects> matching = hand();
        matching->get_Item(1)->ToggleRaised();
        matching->get_Item(3)->ToggleRaised();
        view->RemovePlayedCards(matching, player);
        ASSERT_EQ(matching->get_Count(), 3);
        // Weights 4 and 6 are gone from 3 4 5 6 7, which leaves 3 5 7 and puts the 5 at index 1.
        EXPECT_EQ(matching->get_Item(1)->info->Value, 5);
        // Other cards raised (one only): lowered, and the played weights picked instead.
        Ref<CardObjects> other = hand();
        other->get_Item(4)->ToggleRaised();
        view->RemovePlayedCards(other, player);
        ASSERT_EQ(other->get_Count(), 3);
        EXPECT_EQ(other->get_Item(0)->info->Value, 3);
        EXPECT_EQ(other->get_Item(1)->info->Value, 5);
        EXPECT_EQ(other->get_Item(2)->info->Value, 7);
        // The 7 was the card raised by mistake. It has to stay in the hand and be lowered again,
        // or it would look selected for the next play.
        EXPECT_FALSE(other->get_Item(2)->get_IsRaised());
    }

    // [SECTION] Prompts and the info line
    TEST_F(WildCardTableViewTest, EachPromptCodeShowsItsEntryForTheOwnSeat)
    {
        MakeTable(3, 1);
        const struct
        {
            int32_t next, entry;
        } cases[] = { { 1, 2 }, { 11, 1 }, { 21, 4 }, { 31, 5 } };
        // The tens of next choose the prompt and the units name the seat. For own seat 1 the code
        // 21 is prompt 2 and shows entry 4, while 12 is prompt 1 for seat 2 and shows none of the
        // entries.
        for (const auto& c : cases)
        {
            // The router has no separate handler for type 1005, so the prompt is set by the
            // handling that all messages share.
            Receive("{\"type\":1005,\"next\":" + std::to_string(c.next) + ",\"text\":\"hello-there\"}");
            for (int32_t entry : { 1, 2, 4, 5 })
                EXPECT_EQ(Entry(entry), entry == c.entry) << c.next << " entry " << entry;
            // The whole code is kept, not only the seat, so a later click can still tell which
            // prompt is open.
            EXPECT_EQ(view->turnCode, c.next);
        }
        // Another seat's turn: none of them.
        Receive("{\"type\":1005,\"next\":12}");
        for (int32_t entry : { 1, 2, 4, 5 })
            EXPECT_FALSE(Entry(entry)) << entry;
    }

    TEST_F(WildCardTableViewTest, TheScoreBidPromptOfADealWaitsThePlayerCountInSeconds)
    {
        MakeTable(3, 0);
        CatchRoutines();
        view->OnTableMessage(Message("{\"type\":1006,\"next\":30}"));
        EXPECT_FALSE(Entry(5));
        // The deal holds the prompt back: entry 5 stays hidden and one routine starts instead. The
        // first MoveNext reaches its wait of 3 seconds, one for each player; the second ends the
        // routine and shows the entry.
        ASSERT_EQ(s_Started.size(), 1u);
        ASSERT_TRUE(s_Started[0]->MoveNext());
        EXPECT_FLOAT_EQ(WaitOf(s_Started[0]), 3.0f);
        EXPECT_FALSE(s_Started[0]->MoveNext());
        EXPECT_TRUE(Entry(5));
        // A disposed routine does not fire.
        view->OnTableMessage(Message("{\"type\":1004,\"next\":30}"));
        ASSERT_EQ(s_Started.size(), 2u);
        ASSERT_TRUE(s_Started[1]->MoveNext());
        // The routine is disposed while it is paused at its wait. The next MoveNext must then
        // report the end without running the rest.
        As<System::IDisposable>(s_Started[1])->Dispose();
        EXPECT_FALSE(s_Started[1]->MoveNext());
        // The entry was visible after the first half of the test, so it has been hidden again
        // since, and the disposed routine does not bring it back.
        EXPECT_FALSE(Entry(5));
    }

    // [SECTION] Deal, bidding, resume
    TEST_F(WildCardTableViewTest, ADealOfSeventeenShowsTheLastCardFirstAndTheFirstAfterTwoPointFiveFiveSeconds)
    {
        MakeTable(3, 0);
        QueueCards(17);
        CatchRoutines();
        view->OnDeal(Message("{\"type\":1006,\"next\":10,\"players\":[" + SeatJson(0, HandJson(17)) + "," + SeatJson(1, HandJson(17)) + "," +
                             SeatJson(2, HandJson(17)) + "]}"));
        ASSERT_EQ(view->handCards->get_Count(), 17);
        // Each of the 17 cards has its own routine, started in the order in which the cards
        // appear.
        ASSERT_EQ(s_Started.size(), 17u);
        // Started from the right: index 16 first, after 0.15 s; index 0 last, after 2.55 s.
        std::vector<float> waits;
        for (const Ref<System::Collections::IEnumerator>& r : s_Started)
        {
            ASSERT_TRUE(r->MoveNext());
            waits.push_back(WaitOf(r));
        }
        EXPECT_NEAR(waits.front(), 0.15f, 1e-5f);
        // The wait is 0.15 × (17 - index): the card at index 16 waits 0.15 s and the card at index
        // 0 waits 17 × 0.15 = 2.55 s.
        EXPECT_NEAR(waits.back(), 2.55f, 1e-5f);
        // Reaching the wait does not show the card yet; the step after the wait does.
        EXPECT_FALSE(Active(view->handCards->get_Item(16)->get_gameObject()));
        EXPECT_FALSE(s_Started[0]->MoveNext());
        EXPECT_TRUE(Active(view->handCards->get_Item(16)->get_gameObject()));
        // Only the first and the last routine have been finished by hand here. The other fifteen
        // are still paused at their waits.
        EXPECT_FALSE(s_Started[16]->MoveNext());
        // The leftmost card shows: the whole hand in order.
        EXPECT_TRUE(Active(view->handCards->get_Item(0)->get_gameObject()));
        EXPECT_EQ(view->handCards->get_Item(0)->info->Value, ItemAt(view->rules->Players, 0)->Cards->get_Item(0)->Value);
        for (int32_t k = 5; k <= 7; ++k)
            EXPECT_TRUE(table->bidButtons->at(k)->get_interactable());
        EXPECT_TRUE(Active(view->bottomCards->get_Item(0)->get_gameObject()));
    }

    TEST_F(WildCardTableViewTest, ABidPromptOnlyAnnouncesAndTheValueButtonsFollowTheLevel)
    {
        MakeTable(3, 0);
        QueueCards(2);
        view->OnDeal(Message("{\"type\":1006,\"players\":[" + SeatJson(0, HandJson(2)) + "," + SeatJson(1, HandJson(2)) + "," + SeatJson(2, HandJson(2)) + "]}"));
        // Result 0 means that the bidding goes on. The prompt for seat 2 arrives and the level
        // rises to 2, but no landlord may be set, although the message brings a full list of
        // players.
        Receive("{\"type\":1001,\"seat\":2,\"next\":12,\"result\":0,\"level\":2,\"players\":[" + SeatJson(0, HandJson(17)) + "," + SeatJson(1, HandJson(17)) +
                "," + SeatJson(2, HandJson(17)) + "]}");
        EXPECT_EQ(view->rules->landlord.Get(), nullptr);
        EXPECT_EQ(view->lastSeat, -1);
        EXPECT_EQ(Bubble(2), texts::kKindBubbles[0]);  // seat 2 is position 2 for seat 0
        // Button k stands for the value k - 4, and values up to the level are locked. Level 2
        // locks buttons 5 and 6 and leaves 7, the value 3; level 3 locks all three.
        EXPECT_FALSE(table->bidButtons->at(5)->get_interactable());
        EXPECT_FALSE(table->bidButtons->at(6)->get_interactable());
        EXPECT_TRUE(table->bidButtons->at(7)->get_interactable());
        view->OnBid(Message("{\"type\":1001,\"seat\":2,\"next\":13,\"result\":0,\"level\":3}"));
        for (int32_t k = 5; k <= 7; ++k)
            EXPECT_FALSE(table->bidButtons->at(k)->get_interactable()) << k;
    }

    TEST_F(WildCardTableViewTest, NamingTheLandlordTakesTheBottomCardsAndCountsTheJokers)
    {
        MakeTable(3, 0);
        QueueCards(17);
        // Both jokers lie in the bottom cards, and the hands built by HandJson contain none, so
        // the joker notice has to count 2.
        const std::string bottom = "[" + CardJson(13, 0, 99, 0) + "," + CardJson(14, 0, 100, 0) + "," + CardJson(5, 2, 5, 2) + "]";
        view->OnDeal(Message("{\"type\":1006,\"players\":[" + SeatJson(0, HandJson(17)) + "," + SeatJson(1, HandJson(17)) + "," + SeatJson(2, HandJson(17)) + "]}"));
        // next 21: seat 1 is the landlord, and the prompt is its 1009 answer.
        Receive("{\"type\":1001,\"seat\":1,\"next\":21,\"wild\":-1,\"result\":1,\"text\":\"x-2\",\"extra\":" + bottom + ",\"players\":[" +
                SeatJson(0, HandJson(17)) + "," + SeatJson(1, HandJson(20), "[]", true) + "," + SeatJson(2, HandJson(17)) + "]}");
        EXPECT_EQ(view->turnCode, 21);
        ASSERT_NE(view->rules->landlord.Get(), nullptr);
        // The landlord is the player record of the named seat, and that seat also becomes
        // lastSeat, since the landlord leads the first play.
        EXPECT_EQ(view->rules->landlord->Seat, 1);
        EXPECT_EQ(view->lastSeat, 1);
        EXPECT_TRUE(Active(table->seatPanels->at(1)->landlordMark));
        EXPECT_FALSE(Active(table->seatPanels->at(0)->landlordMark));
        const std::vector<std::string> notices = Notices();
        // Searches the whole list because other notices may be shown along with this one.
        EXPECT_NE(std::find(notices.begin(), notices.end(), std::string(texts::kJokerNoticeA) + "2" + texts::kJokerNoticeB + "4"), notices.end());
        // The bottom cards turn face up; the own hand stays 17 cards.
        EXPECT_EQ(view->bottomCards->get_Item(0)->info->OriginalValue, 13);
        EXPECT_TRUE(Active(view->bottomCards->get_Item(2)->get_gameObject()));
        EXPECT_EQ(view->handCards->get_Count(), 17);
    }

    TEST_F(WildCardTableViewTest, TheOwnSeatAsLandlordTakesTheBottomCardsRaised)
    {
        MakeTable(3, 0);
        // Matches the cards the own hand gets in this test: 17 from the deal and 3 more from the
        // bottom.
        QueueCards(17 + 3);
        const std::string bottom = "[" + CardJson(12, 3, 12, 3) + "," + CardJson(11, 3, 11, 3) + "," + CardJson(10, 3, 10, 3) + "]";
        view->OnDeal(Message("{\"type\":1006,\"players\":[" + SeatJson(0, HandJson(17)) + "," + SeatJson(1, HandJson(17)) + "," + SeatJson(2, HandJson(17)) + "]}"));
        std::string twenty = HandJson(17);
        // Cuts off the closing bracket of the 17-card array, appends the three bottom cards and
        // closes it again, so the landlord's record already holds all 20 cards.
        twenty = twenty.substr(0, twenty.size() - 1) + "," + CardJson(12, 3, 12, 3) + "," + CardJson(11, 3, 11, 3) + "," + CardJson(10, 3, 10, 3) + "]";
        view->OnBid(Message("{\"type\":1001,\"seat\":0,\"next\":0,\"wild\":-1,\"result\":1,\"text\":\"x-3\",\"extra\":" + bottom + ",\"players\":[" +
                            SeatJson(0, twenty, "[]", true) + "," + SeatJson(1, HandJson(17)) + "," + SeatJson(2, HandJson(17)) + "]}"));
        ASSERT_EQ(view->handCards->get_Count(), 20);
        int32_t raised = 0;
        // The bottom ranks 10, 11 and 12 are each already in the dealt hand in suit 1, while the
        // new ones have suit 3. A raise by weight alone would lift six cards, so a count of 3
        // shows that the twins stay down.
        for (int32_t i = 0; i < 20; ++i)
            raised += view->handCards->get_Item(i)->get_IsRaised() ? 1 : 0;
        EXPECT_EQ(raised, 3);
        // With nothing to beat, the landlord may ask for a hint but must not pass.
        EXPECT_TRUE(table->hintButton->get_interactable());  // the landlord leads
        EXPECT_FALSE(table->passButton->get_interactable());
    }

    TEST_F(WildCardTableViewTest, AResumeDuringTheBiddingKeepsTheBottomCardsFaceDown)
    {
        MakeTable(3, 0);
        QueueCards(17);
        // OnResume is called directly, without the shared message handling that stores next, so
        // the test sets the turn code itself. The code 12 is a bid prompt for seat 2, which means
        // that the bidding is still running.
        view->turnCode = 12;
        view->OnResume(Message("{\"type\":1008,\"seat\":1,\"next\":12,\"level\":1,\"result\":7,\"text\":\"a-b\",\"extra\":[" + CardJson(5, 1, 5, 1) +
                               "],\"players\":[" + SeatJson(0, HandJson(17)) + "," + SeatJson(1, HandJson(17)) + "," + SeatJson(2, HandJson(17)) + "]}"));
        EXPECT_EQ(view->handCards->get_Count(), 17);
        EXPECT_TRUE(Active(view->handCards->get_Item(0)->get_gameObject()));
        // The message does carry a bottom card in extra, but during the bidding it must not be
        // turned over.
        EXPECT_EQ(view->bottomCards->get_Item(0)->info->OriginalValue, 15);  // still the back
        EXPECT_TRUE(Active(view->bottomCards->get_Item(0)->get_gameObject()));
        // The level arrives with the resume as well: level 1 locks only button 5 and leaves button
        // 6 open.
        EXPECT_FALSE(table->bidButtons->at(5)->get_interactable());
        EXPECT_TRUE(table->bidButtons->at(6)->get_interactable());
        EXPECT_EQ(view->lastSeat, 1);
    }

    TEST_F(WildCardTableViewTest, AListThatDoesNotParseOrLacksTheSeatKeepsTheState)
    {
        MakeTable(3, 0);
        QueueCards(2);
        view->OnDeal(Message("{\"type\":1006,\"players\":[" + SeatJson(0, HandJson(2)) + "," + SeatJson(1, HandJson(2)) + "," + SeatJson(2, HandJson(2)) + "]}"));
        // Keeps the list object itself, so the later check shows that the same list is still in
        // use and not merely an equal one.
        Ref<game::landlord::WildCardTableView::Hands> before = view->rules->Players;
        s_Lines.clear();
        // Three ways to be refused: players is a text instead of a list, the playing seat 5 is not
        // in the list, and the bid's list has seat 1 twice but no seat 0. Each must leave the
        // rules, lastSeat and the landlord as they were.
        view->OnPlay(Message("{\"type\":1002,\"seat\":1,\"result\":1,\"players\":\"not a list\"}"));
        view->OnPlay(Message("{\"type\":1002,\"seat\":5,\"result\":1,\"players\":[" + SeatJson(0, "[]") + "]}"));
        view->OnBid(Message("{\"type\":1001,\"seat\":0,\"next\":4,\"players\":[" + SeatJson(1, "[]") + "," + SeatJson(1, "[]") + "]}"));
        EXPECT_EQ(view->rules->Players.Get(), before.Get());
        EXPECT_EQ(view->lastSeat, -1);
        EXPECT_EQ(view->rules->landlord.Get(), nullptr);
        // rfind with start position 0 can only match at the beginning, so this tests whether a
        // line starts with one of the two log texts.
        const size_t refused = std::count_if(s_Lines.begin(), s_Lines.end(), [](const std::string& line) {
            return line.rfind(texts::kBadPlayersLog, 0) == 0 || line.rfind(texts::kNoSeatLog, 0) == 0;
        });
        EXPECT_EQ(refused, 3u);
    }

    // [SECTION] Plays and the settlement
    TEST_F(WildCardTableViewTest, ARefusedPlayOnTheOwnTurnOnlyShowsTheNotice)
    {
        MakeTable(3, 0);
        // Seat 0 is the own seat, and the bare code 0 is its prompt to play, so the refusal falls
        // on the own turn.
        view->turnCode = 0;
        view->OnPlay(Message("{\"type\":1002,\"seat\":0,\"result\":-1,\"players\":[" + SeatJson(0, HandJson(3)) + "," + SeatJson(1, "[]") + "," + SeatJson(2, "[]") + "]}"));
        EXPECT_EQ(view->playResult, -1);
        EXPECT_EQ(Notices().back(), texts::kRefusedNotice);
        // A refused play must not become the play to beat, even though the message brings a
        // complete player list.
        EXPECT_EQ(view->rules->lastPlay.Get(), nullptr);
        EXPECT_FALSE(Active(table->centreRow->get_Item(0)->get_gameObject()) && table->centreRow->get_Item(0)->info.Get() != nullptr);
    }

    TEST_F(WildCardTableViewTest, APlayShowsInTheCentreAndLandsInItsSeatAreaAtFrameEighteen)
    {
        MakeTable(3, 0);
        QueueCards(5);
        view->OnDeal(Message("{\"type\":1006,\"players\":[" + SeatJson(0, HandJson(5)) + "," + SeatJson(1, HandJson(5)) + "," + SeatJson(2, HandJson(5)) + "]}"));
        const std::string pair = "[" + CardJson(5, 1, 5, 1) + "," + CardJson(5, 2, 5, 2) + "]";
        // The message describes the state after the play: seat 2 still holds 3 of its 5 cards and
        // its pair stands in played. The view compares nothing here; it takes both from the
        // record.
        view->OnPlay(Message("{\"type\":1002,\"seat\":2,\"result\":1,\"players\":[" + SeatJson(0, HandJson(5)) + "," + SeatJson(1, HandJson(5)) + "," +
                             SeatJson(2, HandJson(3), pair, false, 2) + "]}"));
        EXPECT_EQ(view->lastSeat, 2);
        ASSERT_NE(view->rules->lastPlay.Get(), nullptr);
        // Exactly two cards show, index 0 and 1; the third one of the row stays hidden.
        EXPECT_TRUE(Active(table->centreRow->get_Item(1)->get_gameObject()));
        EXPECT_FALSE(Active(table->centreRow->get_Item(2)->get_gameObject()));
        EXPECT_TRUE(table->passButton->get_interactable());
        // Another registered animation, or frame 17: nothing.
        const int32_t play = MorvaEngine::Animator::StringToHash(S(texts::kPlayAnimation));
        view->OnSequenceEvent(MorvaEngine::Animator::StringToHash(S("Base.other")), 18);
        view->OnSequenceEvent(play, 17);
        EXPECT_TRUE(Active(table->centreRow->get_Item(0)->get_gameObject()));
        // Both conditions are needed together: the play animation and frame 18. The two calls
        // above each meet only one of them and leave the centre row as it is.
        view->OnSequenceEvent(play, 18);
        EXPECT_FALSE(Active(table->centreRow->get_Item(0)->get_gameObject()));
        Ref<game::SeatArea> area = table->seatAreas->at(2);
        EXPECT_TRUE(Active(area->cards->get_Item(1)->get_gameObject()));
        EXPECT_FALSE(Active(area->cards->get_Item(2)->get_gameObject()));
        EXPECT_EQ(Bubble(2), std::string(texts::kCountBubbleA) + "3" + texts::kCountBubbleB);
    }

    TEST_F(WildCardTableViewTest, TheLastPlayRunsTheSettlementInItsThreeSteps)
    {
        MakeTable(3, 0);
        QueueCards(5);
        view->OnDeal(Message("{\"type\":1006,\"players\":[" + SeatJson(0, HandJson(5)) + "," + SeatJson(1, HandJson(5)) + "," + SeatJson(2, HandJson(1)) + "]}"));
        // No bidding has run, so the landlord is set by hand. It is taken from the rules' own
        // list, so that it is one of the dealt players.
        view->rules->landlord = ItemAt(view->rules->Players, 2);
        // Installed after the deal, so the deal's routines are not caught and the settlement is
        // the only one in the list.
        CatchRoutines();
        const std::string single = "[" + CardJson(5, 1, 5, 1) + "]";
        view->OnPlay(Message("{\"type\":1002,\"seat\":2,\"result\":0,\"level\":48,\"text\":\"1-2-0-3-1\",\"players\":[" + SeatJson(0, HandJson(5)) + "," +
                             SeatJson(1, HandJson(4)) + "," + SeatJson(2, "[]", single, true, 1) + "]}"));
        ASSERT_EQ(s_Started.size(), 1u);
        Ref<System::Collections::IEnumerator> settlement = s_Started[0];
        // Each MoveNext is one step. The first only marks the empty hand and waits 1.5 s, the
        // second opens the result and waits 3 s, and the third hides the banner and brings the
        // restart entries.
        ASSERT_TRUE(settlement->MoveNext());
        EXPECT_FLOAT_EQ(WaitOf(settlement), 1.5f);
        EXPECT_EQ(Utf8(table->seatPanels->at(2)->countLabel->get_text()), texts::kOutOfCardsLabel);
        // The result must not cover the last play before the first wait is over.
        EXPECT_FALSE(Active(table->resultPanel->get_gameObject()));
        ASSERT_TRUE(settlement->MoveNext());
        EXPECT_FLOAT_EQ(WaitOf(settlement), 3.0f);
        EXPECT_TRUE(Active(table->resultPanel->get_gameObject()));
        EXPECT_EQ(Utf8(table->resultPanel->seatRows->at(0)->AmountText->get_text()), "+6");  // the landlord (seat 2) won 3 x 2
        EXPECT_EQ(Utf8(table->resultPanel->amountText->get_text()), std::string(texts::kAmountPrefix) + "48");
        // The own hand is cleared although this seat still had 5 cards, because the settlement
        // shows the remaining cards elsewhere.
        EXPECT_EQ(view->handCards->get_Count(), 0);
        // The other hands show in their areas: seat 1 (position 1) has 4 cards left.
        EXPECT_TRUE(Active(table->seatAreas->at(1)->cards->get_Item(3)->get_gameObject()));
        // Seat 1's record came with 4 cards, so index 3 is the last one visible and index 4 stays
        // hidden.
        EXPECT_FALSE(Active(table->seatAreas->at(1)->cards->get_Item(4)->get_gameObject()));
        // A farmer watching the landlord win: banner 1.
        EXPECT_TRUE(Active(table->effectPanel->effects->at(6)));
        EXPECT_EQ(table->effectPanel->choiceImage->get_sprite().Get(), table->effectPanel->choiceSpriteYes.Get());
        EXPECT_FALSE(settlement->MoveNext());
        EXPECT_FALSE(Active(table->effectPanel->effects->at(6)));
        EXPECT_TRUE(Entry(0));  // no room timer: the restart entries
        EXPECT_TRUE(Entry(3));
    }

    // [SECTION] Announcements and quick chat
    TEST_F(WildCardTableViewTest, PlaysAnnounceTheirWordsEffectsAndNotices)
    {
        MakeTable(4, 0);
        // The count is set by hand because the notices below depend on it: at four players an
        // ordinary four of a kind gets no notice.
        view->playerCount = 4;
        // Parses a seat 1 record with the given play and a hand of left cards, so Announce gets
        // its player in the form the server sends. The notices are cleared first, which lets each
        // check below see only its own play.
        auto play = [&](const std::vector<std::pair<int, int>>& cards, int combo, int left) {
            std::string played = "[";
            for (size_t i = 0; i < cards.size(); ++i)
                played += (i ? "," : "") + CardJson(cards[i].first, 1, cards[i].second, 1);
            Ref<game::landlord::LandlordHand> player = game::PackUtil::FromJson<game::landlord::LandlordHand>(S(SeatJson(1, HandJson(left), played + "]", false, combo)));
            game::NoticeService::get_ShownTexts()->Clear();
            view->Announce(player, S("m"), WildCardTableView::kPlayKind, nullptr);
        };
        play({ { 13, 99 }, { 14, 100 } }, 0, 5);  // the rocket
        EXPECT_TRUE(Active(table->effectPanel->effects->at(2)));
        EXPECT_EQ(Notices(), std::vector<std::string>{ texts::kRocketNotice });
        play({ { 13, 99 }, { 13, 99 }, { 14, 100 }, { 14, 100 } }, 0, 5);  // four jokers at four players
        EXPECT_EQ(Notices(), std::vector<std::string>{ texts::kRocketNotice });
        play({ { 6, 6 }, { 6, 6 }, { 6, 6 }, { 6, 6 } }, 0, 5);  // four of a kind at four players: no notice
        EXPECT_TRUE(Notices().empty());
        EXPECT_TRUE(Active(table->effectPanel->effects->at(4)));
        // Six of a kind does get the notice at four players, while the four of a kind before it
        // did not.
        play({ { 6, 6 }, { 6, 6 }, { 6, 6 }, { 6, 6 }, { 6, 6 }, { 6, 6 } }, 0, 5);
        EXPECT_EQ(Notices(), std::vector<std::string>{ texts::kSharedNotice });
        // The count bubble: 3 left shows, 10 shows nothing new.
        play({ { 5, 5 } }, 1, 3);
        EXPECT_EQ(Bubble(1), std::string(texts::kCountBubbleA) + "3" + texts::kCountBubbleB);
        // A known text is written into the bubble first. With 10 cards left it must still be
        // there, which shows that the bubble was not touched, rather than filled with the same
        // text again.
        table->seatPanels->at(1)->bubble->Label->set_text(S("before"));
        play({ { 5, 5 } }, 1, 10);
        EXPECT_EQ(Bubble(1), "before");
    }

    TEST_F(WildCardTableViewTest, APhraseOfTheDictionaryPlaysAndShowsAndAnythingElseDoesNot)
    {
        MakeTable(3, 0);
        Engine().transformClass = nullptr;
        // The number in front of the # is the key into this dictionary, so the phrase has to be
        // stored under 12 before the text arrives.
        table->tablePanel->phrases->set_Item(12, S("Well played"));
        s_Lines.clear();
        view->OnPhraseText(S("12#2/2/Ann"));
        EXPECT_EQ(Bubble(2), "Well played");
        bool named = false;
        // Both parts have to be in the same log line; finding them in two separate lines does not
        // count.
        for (const std::string& line : s_Lines)
            named |= line.find("Ann") != std::string::npos && line.find("Well played") != std::string::npos;
        EXPECT_TRUE(named);
        table->seatPanels->at(2)->bubble->Label->set_text(S("before"));
        // These fail for different reasons: a key that is no number, the keys 40 and -1 without a
        // phrase, a seat written as a word, and a text without the # part. None may change the
        // bubble.
        for (const char* text : { "x#2/2/a#b", "40#2/2/Ann", "-1#2/2/Ann", "12#2/two/Ann", "no trailer" })
        {
            view->OnPhraseText(S(text));
            EXPECT_EQ(Bubble(2), "before") << text;
        }
    }

    // [SECTION] Input
    TEST_F(WildCardTableViewTest, NothingRaisedNothingSentAndUnknownOrBadNamesDoNothing)
    {
        MakeTable(3, 0);
        view->turnCode = 0;
        view->PlaySelection();
        EXPECT_EQ(Notices().back(), texts::kNoCardsNotice);
        // The item's name selects a numbered case, and an unknown name gives -1, which the click
        // then ignores.
        EXPECT_EQ(WildCardTableView::ClickCase(S("restart")), 0);
        EXPECT_EQ(WildCardTableView::ClickCase(S("score_bid")), 12);
        EXPECT_EQ(WildCardTableView::ClickCase(S("unknown")), -1);
        table->actionButtons->at(1)->SetActive(true);
        // An item name carries its argument after the #. The word two is not an integer, so
        // nothing is sent and the bid entry stays open for another try.
        view->OnClick(AddScript<game::UiItem>("bid#two"), nullptr);  // not an integer: unsent, the entry stays
        EXPECT_TRUE(Entry(1));
        // The last play belongs to the own seat, so there is nothing to pass on.
        view->lastSeat = 0;
        const size_t before = Notices().size();
        view->OnClick(AddScript<game::UiItem>("pass"), nullptr);  // the leader cannot pass
        EXPECT_EQ(Notices().size(), before + 1);
        EXPECT_EQ(Notices().back(), texts::kLeaderPassNotice);
        // The name is unknown although its argument is valid. The notice count must stay where the
        // refused pass left it.
        view->OnClick(AddScript<game::UiItem>("nothing#1"), nullptr);
        EXPECT_EQ(Notices().size(), before + 1);
        table->resultPanel->get_gameObject()->SetActive(false);
        view->OnClick(AddScript<game::UiItem>("result_show"), nullptr);
        EXPECT_TRUE(Active(table->resultPanel->get_gameObject()));
    }
}

namespace wild_card_table_view_tests
{
    // [SECTION] The wild-card spin
    TEST_F(WildCardTableViewTest, TheSpinRestsOnTheWildRankAtFrameFiftyShrinksFromEightyFourAndHidesAtNinetyNine)
    {
        MakeTable(3, 0);
        // The rules hold the wild card as a weight while the spinning card shows a rank, so 20 has
        // to be turned back into rank 1.
        view->rules->wildWeight = 20;  // the two: rank 1
        // Setting the clock to 0 starts the spin; each StepWildSpin call below counts as one
        // frame.
        view->spinClock = 0.0f;
        Ref<game::CardView> spin = table->spinCard;
        spin->get_gameObject()->SetActive(false);
        for (int32_t frame = 1; frame <= 100; ++frame)
        {
            view->StepWildSpin();
            const float scale = spin->get_transform()->get_localScale().x;
            if (frame == 1)
                EXPECT_TRUE(Active(spin->get_gameObject()));
            // The first part of the cell is the rank in the atlas. From frame 50 to 98 it has to
            // stay at 1, while the suit is left open.
            if (frame >= 50 && frame < 99)
                EXPECT_EQ(CellOf(spin->cardMesh, atlas).first, 1) << frame;  // rank 1 of some suit, resting
            if (frame <= 83)
                EXPECT_FLOAT_EQ(scale, 0.6f) << frame;
            // The first shrinking frame takes off 0.03, from 0.6 to 0.57.
            if (frame == 84)
                EXPECT_NEAR(scale, 0.57f, 1e-5f);
            // One check covers the whole life of the card: visible from frame 1 to 98, hidden from
            // 99 on.
            EXPECT_EQ(Active(spin->get_gameObject()), frame < 99) << frame;
        }
        // Once the spin is over the clock is at or above kSpinIdle, and a further step must leave
        // it unchanged, so an idle table does not start another spin.
        EXPECT_GE(view->spinClock, WildCardTableView::kSpinIdle);
        const float idle = view->spinClock;
        view->StepWildSpin();
        EXPECT_EQ(view->spinClock, idle);
    }
}

#include "Game/Common/CardAction.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/ItemPanelBase.h"
#include "Game/Session/Tests/Support/LoopbackConnection.h"

namespace wild_card_table_view_tests
{
    // [SECTION] What the table sends, over the loopback game server
    class WildCardTableSendTest : public WildCardTableViewTest
    {
    protected:
        static constexpr int32_t kGameId = 12;
        // The game id is part of the message number: 12 × 10000 + 5004 = 125004. Frames are looked
        // up by this number, so api->gameId has to be kGameId before anything is sent.
        static constexpr int32_t kTableMessage = kGameId * 10000 + 5004;
        void TearDown() override
        {
            // The game id is kept on the api object and not in this fixture, so it is put back to
            // 0 explicitly.
            api->gameId = 0;
            WildCardTableViewTest::TearDown();
        }
        // Uses the existing game root if there is one and otherwise creates and registers it, so a
        // test can call this regardless of what ran before.
        Ref<game::GameRoot> Root()
        {
            Ref<game::GameRoot> root = game::GameRoot::get_Instance();
            if (root.Get() == nullptr)
            {
                root = AddScript<game::GameRoot>("Root");
                game::GameRoot::SetInstanceForTests(root);
            }
            return root;
        }
        static Ref<game::CardAction> Action(const loopback::Frame& frame) { return game::PackUtil::FromJson<game::CardAction>(S(frame.body)); }
        // An action without cards, such as a pass, has a null array and gives an empty vector.
        static std::vector<int32_t> Weights(const Ref<game::CardAction>& action)
        {
            std::vector<int32_t> out;
            for (int32_t i = 0; action->cards.Get() != nullptr && i < action->cards->get_Length(); ++i)
                out.push_back(action->cards->at(i)->Value);
            return out;
        }
    };

    TEST_F(WildCardTableSendTest, ButtonsSendTheirActionsAndTheChooserSendsTheChosenReading)
    {
        MakeTable(3, 1);
        LoopbackConnection connection(Root());
        api->gameId = kGameId;
        ASSERT_TRUE(connection.Connect());
        view->OnClick(AddScript<game::UiItem>("bid#2"), nullptr);
        // The button's value is raised by 6 for this prompt, so score_bid#1 goes out as 7, under
        // the same code 1001 as a plain bid.
        view->OnClick(AddScript<game::UiItem>("score_bid#1"), nullptr);  // the +30 prompt's values start at 6
        view->OnClick(AddScript<game::UiItem>("answer#1"), nullptr);
        // The own seat is 1. With seat 0 as the last to play, the pass is allowed and really goes
        // out.
        view->lastSeat = 0;
        view->OnClick(AddScript<game::UiItem>("pass"), nullptr);

        // A wild round: the own hand 9 9 W W 3 4 (the six is wild), the own seat leading.
        view->rules = New<game::landlord::WildLandlordRules>(false);
        // The wild weight has to be in place before the deal below, whose hand contains the two
        // wild cards with weight 5 and tag -1.
        view->rules->wildWeight = 5;
        QueueCards(6);
        const std::string hand = "[" + CardJson(8, 1, 8, 1) + "," + CardJson(8, 2, 8, 2) + "," + CardJson(5, 1, 5, -1) + "," + CardJson(5, 2, 5, -1) + "," +
                                 CardJson(2, 1, 2, 1) + "," + CardJson(3, 1, 3, 1) + "]";
        view->OnDeal(Message("{\"type\":1006,\"players\":[" + SeatJson(0, HandJson(6)) + "," + SeatJson(1, hand) + "," + SeatJson(2, HandJson(6)) + "]}"));
        // The own seat made the last play, so it leads and any valid combination may be played.
        view->rules->lastPlay = view->PlayerAt(1);
        // Raises 8 8 and the two wild cards, and leaves 2 and 3 down. The wild cards can both
        // become 8, which makes four of a kind, or one of them can stay a 5 beside three 8s.
        for (int32_t i = 0; i < 4; ++i)
            view->handCards->get_Item(i)->ToggleRaised();
        table->actionButtons->at(2)->SetActive(true);
        view->PlaySelection();  // two readings: the chooser opens, nothing goes
        EXPECT_TRUE(Active(table->comboPanel->panelObject));
        EXPECT_FALSE(Entry(2));
        EXPECT_TRUE(Active(table->comboPanel->rows->at(1)->get_gameObject()));
        EXPECT_FALSE(Active(table->comboPanel->rows->at(2)->get_gameObject()));
        // Working out the readings gives the wild cards other weights, and this must not reach the
        // hand: the wild card still weighs 5.
        EXPECT_EQ(view->handCards->get_Item(2)->info->Value, 5);  // the hand's records stay as they were
        // Row 1 is the second reading, three 8s with a 5. Choosing it sends the play and closes
        // the chooser.
        view->OnClick(table->comboPanel->rows->at(1)->chooserItem, nullptr);
        EXPECT_FALSE(Active(table->comboPanel->panelObject));
        // With auto play the first reading goes at once.
        table->tablePanel->statusFlag = true;
        // The same four cards are still raised after the first send, so this call meets the same
        // two readings again and takes row 0.
        view->PlaySelection();

        // Six frames are expected, in the order of the calls: bid, score bid, answer, pass, the
        // chosen play and the automatic play.
        std::vector<loopback::Frame> frames = connection.FramesOf(kTableMessage, 6, 3000);
        ASSERT_EQ(frames.size(), 6u);
        const std::string plain[] = { "{\"seat\":1,\"code\":1001,\"value\":2}", "{\"seat\":1,\"code\":1001,\"value\":7}", "{\"seat\":1,\"code\":1009,\"value\":1}",
                                      "{\"seat\":1,\"code\":1003}" };
        // The first four carry no cards and are compared as whole texts. The pass has no value
        // key, because a value of 0 is not written.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(frames[i].body, plain[i]) << i;
        Ref<game::CardAction> chosen = Action(frames[4]);
        ASSERT_NE(chosen.Get(), nullptr) << frames[4].body;
        EXPECT_EQ(chosen->code, 1002);
        EXPECT_EQ(chosen->value, -1);
        EXPECT_EQ(Weights(chosen), (std::vector<int32_t>{ 8, 8, 8, 5 }));  // row 1: "8-5-"
        Ref<game::CardAction> automatic = Action(frames[5]);
        ASSERT_NE(automatic.Get(), nullptr) << frames[5].body;
        EXPECT_EQ(Weights(automatic), (std::vector<int32_t>{ 8, 8, 8, 8 }));  // row 0: "8-8-"

        // Without a current router nothing is sent.
        view->UnbindRouter();
        WildCardTableView::SendAction(1, 1003, nullptr, 0);
        // Asks for a seventh frame with a short limit and still gets six, so the call without a
        // router sent nothing.
        EXPECT_EQ(connection.FramesOf(kTableMessage, 7, 300).size(), 6u);
    }
}

namespace wild_card_table_view_tests
{
    // A click as the engine delivers it: the item's channel-1 event reaches the game's event
    // hub, which the table listens to from its start; only the table's own items act.
    TEST_F(WildCardTableSendTest, TheTablesButtonsReachItThroughTheEventHubAndOtherItemsDoNot)
    {
        MakeTable(3, 1);
        LoopbackConnection connection(Root());
        api->gameId = kGameId;
        ASSERT_TRUE(connection.Connect());
        Ref<game::GameEventHub> hub = As<game::GameEventHub>(game::UiEventHub::Current);
        ASSERT_NE(hub.Get(), nullptr);
        // This item is created below the table's own object, while the next one stands outside it.
        // That place in the scene is what decides whether the table reacts.
        Ref<game::UiItem> own = AddScriptTo<game::UiItem>(Engine().CreateGameObject("score_bid#3", table->get_gameObject()));
        Ref<game::UiItem> elsewhere = AddScript<game::UiItem>("score_bid#1");
        // The foreign item is clicked first. If the table reacted to it, the first frame would
        // hold 6 + 1 = 7 instead of the 9 that score_bid#3 gives.
        hub->OnChannel1(elsewhere, nullptr);
        hub->OnChannel1(own, nullptr);
        std::vector<loopback::Frame> frames = connection.FramesOf(kTableMessage, 1, 3000);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].body, "{\"seat\":1,\"code\":1001,\"value\":9}");
        // A table gone from the scene hears nothing more.
        view->OnDestroy();
        hub->OnChannel1(own, nullptr);
        // Asking for two frames and getting one shows that the click after OnDestroy was not
        // heard.
        EXPECT_EQ(connection.FramesOf(kTableMessage, 2, 300).size(), 1u);
        view = nullptr;
    }
}

namespace wild_card_table_view_tests
{
    // [SECTION] Answers, passes, the auto routines and the restart
    TEST_F(WildCardTableViewTest, AnswersAndPassesAnnounceAtTheirSeat)
    {
        MakeTable(3, 0);
        QueueCards(2);
        view->OnDeal(Message("{\"type\":1006,\"players\":[" + SeatJson(0, HandJson(2)) + "," + SeatJson(1, HandJson(2)) + "," + SeatJson(2, HandJson(2)) + "]}"));
        view->OnAnswer(Message("{\"type\":1009,\"seat\":1,\"result\":1}"));
        // The bubble follows the answer's result: 1 shows text 4 and 0 shows text 5.
        EXPECT_EQ(Bubble(1), texts::kKindBubbles[4]);
        view->OnAnswer(Message("{\"type\":1009,\"seat\":2,\"result\":0}"));
        EXPECT_EQ(Bubble(2), texts::kKindBubbles[5]);
        // The card is shown by hand first, so that the pass has something to clear from the seat's
        // area.
        table->seatAreas->at(1)->cards->get_Item(0)->get_gameObject()->SetActive(true);
        view->OnPass(Message("{\"type\":1003,\"seat\":1,\"players\":[" + SeatJson(0, HandJson(2)) + "," + SeatJson(1, HandJson(2)) + "," + SeatJson(2, HandJson(2)) + "]}"));
        EXPECT_EQ(Bubble(1), texts::kKindBubbles[2]);
        EXPECT_FALSE(Active(table->seatAreas->at(1)->cards->get_Item(0)->get_gameObject()));
        EXPECT_TRUE(Active(table->effectPanel->effects->at(5)));  // the pass call
    }

    TEST_F(WildCardTableViewTest, AutoPlayStartsThePromptsRoutineWhichWaitsThreeSeconds)
    {
        MakeTable(3, 0);
        CatchRoutines();
        table->tablePanel->statusFlag = true;
        // The four codes are the four prompts for own seat 0. With auto play on, each one starts
        // its own routine, which gives four in all.
        for (int32_t next : { 0, 10, 20, 30 })
            view->OnTableMessage(Message("{\"type\":1005,\"next\":" + std::to_string(next) + "}"));
        ASSERT_EQ(s_Started.size(), 4u);
        for (const Ref<System::Collections::IEnumerator>& routine : s_Started)
        {
            ASSERT_TRUE(routine->MoveNext());
            EXPECT_FLOAT_EQ(WaitOf(routine), 3.0f);
        }
        // Click 5 starts the routine of the current prompt, auto play or not.
        table->tablePanel->statusFlag = false;
        // Code 20 is a prompt for the own seat, so the click starts a routine although auto play
        // is off. Code 12 belongs to seat 2 and starts none.
        view->turnCode = 20;
        view->OnClick(AddScript<game::UiItem>("auto"), nullptr);
        EXPECT_EQ(s_Started.size(), 5u);
        view->turnCode = 12;  // another seat's prompt: nothing
        view->OnClick(AddScript<game::UiItem>("auto"), nullptr);
        EXPECT_EQ(s_Started.size(), 5u);
    }

    TEST_F(WildCardTableViewTest, RestartClearsTheTableForTheNextDeal)
    {
        MakeTable(3, 0);
        QueueCards(3);
        view->OnDeal(Message("{\"type\":1006,\"players\":[" + SeatJson(0, HandJson(3)) + "," + SeatJson(1, HandJson(3)) + "," + SeatJson(2, HandJson(3)) + "]}"));
        // The marks, cards and entry are switched on by hand, so each check after the click shows
        // that the restart really hid something.
        table->seatPanels->at(1)->landlordMark->SetActive(true);
        table->seatAreas->at(2)->cards->get_Item(0)->get_gameObject()->SetActive(true);
        table->centreRow->get_Item(0)->get_gameObject()->SetActive(true);  // the round's last play
        table->actionButtons->at(3)->SetActive(true);
        Ref<game::UiItem> restart = AddScript<game::UiItem>("restart");
        view->OnClick(restart, nullptr);
        EXPECT_FALSE(Entry(3));
        // The clicked item hides itself as well, so the same restart cannot be clicked twice.
        EXPECT_FALSE(Active(restart->get_gameObject()));
        EXPECT_FALSE(Active(table->seatPanels->at(1)->landlordMark));
        EXPECT_EQ(Utf8(table->seatPanels->at(1)->countLabel->get_text()), texts::kCountLabelReset);
        EXPECT_EQ(view->handCards->get_Count(), 0);
        EXPECT_FALSE(Active(table->seatAreas->at(2)->cards->get_Item(0)->get_gameObject()));
        EXPECT_FALSE(Active(table->centreRow->get_Item(0)->get_gameObject())) << "the last round's play stays on the next deal";
        EXPECT_FALSE(Active(view->bottomCards->get_Item(0)->get_gameObject()));
        // The player list is dropped entirely, not emptied, so code that runs before the next deal
        // has to cope with a null list, as RefreshSeatPanels does below.
        EXPECT_EQ(view->rules->Players.Get(), nullptr);
        view->RefreshSeatPanels();  // no players: the panels refresh without count labels
        EXPECT_EQ(Utf8(table->seatPanels->at(1)->countLabel->get_text()), texts::kCountLabelReset);
    }
}
