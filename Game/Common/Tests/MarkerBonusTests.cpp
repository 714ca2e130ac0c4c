// The marker-tile bonus: the tile groups, a seat's score, the zero-sum settlement with its
// shown amounts and totals, the pass waits, and a result too short to settle.
#include "Game/Tests/GameTestSupport.h"
#include "Game/Tests/MarkerBannerRig.h"

#include <string>
#include <vector>

#include "Game/Games/Common/Mahjong/MarkerBonus.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Common/SpriteNumber.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/ScriptedAnimator.h"
#include "Managed/UI/Widgets/Image.h"
#include "Game/Common/BonusSeatView.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace marker_bonus_tests
{
    using namespace game_test;
    using game::MarkerBonusSettlement;
    using Ints = std::vector<int32_t>;

    // The amounts a view is asked to show, taken when asked (the settlement starts the view's
    // routine on its own runner).
    class AskedSeatView final : public game::BonusSeatView
    {
        QUORAX_CLASS(AskedSeatView, "", "MarkerBonusTestSeatView", game::BonusSeatView)

    public:
        AskedSeatView() {}
        // Records the arguments at the call itself, so they can be read even if nobody steps the
        // returned routine. A later call overwrites them, so after several passes a view holds
        // those of the last one.
        Ref<System::Collections::IEnumerator> ShowAmount(Ref<game::MarkerBonusScore> score, int32_t first, int32_t second) override
        {
            shownScore = score;
            shownFirst = first;
            shownSecond = second;
            return BonusSeatView::ShowAmount(score, first, second);
        }
    };
}

