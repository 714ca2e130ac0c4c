// Card table game 2's seat arithmetic, the plays shown in the play rows (placement, stacking,
// the seat to beat, the rows kept while in use) and the seats whose hands are shown.
#include "Game/Games/CardGame2/Tests/Support/CardGame2Scene.h"

#include <string>
#include <vector>

namespace card_game2_plays_tests
{
using namespace card_game2_scene;

namespace
{
    // The hand layouts each view position was given.
    class LayoutRules : public CountingRules
    {
        QUORAX_CLASS(LayoutRules, "CardGame2Tests", "LayoutRules", CountingRules)

    public:
        LayoutRules() {}
        // Packs both arguments into one number, so position 3 with an open hand is 31 and with a
        // closed one 30. The base method is not called; only the order and the values are kept.
        void SetSeatPanelLayout(int32_t position, int32_t open) override { layouts.push_back(position * 10 + open); }
        std::vector<int32_t> layouts;

    protected:
        // The vector is this class's own member, so it is ended before the base class finalizes
        // what it holds.
        void Finalize() override
        {
            game_test::EndMembers(layouts);
            CountingRules::Finalize();
        }
    };

    class CardGame2PlaysTest : public CardGame2Scene
    {
    protected:
        void SetUp() override
        {
            CardGame2Scene::SetUp();
            // The view is set up before the rules are bound to it, because the tests reach its
            // anchors, slots and grid through both.
            view->SetUp();
            view->BindRules();
        }
        // Entry s - 1 is the play of seat s, and an empty text means that the seat shows no play.
        Ref<Array<Ref<System::String>>> Texts(std::vector<const char*> texts)
        {
            Ref<Array<Ref<System::String>>> out = Array<Ref<System::String>>::New((int32_t)texts.size());
            for (size_t i = 0; i < texts.size(); ++i)
                out->at((int32_t)i) = Str(texts[i]);
            return out;
        }
        // The active columns of a play row, as a text of 0 and 1.
        std::string Row(int32_t row)
        {
            std::string out;
            for (int32_t j = 0; j < counting->playedColumns; ++j)
                out += counting->playedCardGrid->at(row * counting->playedColumns + j)->get_gameObject()->get_activeSelf() ? '1' : '0';
            return out;
        }
        float AnchorY(int32_t i) { return view->seatDealAnchors->at(i)->get_transform()->get_localPosition().y; }
    };

    // [SECTION] Seat arithmetic
    TEST_F(CardGame2PlaysTest, NeighbourSeatsFollowMySeat)
    {
        // Each row is for my seat 1 to 4 and lists the previous, next and partner seats. The
        // partner sits two seats on, so seat 3 gets 2, 4 and 1.
        const int32_t expected[4][3] = { { 4, 2, 3 }, { 1, 3, 4 }, { 2, 4, 1 }, { 3, 1, 2 } };
        for (int32_t m = 1; m <= 4; ++m)
        {
            SetMySeat(m);
            counting->ComputeNeighbourSeats();
            EXPECT_EQ(counting->prevSeat, expected[m - 1][0]) << m;
            EXPECT_EQ(counting->nextSeat, expected[m - 1][1]) << m;
            EXPECT_EQ(counting->partnerSeat, expected[m - 1][2]) << m;
        }
        Ref<game::PlayerInfo> watcher = New<game::PlayerInfo>();
        // A place of -1 is no seat at the table. All three neighbours must drop to 0 instead of
        // keeping the 3, 1 and 2 of the last loop step.
        watcher->Place = -1;
        api->myPlayer = watcher;
        counting->ComputeNeighbourSeats();
        EXPECT_EQ(counting->prevSeat + counting->nextSeat + counting->partnerSeat, 0);
    }

    // The seat refresh takes the base counter from my level record, and keeps it without one.
    TEST_F(CardGame2PlaysTest, NeighbourSeatsRefreshTheBaseCounterFromMyLevel)
    {
        // The configuration hangs on the shared api object, so it is kept here and put back at the
        // end for whatever runs next.
        Ref<game::TableConfig> saved = api->get_TableConfig();
        Ref<game::TableConfig> config = New<game::TableConfig>();
        config->levelRecords = Array<Ref<game::LevelRecord>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
        {
            config->levelRecords->at(i) = New<game::LevelRecord>();
            config->levelRecords->at(i)->rate = 10 * (i + 1);
        }
        api->set_TableConfig(config);
        SetMySeat(2);
        // The records hold rates 10 and 20. Index 1 takes 20, while 2 and -1 lie outside the array
        // and fall back to record 0, which gives 10.
        const std::pair<int32_t, int32_t> cases[] = { { 1, 20 }, { 0, 10 }, { 2, 10 }, { -1, 10 } };  // index, counter after
        for (const auto& [index, counter] : cases)
        {
            api->myPlayer->LevelIndex = index;
            counting->ComputeNeighbourSeats();
            EXPECT_EQ(counting->baseCounter, counter) << index;
            EXPECT_EQ(counting->partnerSeat, 4) << index;
        }
        // Without a configuration there is no rate to read, so the counter keeps the 7 set on the
        // next line.
        api->set_TableConfig(nullptr);
        counting->baseCounter = 7;
        counting->ComputeNeighbourSeats();
        EXPECT_EQ(counting->baseCounter, 7);
        api->set_TableConfig(saved);
    }

