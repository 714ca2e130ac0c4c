// The revealed-hands table: its opening hands from the wall cells, the reveal at a hand's
// end driven frame by frame on the fake engine's clock, and its result item text.
#include "Game/Tests/GameTestSupport.h"
#include "Game/Tests/MarkerBannerRig.h"

#include <string>
#include <utility>
#include <vector>

#include "Game/Games/Common/Mahjong/MarkerBonus.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Common/SpriteNumber.h"
#include "Game/Games/Mahjong136/Table/RevealHandsTable.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Common/TableTexts.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Common/BonusSeatView.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Managed/Api/Tests/FakeEngine/ScriptedAnimator.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace reveal_hands_table_tests
{
    using namespace game_test;
    using fake_engine::ScriptRunner;

    // Notes every board redraw with the hands and drawn tiles the round held then; its parent's
    // opening takes openingSeconds.
    class RevealTable final : public game::RevealHandsTable
    {
        QUORAX_CLASS(RevealTable, "", "RevealHandsTestTable", game::RevealHandsTable)

    public:
        RevealTable() {}
        Ref<game::TableScene> GetScene() override { return scene; }
        Ref<game::TableUiHub> GetHud() override { return hud; }
        // Records the calls in order, so a test can check which seat was told its total first as
        // well as the amounts.
        void OnBonusSeatTotal(int32_t seat, int32_t total) override { seatTotals.push_back({ seat, total }); }
        void RefreshBoard() override
        {
            // Copies the codes out instead of keeping the SeatTiles, because the round's hands are
            // exchanged later and a kept reference could show something other than what was on the
            // board at this redraw.
            std::vector<std::vector<int32_t>> hands;
            std::vector<int32_t> drawn;
            for (Ref<game::SeatTiles> tiles : *GetRoundData()->get_SeatTiles())
            {
                hands.emplace_back();
                for (int8_t code : *tiles->hand)
                    hands.back().push_back(code);
                drawn.push_back(tiles->drawnTile);
            }
            shownHands.push_back(hands);
            shownDrawn.push_back(drawn);
        }
        Ref<System::Collections::IEnumerator> PlayOpening(Ref<game::DoneFlag> done) override
        {
            // The coroutine frame holds a bare this across its wait, so this reference keeps the
            // table alive until the routine ends.
            Ref<RevealTable> self(this);
            // With 0 seconds there is no yield at all: the opening finishes within its first
            // MoveNext, which lets tests reach the reveal's own wait in one step.
            if (openingSeconds > 0.0f)
                co_yield New<MorvaEngine::WaitForSeconds>(openingSeconds);
            done->done = true;
        }
        Ref<System::String> GetItemName(int32_t value) override { return System::String::Concat(Str("i"), System::ToString(value)); }
        // The returned text and the addition to total go together: for a value of 0 the text is
        // empty and total is left alone. With the value 5 and slot 2 it returns "x2 " and adds 5.
        Ref<System::String> GetExtraItemText(int32_t slot, int32_t& total) override
        {
            if (extraValue == 0)
                return System::String::Empty();
            total += extraValue;
            return System::String::Concat(Str("x"), System::ToString(slot), Str(" "));
        }

        Ref<game::TableScene> scene;
        Ref<game::TableUiHub> hud;
        std::vector<std::pair<int32_t, int32_t>> seatTotals;
        float openingSeconds = 0.0f;
        int32_t extraValue = 0;
        std::vector<std::vector<std::vector<int32_t>>> shownHands;
        std::vector<std::vector<int32_t>> shownDrawn;

    protected:
        void Finalize() override
        {
            // These are the members that hold std::vector storage. A further member of that kind
            // belongs in this list, ahead of the base's Finalize.
            game_test::EndMembers(seatTotals, shownHands, shownDrawn);
            game::RevealHandsTable::Finalize();
        }
    };
}