// The registration stands at global scope, which is why the namespace is closed before it and
// opened again after it.
QUORAX_REGISTER(marker_bonus_tests::AskedSeatView, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace marker_bonus_tests
{
    // Copies the values out so that they are compared and printed by content and not by reference.
    Ints ToInts(Ref<Array<int32_t>> values)
    {
        Ints out;
        for (int32_t i = 0; i < values->get_Length(); ++i)
            out.push_back(values->at(i));
        return out;
    }

    Ref<Array<int32_t>> Of(const Ints& values)
    {
        Ref<Array<int32_t>> out = Array<int32_t>::New((int32_t)values.size());
        for (size_t i = 0; i < values.size(); ++i)
            out->at((int32_t)i) = values[i];
        return out;
    }

    class MarkerBonusTest : public GameTest
    {
    protected:
        // The seat arrays have four places whatever the number of players; places beyond the seats
        // given to Seats stay null. The board is frozen so that it goes by the player count that
        // Seats writes.
        void SetUp() override
        {
            GameTest::SetUp();
            settlement = AddScript<MarkerBonusSettlement>("Bonus");
            settlement->seatViews = New<MarkerBonusSettlement::ViewList>();
            round = New<game::MahjongRoundState>();
            round->set_SeatTiles(Array<Ref<game::SeatTiles>>::New(4));
            panels = New<game::TileSeatBoard>();
            panels->set_frozen(true);
            panels->seats = Array<Ref<game::SeatPlayer>>::New(4);
        }
        // Seats taking part, each with its hand; the player count is their number.
        void Seats(const std::vector<Ints>& hands)
        {
            // The views are appended while the seats are written by index, so a test may call this
            // only once or the two no longer match.
            panels->frozenPlayerCount = (int32_t)hands.size();
            for (size_t i = 0; i < hands.size(); ++i)
            {
                settlement->seatViews->Add(AddScript<AskedSeatView>("View"));
                panels->seats->at((int32_t)i) = New<game::SeatPlayer>();
                Ref<game::SeatTiles> tiles = New<game::SeatTiles>();
                tiles->hand = New<System::Collections::Generic::List<int8_t>>();
                // Hands hold signed bytes while melds hold unsigned ones; the codes used here, at
                // most 79, fit both.
                for (int32_t code : hands[i])
                    tiles->hand->Add((int8_t)code);
                round->get_SeatTiles()->at((int32_t)i) = tiles;
            }
        }
        // The seat must already have been filled by Seats. A seat starts without a meld list, and
        // the first meld creates it.
        void AddMeld(int32_t seat, uint8_t kind, const std::vector<uint8_t>& codes)
        {
            Ref<game::SeatTiles> tiles = round->get_SeatTiles()->at(seat);
            if (tiles->melds.Get() == nullptr)
                tiles->melds = New<System::Collections::Generic::List<Ref<game::MeldView>>>();
            Ref<game::MeldView> meld = New<game::MeldView>();
            meld->kind = kind;
            meld->tiles = Array<uint8_t>::New((int32_t)codes.size());
            for (size_t i = 0; i < codes.size(); ++i)
                meld->tiles->at((int32_t)i) = codes[i];
            tiles->melds->Add(meld);
        }
        // Steps a routine to its end without any time passing and returns the seconds it asked to
        // wait, in order. A routine that never ends would hang the test.
        std::vector<float> Run(Ref<System::Collections::IEnumerator> routine)
        {
            std::vector<float> waits;
            RunInto(routine, waits);
            return waits;
        }
        // A yielded routine is run to its end before the outer one goes on, so its waits fall into
        // place between the outer waits. Anything else that is yielded counts as no wait.
        static void RunInto(Ref<System::Collections::IEnumerator> routine, std::vector<float>& waits)
        {
            while (routine->MoveNext())
            {
                Ref<System::Object> current = routine->get_Current();
                if (Ref<MorvaEngine::WaitForSeconds> wait = As<MorvaEngine::WaitForSeconds>(current); wait.Get() != nullptr)
                    waits.push_back(wait->seconds);
                else if (Ref<System::Collections::IEnumerator> inner = As<System::Collections::IEnumerator>(current); inner.Get() != nullptr)
                    RunInto(inner, waits);
            }
        }
        Ints Shown(bool first)
        {
            Ints out;
            for (int32_t i = 0; i < settlement->seatViews->get_Count(); ++i)
                out.push_back(first ? settlement->seatViews->get_Item(i)->shownFirst : settlement->seatViews->get_Item(i)->shownSecond);
            return out;
        }
        Ref<game::HandRecord> Marker(uint8_t code)
        {
            Ref<game::HandRecord> info = New<game::HandRecord>();
            info->indicator = code;
            return info;
        }

        Ref<MarkerBonusSettlement> settlement;
        Ref<game::MahjongRoundState> round;
        Ref<game::TileSeatBoard> panels;
    };

    // A group begins with the tile asked for and runs on in a circle: 33 is followed by 53 and
    // then by 13 again. The winds go round within 71 to 74, so 73 gives 73, 74, 71, 72, and the
    // dragons within 77 to 79.
    TEST_F(MarkerBonusTest, GroupTilesFollowTheSuitsTheWindsAndTheDragons)
    {
        const struct { int32_t code; Ints group; } cases[] = {
            { 13, { 13, 33, 53 } }, { 33, { 33, 53, 13 } }, { 53, { 53, 13, 33 } },
            { 73, { 73, 74, 71, 72 } }, { 78, { 78, 79, 77 } },
        };
        for (const auto& c : cases)
            EXPECT_EQ(ToInts(MarkerBonusSettlement::GroupTiles(c.code)), c.group) << c.code;
    }

    TEST_F(MarkerBonusTest, FourSeatsSettleZeroSumAndTheSoleHolderDoubles)
    {
        // Seat 0 alone holds one marker (15) and one follower (16): raw 3, doubled to 6.
        Seats({ { 15, 16, 21 }, { 11 }, { 29 }, {} });
        std::vector<std::pair<int32_t, int32_t>> told;
        // The lambda writes to a local by reference, so the list must still exist whenever the
        // settlement calls it.
        settlement->onSeatTotal = System::Action<int32_t, int32_t>::Create([&told](int32_t seat, int32_t total) { told.emplace_back(seat, total); });
        // The last argument goes with the length of the pass: 2 seconds with true here, 4 seconds
        // with false in the two-player test.
        EXPECT_EQ(Run(settlement->SettleFromTile(panels, Marker(15), round, true)), (std::vector<float>{ 2.0f }));
        // Each seat gets its own value from every other seat and pays each of them theirs. Seat 0
        // gets 3 x 6 = 18, and a seat worth 0 pays 6, so the four amounts add up to 0.
        EXPECT_EQ(Shown(true), (Ints{ 18, -6, -6, -6 }));  // 6 x 3 for seat 0; the others pay 6 each
        // There was no earlier pass, so the amount stands first and the second one is 0.
        EXPECT_EQ(Shown(false), (Ints{ 0, 0, 0, 0 }));
        EXPECT_EQ(ToInts(settlement->totals), (Ints{ 18, -6, -6, -6 }));
        EXPECT_EQ(told, (std::vector<std::pair<int32_t, int32_t>>{ { 0, 18 }, { 1, -6 }, { 2, -6 }, { 3, -6 } }));
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_FALSE(settlement->seatViews->get_Item(i)->get_gameObject()->get_activeSelf()) << i;
        EXPECT_EQ(settlement->seatViews->get_Item(0)->shownScore->amount, 18);
        EXPECT_TRUE(settlement->seatViews->get_Item(0)->shownScore->isSole);
    }

    TEST_F(MarkerBonusTest, TwoPlayersNetTheirOwnValueMinusTheOthers)
    {
        // Seat 0: two markers, raw 4, factor 1 -> 4; seat 1: one follower, raw 1 -> 1.
        Seats({ { 15, 15 }, { 16 } });
        EXPECT_EQ(Run(settlement->SettleFromTile(panels, Marker(15), round, false)), (std::vector<float>{ 4.0f }));
        EXPECT_EQ(Shown(true), (Ints{ 3, -3 }));
    }

    TEST_F(MarkerBonusTest, AKindFourMeldOfTheMarkerCountsFourAndAddsTen)
    {
        // The hand of seat 0 is empty, so its counts can come from the melds only: four from the
        // kind-4 meld and one from the run that contains 16.
        Seats({ {}, { 11 } });
        AddMeld(0, 4, { 15, 15, 15, 15 });
        AddMeld(0, 1, { 16, 17, 18 });
        EXPECT_EQ(MarkerBonusSettlement::CountCopies(round, 0, 15), 4);
        EXPECT_EQ(MarkerBonusSettlement::CountCopies(round, 0, 16), 1);
        Ref<game::MarkerBonusScore> score = New<game::MarkerBonusScore>();
        // raw 2 x 4 + 1 = 9, factor 6, amount 54, sole: 108, and the kind-4 meld adds 10.
        EXPECT_EQ(score->Compute(Of({ 15, 16 }), Of({ 4, 1 }), 0, 0, round), 118);
        EXPECT_TRUE(score->isBig);
        // A seat with neither tile scores 0.
        EXPECT_EQ(New<game::MarkerBonusScore>()->Compute(Of({ 15, 16 }), Of({ 0, 0 }), 9, 1, round), 0);
    }

    TEST_F(MarkerBonusTest, TheGroupModeScoresEveryTileOfTheGroupAndAShortResultNothing)
    {
        Seats({ { 13, 33, 53 }, {} });
        Ints result(15, 0);
        // The tile is read from index 14, so a result needs at least 15 entries. Tile 13 has a
        // group of three, which makes three passes of 4 seconds.
        result[1] = 3;
        result[14] = 13;
        EXPECT_EQ(Run(settlement->SettleFromResultGroup(panels, Of(result), round)), (std::vector<float>{ 4.0f, 4.0f, 4.0f }));
        // Each pass: seat 0 holds one marker (raw 2, sole: 4), net 4; the third shows the total so far.
        EXPECT_EQ(Shown(true), (Ints{ 8, -8 }));
        // In the last pass the first amount is the sum of the two passes before it, 4 + 4 = 8, and
        // the second is the pass itself, 4. Together they are the 12 found in totals.
        EXPECT_EQ(Shown(false), (Ints{ 4, -4 }));
        EXPECT_EQ(ToInts(settlement->totals), (Ints{ 12, -12 }));

        // Cleared so that a short result can be seen to leave it alone. With 14 entries the last
        // index is 13, one below the tile's place, and the routine ends without a single wait.
        settlement->totals = nullptr;
        EXPECT_TRUE(Run(settlement->SettleFromResult(panels, Of(Ints(14, 0)), round)).empty());
        EXPECT_EQ(settlement->totals.Get(), nullptr);
    }

    TEST_F(MarkerBonusTest, TheBannerShowsTheMarkerAndItsFollowerForItsTimeAndKeepsItsFrame)
    {
        fake_engine::ScriptedAnimator::Get().Install();
        // The scripted animator is shared between tests, so it is reset both before use and at the
        // end.
        fake_engine::ScriptedAnimator::Get().Reset();
        Ref<game::MarkerTileBanner> banner = game_test::PlaceMarkerBanner();
        Ref<System::Collections::IEnumerator> routine = banner->Show(Marker(19), nullptr, true, false);
        // Asserted, because the wait read from the routine below exists only if it has stopped at
        // a yield.
        ASSERT_TRUE(routine->MoveNext());
        EXPECT_FLOAT_EQ(As<MorvaEngine::WaitForSeconds>(routine->get_Current())->seconds, 1.5f);
        EXPECT_TRUE(banner->panel->get_activeSelf());
        EXPECT_TRUE(banner->animator->get_gameObject()->get_activeSelf());
        size_t plays = 0;
        // Counts calls by the start of their name, so each form of Play is included, and expects
        // just one over the whole test so far.
        for (const fake_engine::RecordedCall& call : fake_engine::Recorder().All())
            plays += call.name.rfind("MorvaEngine.Animator::Play", 0) == 0;
        EXPECT_EQ(plays, 1u);
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_TRUE(banner->numbers->at(i)->images->at(0)->get_enabled()) << i;
        // The second step ends the routine. It hides the animator's object but leaves the panel
        // up.
        EXPECT_FALSE(routine->MoveNext());
        EXPECT_FALSE(banner->animator->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(banner->panel->get_activeSelf());
        fake_engine::ScriptedAnimator::Get().Reset();
    }
}