    TEST_F(CardGame2PlaysTest, SeatStepsFacesAndRowStarts)
    {
        // Indexed by seat 0 to 5. Seats 1 to 4 wrap around the table; 0 and 5 are no seats and
        // give 0.
        const int32_t prev[] = { 0, 4, 1, 2, 3, 0 }, next[] = { 0, 2, 3, 4, 1, 0 };
        for (int32_t s = 0; s <= 5; ++s)
        {
            EXPECT_EQ(CardGame2Rules::PrevSeatOf(s), prev[s]) << s;
            EXPECT_EQ(CardGame2Rules::NextSeatOf(s), next[s]) << s;
        }
        EXPECT_EQ(CardGame2Rules::SeatBefore(1), 4);
        // Only seat 1 wraps, to 4. Any other number simply goes down by one, without a range
        // check.
        EXPECT_EQ(CardGame2Rules::SeatBefore(7), 6);
        // Numbers repeat every 54 and faces count from 0: 55 starts over at face 0, and multiples
        // of 54 give the last face, 53. That includes 0, which therefore does not give -1.
        const std::pair<int32_t, int32_t> faces[] = { { 54, 53 }, { 108, 53 }, { 55, 0 }, { 1, 0 }, { 0, 53 }, { 53, 52 }, { 162, 53 } };
        for (const auto& [number, face] : faces)
            EXPECT_EQ(CardGame2Rules::CardFaceIndex(number), face) << number;
        // Slots count from 1 and the first is (12 - n) / 2 + 1 in whole numbers. Ten cards start
        // at 2, three at 5. An odd remainder rounds down, so one card starts at 6, as two do.
        const std::pair<int32_t, int32_t> starts[] = { { 12, 1 }, { 11, 1 }, { 10, 2 }, { 3, 5 }, { 2, 6 }, { 1, 6 } };
        for (const auto& [n, first] : starts)
            EXPECT_EQ(CardGame2Rules::FirstSlotInRow(12, n), first) << n;
    }

    // [SECTION] Shown plays
    TEST_F(CardGame2PlaysTest, PlayAreasStackWithTheSeatToBeatOnTop)
    {
        // With no seat to beat, the turn seat takes the top place.
        counting->state.lastPlay.seat = 0;
        counting->state.turnSeat = 2;  // view position 2 from seat 1
        counting->ShowPlays(Texts({ "", "", "", "" }));
        // Anchors are indexed by view position less one. The seats after the turn seat come first,
        // so 3, 4, 1 and 2 rise in steps of 0.5 and seat 2 ends highest, at 2.0.
        EXPECT_FLOAT_EQ(AnchorY(2), 0.5f);
        EXPECT_FLOAT_EQ(AnchorY(3), 1.0f);
        EXPECT_FLOAT_EQ(AnchorY(0), 1.5f);
        EXPECT_FLOAT_EQ(AnchorY(1), 2.0f);
    }

    TEST_F(CardGame2PlaysTest, EachSeatsPlayIsCentredInItsRow)
    {
        SetMySeat(2);
        counting->state.lastPlay.seat = 3;
        // Seat 1 at position 4, seat 2 (mine) at 1, seat 3 at 2, seat 4 at 3.
        counting->ShowPlays(Texts({ "5", "7_8", "9_10_11", "0" }));
        // The row is the view position less one, so seat 1 is drawn in row 3. Its single card
        // takes slot 6, which is column 5 when counting from 0.
        EXPECT_EQ(Row(3), "000001000000");
        EXPECT_EQ(Row(0), "000001100000");
        EXPECT_EQ(Row(1), "000011100000");
        // A code of 0 is no card, so a text of "0" leaves the row empty.
        EXPECT_EQ(Row(2), "000000000000");
    }