QUORAX_REGISTER(reveal_hands_table_tests::RevealTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace reveal_hands_table_tests
{
    // Lies outside the 11 to 43 that SetUp deals, so it cannot be mistaken for a tile of an
    // opening hand.
    constexpr int32_t kDealerExtra = 77;

    class RevealHandsTableTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            // Order matters here: the runner is installed before the table script is added, and
            // the scene, board and round are linked before Round() is used, as that walks through
            // all three.
            GameTest::SetUp();
            ScriptRunner::Install();
            game::SeatUtil::set_playerCount(4);
            table = AddScript<RevealTable>("Table");
            Ref<game::TileBoard> board = AddScript<game::TileBoard>("Board");
            table->scene = AddScript<game::TableScene>("Scene");
            table->scene->board = board;
            board->round = New<game::MahjongRoundState>();
            table->viewSeat = 0;
            // Zero-filled, so each option is off until a test sets its byte. The tests use byte 0,
            // with 1 for no opening reveal and 2 for one, and byte 4 for the bonus.
            table->config.ruleBytes = Array<uint8_t>::New(60);
            game::mahjong136::TableResultDetail::Init(table->result.detail);
            Ref<Array<uint8_t>> cells = Array<uint8_t>::New(1000);
            // Slot s holds 13 codes that repeat in threes, ascending from 10 s + 11.
            for (int32_t slot = 0; slot < 4; ++slot)
                for (int32_t i = 0; i < 13; ++i)
                    cells->at(400 + slot * 13 + i) = static_cast<uint8_t>(10 * slot + 11 + i % 3);
            // The extra tile's cell lies past the four hands. It goes to position 1, which is made
            // the base position below.
            cells->at(453) = kDealerExtra;
            Round()->set_WallTiles(cells);
            Round()->set_BasePosition(1);
            previous = Array<Ref<game::SeatTiles>>::New(4);
            for (int32_t p = 0; p < 4; ++p)
            {
                previous->at(p) = New<game::SeatTiles>();
                // Each real hand is a single tile, p + 1, so a redraw with the real hands is easy
                // to tell from one with 13 opening tiles.
                previous->at(p)->hand->Add(static_cast<int8_t>(p + 1));
            }
            // The array is also kept in previous, so tests can check by reference that the round
            // got the very same array back and not an equal copy.
            Round()->set_SeatTiles(previous);
        }
        void TearDown() override
        {
            table = nullptr;
            previous = nullptr;
            GameTest::TearDown();
        }
        Ref<game::MahjongRoundState> Round() { return table->scene->board->round; }
        static std::vector<int32_t> Codes(Ref<System::Collections::Generic::List<int32_t>> list)
        {
            std::vector<int32_t> codes;
            for (int32_t c : *list)
                codes.push_back(c);
            return codes;
        }
        // Builds the hand highest code first. For slot 0 that is four 13s, four 12s and five 11s,
        // the fifth being the odd tile of the deal.
        static std::vector<int32_t> ExpectedOpening(int32_t slot)
        {
            const int32_t base = 10 * slot + 11;
            std::vector<int32_t> codes;
            for (int32_t k = 2; k >= 0; --k)
                for (int32_t n = 0; n < (k == 0 ? 5 : 4); ++n)
                    codes.push_back(base + k);
            return codes;
        }

        Ref<RevealTable> table;
        Ref<Array<Ref<game::SeatTiles>>> previous;
    };

    TEST_F(RevealHandsTableTest, OpeningHandReadsItsSlotsCellsInDescendingOrder)
    {
        for (int32_t slot = 0; slot < 4; ++slot)
            EXPECT_EQ(ExpectedOpening(slot), Codes(table->OpeningHand(slot))) << "slot " << slot;
        // One maximum at the end and equal codes before it: the maximum moves to the front.
        Ref<Array<uint8_t>> cells = Round()->get_WallTiles();
        // The cells read 5, then eleven 30s, then 90, and the hand must come out as 90, eleven 30s
        // and 5. The long run of equal codes tests the ordering where comparisons tie.
        for (int32_t i = 0; i < 13; ++i)
            cells->at(400 + i) = i == 12 ? 90 : (i == 0 ? 5 : 30);
        std::vector<int32_t> expected(13, 30);
        expected.front() = 90;
        expected.back() = 5;
        EXPECT_EQ(expected, Codes(table->OpeningHand(0)));
    }

    TEST_F(RevealHandsTableTest, WithoutTheRevealOptionItHoldsTheResultPanelAfterTheOpening)
    {
        table->config.ruleBytes->at(0) = 1;
        table->openingSeconds = 1.0f;
        Ref<game::DoneFlag> done = New<game::DoneFlag>();
        table->StartCoroutine(table->RunOpeningReveal(done));
        ScriptRunner::Frame(0.5f);
        EXPECT_FALSE(done->done);
        // Brings the clock to 1.1 s, past the 1 s opening. The empty frame after it gives the
        // waiting outer routine a chance to resume without using up any of the hold time.
        ScriptRunner::Frame(0.6f);
        ScriptRunner::Frame(0.0f);
        EXPECT_FALSE(done->done);  // it ended here, the panel closing as it opened
        // Stops 0.2 s short of the hold, and the 0.3 s that follows passes it by 0.1 s. The
        // margins keep float rounding from deciding the test.
        ScriptRunner::Frame(game::MahjongTable::kResultHoldSeconds - 0.2f);
        EXPECT_FALSE(done->done);
        ScriptRunner::Frame(0.3f);
        ScriptRunner::Frame(0.0f);
        EXPECT_TRUE(done->done);
        // No redraw and the same hands array: without the option the reveal never swaps the
        // round's tiles.
        EXPECT_TRUE(table->shownHands.empty());
        EXPECT_EQ(previous.Get(), Round()->get_SeatTiles().Get());
    }

    TEST_F(RevealHandsTableTest, TheOpeningHandsShowForASecondAndAHalfThenTheRealOnesReturn)
    {
        table->config.ruleBytes->at(0) = 2;
        Ref<game::DoneFlag> done = New<game::DoneFlag>();
        table->StartCoroutine(table->RunOpeningReveal(done));
        // The opening takes no time here, so this one empty frame already swaps the hands and
        // redraws the board.
        ScriptRunner::Frame(0.0f);
        ASSERT_EQ(1u, table->shownHands.size());
        for (int32_t p = 0; p < 4; ++p)
        {
            // Position p is result slot (4 - p) mod 4 for view seat 0.
            EXPECT_EQ(ExpectedOpening((4 - p) % 4), table->shownHands[0][p]) << "position " << p;
            EXPECT_EQ(p == 1 ? kDealerExtra : game::SeatTiles::kNoTile, table->shownDrawn[0][p]) << "position " << p;
        }
        // The real hands wait in savedSeatTiles while the opening ones are shown. It is null again
        // after the return, so it also tells whether a reveal is under way.
        EXPECT_EQ(previous.Get(), table->savedSeatTiles.Get());
        // At 1.4 s the hands must still be the opening ones; the next 0.2 s passes the 1.5 s mark.
        ScriptRunner::Frame(1.4f);
        EXPECT_FALSE(done->done);
        EXPECT_EQ(1u, table->shownHands.size());
        ScriptRunner::Frame(0.2f);
        ScriptRunner::Frame(0.0f);
        ASSERT_EQ(2u, table->shownHands.size());
        EXPECT_EQ(std::vector<int32_t>{ 1 }, table->shownHands[1][0]);
        EXPECT_EQ(previous.Get(), Round()->get_SeatTiles().Get());
        EXPECT_EQ(nullptr, table->savedSeatTiles.Get());
        EXPECT_TRUE(done->done);
    }

    TEST_F(RevealHandsTableTest, DisposingTheRevealMidwayStillMarksTheCallerDone)
    {
        table->config.ruleBytes->at(0) = 2;
        Ref<game::DoneFlag> done = New<game::DoneFlag>();
        // Stepped by hand and not given to the runner, because the test needs the enumerator
        // itself to dispose of it in the middle of its wait.
        Ref<System::Collections::IEnumerator> reveal = table->RunOpeningReveal(done);
        ASSERT_TRUE(reveal->MoveNext());  // the opening ends at once: now in the 1.5 s wait
        ASSERT_EQ(1u, table->shownHands.size());
        EXPECT_FALSE(done->done);
        // Disposing ends the routine at its wait and does not resume the code after it. The done
        // flag is therefore set by cleanup, or the caller would wait forever, while the redraw
        // with the real hands does not happen.
        As<System::IDisposable>(reveal)->Dispose();
        EXPECT_TRUE(done->done);
        // The real tiles stay put aside: the table's reset rebuilds the round.
        EXPECT_EQ(previous.Get(), table->savedSeatTiles.Get());
        EXPECT_EQ(1u, table->shownHands.size());
    }

    TEST_F(RevealHandsTableTest, ItemTextJoinsSectionsAExtraBAndCInOrder)
    {
        struct Case
        {
            // The values of a, b and c go into the result detail at three separate offsets plus
            // the slot; extra comes through the table's GetExtraItemText.
            int32_t a, extra, b, c;
            std::string text;
            int32_t total;
        };
        namespace texts = game::table_texts;
        const std::string a = texts::kSectionLabelA, b = texts::kSectionLabelB, c = texts::kSectionLabelC, gap = texts::kItemSeparator;
        const Case cases[] = {
            { 3, 0, 0, 0, a + "i3" + gap, 3 },
            { 3, 5, 7, 9, a + "i3" + gap + "x2" + gap + b + "i7" + gap + c + "i9" + gap, 24 },
            { 0, 5, 0, 9, "x2" + gap + c + "i9" + gap, 14 },
            { 0, 0, 0, 0, "", 0 },
        };
        const int32_t slot = 2;  // position 2 at view seat 0
        for (const Case& c : cases)
        {
            // Clears what the last case wrote, so a case with zeros really runs on an empty
            // detail.
            game::mahjong136::TableResultDetail::Init(table->result.detail);
            table->result.detail.values->at(game::SeatUtil::get_tuning2() + slot) = c.a;
            table->result.detail.values->at(game::SeatUtil::get_tuning3() + slot) = c.b;
            table->result.detail.values->at(game::SeatUtil::get_tuning4() + slot) = c.c;
            table->extraValue = c.extra;
            // Starts at 1 to prove that BuildItemText adds to the total it is given and does not
            // overwrite it: the second case must end at 1 + 3 + 5 + 7 + 9 = 25.
            int32_t total = 1;
            Ref<System::String> text = table->BuildItemText(2, total);
            // A result without items gives an empty string and not null. Null is kept for the
            // plain result tested below, so callers can tell the two apart.
            ASSERT_NE(nullptr, text.Get());
            EXPECT_EQ(c.text, quorax_test::Utf8(text));
            EXPECT_EQ(1 + c.total, total);
        }
        // A plain result skips the sections altogether: the text is null and total stays at 0,
        // even though the last case left its extra value set.
        table->result.plainResult = 1;
        int32_t total = 0;
        EXPECT_EQ(nullptr, table->BuildItemText(2, total).Get());
        EXPECT_EQ(0, total);
    }

    // The marker-tile reveal over two seated seats: seat 0 holds 13 13 14 (13 weighs 5), seat 2
    // holds 33 33 33 (33 weighs 6); no other kind reaches the heavy count.
    class MarkerRevealTest : public RevealHandsTableTest
    {
    protected:
        void SetUp() override
        {
            RevealHandsTableTest::SetUp();
            fake_engine::ScriptedAnimator::Get().Install();
            fake_engine::ScriptedAnimator::Get().Reset();
            // This state is a shared instance and not part of the fixture, so the test sets the
            // value it needs and does not rely on what ran before.
            game::ResumeState::get_Instance()->viewOnly = false;
            // Replaces the 4 set by the base fixture. It has to agree with frozenPlayerCount
            // below, as the net amounts depend on the number of players.
            game::SeatUtil::set_playerCount(2);
            table->hud = AddScript<game::TableUiHub>("Hud");
            table->hud->markerBanner = PlaceMarkerBanner();
            Ref<game::MarkerBonusSettlement> settlement = AddScript<game::MarkerBonusSettlement>("Bonus");
            settlement->seatViews = New<game::MarkerBonusSettlement::ViewList>();
            // Starts hidden, so that a test finding it active knows the bonus flow switched it on.
            settlement->get_gameObject()->SetActive(false);
            table->hud->bonusSettlement = settlement;
            table->seatPanels = New<game::TileSeatBoard>();
            table->seatPanels->set_frozen(true);
            table->seatPanels->frozenPlayerCount = 2;
            table->seatPanels->seats = Array<Ref<game::SeatPlayer>>::New(4);
            // The array keeps four places for two players. Seats 1 and 3 have empty hands and no
            // SeatPlayer, so the flow has to pass over them.
            Ref<Array<Ref<game::SeatTiles>>> seats = Array<Ref<game::SeatTiles>>::New(4);
            for (int32_t s = 0; s < 4; ++s)
            {
                settlement->seatViews->Add(AddScript<game::BonusSeatView>("SeatView"));
                seats->at(s) = New<game::SeatTiles>();
            }
            for (int32_t s : { 0, 2 })
            {
                table->seatPanels->seats->at(s) = New<game::SeatPlayer>();
                table->seatPanels->seats->at(s)->playerId = 100 + s;
            }
            for (int8_t code : { 13, 13, 14 })
                seats->at(0)->hand->Add(code);
            for (int8_t code : { 33, 33, 33 })
                seats->at(2)->hand->Add(code);
            Round()->set_SeatTiles(seats);
        }
        void TearDown() override
        {
            fake_engine::ScriptedAnimator::Get().Reset();
            RevealHandsTableTest::TearDown();
        }
        // A frame of that length, then a few empty ones for the nested routines to resume.
        static void Step(float seconds)
        {
            ScriptRunner::Frame(seconds);
            for (int32_t i = 0; i < 3; ++i)
                ScriptRunner::Frame(0.0f);
        }
        bool BannerShowing() { return table->hud->markerBanner->animator->get_gameObject()->get_activeSelf(); }
        Ref<game::MarkerBonusSettlement> Settlement() { return table->hud->bonusSettlement; }
        using Totals = std::vector<std::pair<int32_t, int32_t>>;
    };

    TEST_F(MarkerRevealTest, EachHeavyKindIsShownThenSettledFastInKindOrder)
    {
        // The flow alternates between a banner and a settlement for each heavy kind, and each Step
        // below carries it over one of these waits.
        table->StartCoroutine(table->RunBonusFlow(0));
        ScriptRunner::Frame(0.0f);
        EXPECT_TRUE(BannerShowing());
        EXPECT_TRUE(table->hud->markerBanner->panel->get_activeSelf());
        EXPECT_FALSE(Settlement()->get_gameObject()->get_activeSelf());
        Step(1.6f);  // the banner's 1.5 s: the settlement of 13 runs
        EXPECT_FALSE(BannerShowing());
        EXPECT_TRUE(Settlement()->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(table->seatTotals.empty());
        Step(2.1f);  // the fast pass: 13 settled, the banner of 33
        // Seat 0: raw 5, factor 2, sole: 20; two players, so net 20 and -20.
        EXPECT_EQ((Totals{ { 0, 20 }, { 2, -20 } }), table->seatTotals);
        // Hidden again between the kinds: the settlement of 13 must be closed before the banner of
        // 33 opens.
        EXPECT_FALSE(Settlement()->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(BannerShowing());
        // The list is not cleared, so the next check expects the two entries of 13 followed by the
        // two of 33. For 33 the sum is 6 * 3 = 18, doubled for the sole holder to 36, which the
        // other seat loses.
        Step(1.6f);
        Step(2.1f);
        // Seat 2: raw 6, factor 3, sole: 36.
        EXPECT_EQ((Totals{ { 0, 20 }, { 2, -20 }, { 0, -36 }, { 2, 36 } }), table->seatTotals);
        EXPECT_FALSE(BannerShowing());
        EXPECT_FALSE(Settlement()->get_gameObject()->get_activeSelf());
    }

    TEST_F(MarkerRevealTest, TheStartIndexSkipsEarlierKindsAndNoHeavyKindEndsAtOnce)
    {
        // Kind index 3 is code 14: only 33 is left.
        table->StartCoroutine(table->RunBonusFlow(3));
        ScriptRunner::Frame(0.0f);
        Step(1.6f);
        Step(2.1f);
        EXPECT_EQ((Totals{ { 0, -36 }, { 2, 36 } }), table->seatTotals);
        EXPECT_FALSE(BannerShowing());
        // Emptied so that the last check of this test speaks for the second run alone.
        table->seatTotals.clear();

        Round()->get_SeatTiles()->at(0)->hand->Clear();
        Round()->get_SeatTiles()->at(2)->hand->Clear();
        // The first run left the banner used, so its panel is switched off by hand; finding it
        // still off afterwards shows that the second run did not touch it.
        table->hud->markerBanner->panel->SetActive(false);
        // The first MoveNext already returns false: with no heavy kind the flow ends without a
        // yield and costs its caller no frame.
        EXPECT_FALSE(table->RunBonusFlow(0)->MoveNext());
        EXPECT_FALSE(table->hud->markerBanner->panel->get_activeSelf());
        EXPECT_TRUE(table->seatTotals.empty());
    }

    TEST_F(MarkerRevealTest, WithoutALiveSettlementOnlyTheBannersShow)
    {
        // Removed after SetUp built it, so the rest of the scene is the same as in the other
        // tests. The flow has to check for it before each kind and go straight on to the next
        // banner.
        table->hud->bonusSettlement = nullptr;
        table->StartCoroutine(table->RunBonusFlow(0));
        ScriptRunner::Frame(0.0f);
        Step(1.6f);
        EXPECT_TRUE(BannerShowing());  // the second banner at once
        Step(1.6f);
        EXPECT_FALSE(BannerShowing());
        // The seat totals are reported through the settlement, so without one there are none,
        // although both kinds were shown.
        EXPECT_TRUE(table->seatTotals.empty());
    }

    TEST_F(MarkerRevealTest, TheBonusOptionRunsTheRevealBeforeTheCallerIsDone)
    {
        table->config.ruleBytes->at(0) = 1;
        // Byte 0 keeps the opening hands out of this test, and byte 4 switches on the marker
        // reveal.
        table->config.ruleBytes->at(4) = 1;
        Ref<game::DoneFlag> done = New<game::DoneFlag>();
        table->StartCoroutine(table->RunOpeningReveal(done));
        ScriptRunner::Frame(0.0f);
        EXPECT_TRUE(BannerShowing());
        EXPECT_FALSE(done->done);
        // Four waits: banner and settlement for 13, then the same for 33. A step of 2.1 s is
        // longer than either kind of wait.
        for (int32_t i = 0; i < 4; ++i)
        {
            Step(2.1f);
        }
        // Two kinds with two players each give four entries.
        EXPECT_EQ(4u, table->seatTotals.size());
        // The result panel's hold begins after the bonus flow, so the caller is done once this
        // further wait has passed.
        Step(game::MahjongTable::kResultHoldSeconds);
        EXPECT_TRUE(done->done);
    }
}