    TEST_F(CardGame2PlaysTest, ALongPlayDrawsTwelveAndABadSeatToBeatDrawsNothing)
    {
        counting->state.lastPlay.seat = 1;
        // Fourteen codes meet twelve columns: the first twelve are drawn and the excess is logged
        // once instead of running into the next row.
        counting->ShowPlays(Texts({ "1_2_3_4_5_6_7_8_9_10_11_12_13_14", "", "", "" }));
        EXPECT_EQ(Row(0), "111111111111");
        EXPECT_EQ(LinesWith(game::cardgame2::texts::kTooManyShown), 1);
        // Seat 6 does not exist, so even the valid text of seat 2 is not drawn.
        counting->state.lastPlay.seat = 6;
        counting->ShowPlays(Texts({ "", "3", "", "" }));
        EXPECT_EQ(Row(1), "000000000000");
    }

    TEST_F(CardGame2PlaysTest, RestoredRowsSkipRowsAlreadyInUse)
    {
        counting->ShowSeatCardRows(Texts({ "4", "", "", "" }));
        EXPECT_EQ(Row(0), "000001000000");
        EXPECT_TRUE(counting->IsCardRowInUse(0));
        EXPECT_FALSE(counting->IsCardRowInUse(1));
        // Row 0 is in use and keeps its one card although three are now given. Row 1 is still free
        // and takes its two.
        counting->ShowSeatCardRows(Texts({ "4_5_6", "8_9", "", "" }));
        EXPECT_EQ(Row(0), "000001000000");
        EXPECT_EQ(Row(1), "000001100000");
    }

    TEST_F(CardGame2PlaysTest, ACardMeshFaceShowsItsObject)
    {
        Ref<game::CardMesh> slot = view->playSlots1->at(0);
        // A text that is not a number has no face, so the object is hidden. The valid number after
        // it must bring the same object back.
        CardGame2Rules::SetCardMeshFace(Str("x"), slot);
        EXPECT_FALSE(slot->get_gameObject()->get_activeSelf());
        CardGame2Rules::SetCardMeshFace(Str("108"), slot);
        EXPECT_TRUE(slot->get_gameObject()->get_activeSelf());
    }

    // [SECTION] Visible hands
    class CardGame2HandsTest : public CardGame2Scene
    {
    protected:
        void SetUp() override
        {
            CardGame2Scene::SetUp();
            layout = New<LayoutRules>();
            layout->ResetRecords();
            // The current rules and the base class's registration are emptied first, so that the
            // layout rules can register as the one current game before they get the view.
            CardGame2Rules::SetCurrent(nullptr);
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            CardGame2Rules::SetCurrent(layout);
            layout->SetView(view);
            // Ten cards for each seat, so no hand counts as empty until a test says so.
            for (int32_t s = 0; s < 4; ++s)
                layout->state.cardsLeft->at(s) = 10;
        }
        void TearDown() override
        {
            // The reference is static and would outlive the test, so it is released before the
            // scene it points into is torn down.
            layout = nullptr;
            CardGame2Scene::TearDown();
        }
        static inline Ref<LayoutRules> layout;
    };

    TEST_F(CardGame2HandsTest, WithMyHandEmptyMyPartnersHandShowsWhileItHoldsCards)
    {
        // Seat 1 is mine and has run out, so the partner at position 3 is shown open: 31. Once the
        // partner is out of cards as well, the same position gets 30.
        layout->state.cardsLeft->at(0) = 0;
        layout->UpdateVisibleHands();
        EXPECT_EQ(layout->layouts, (std::vector<int32_t>{ 10, 20, 31, 40 }));
        layout->state.cardsLeft->at(2) = 0;
        // The layouts pile up over calls, so the earlier four must go before the second
        // comparison.
        layout->layouts.clear();
        layout->UpdateVisibleHands();
        EXPECT_EQ(layout->layouts, (std::vector<int32_t>{ 10, 20, 30, 40 }));
    }

    TEST_F(CardGame2HandsTest, AnOpenSeatShowsAndAResumeShowsTheDeckOnce)
    {
        SetMySeat(2);
        // Seen from seat 2, seat 4 is two seats on, hence position 3.
        layout->state.handShown->at(3) = 1;  // seat 4, view position 3
        layout->resuming = true;
        layout->state.options.roundEnded = true;
        layout->UpdateVisibleHands();
        // Resuming into an ended round lays out only the open seat; the other three positions get
        // no call at all.
        EXPECT_EQ(layout->layouts, (std::vector<int32_t>{ 31 }));
        // The flag is used up by this call, so the deck is not brought out again by the next one.
        EXPECT_FALSE(layout->resuming);
        EXPECT_EQ(layout->resumeMark, CardGame2Rules::kResumeWaiting);
        EXPECT_TRUE(view->deckCards->at(0)->get_gameObject()->get_activeSelf());
        layout->state.options.roundEnded = false;
        layout->layouts.clear();
        layout->UpdateVisibleHands();
        // In a running round all four positions are laid out again, and seat 4 stays open.
        EXPECT_EQ(layout->layouts, (std::vector<int32_t>{ 10, 20, 31, 40 }));
    }
}
}
