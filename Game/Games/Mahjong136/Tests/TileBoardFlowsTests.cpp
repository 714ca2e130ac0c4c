// The tile board's timed flows: the deal in passes, the draw from the back of the wall, the
// walk to the wall break, the break tiles turned face up, the dice and the animated hand.
#include "Game/Tests/GameTestSupport.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Game/Common/Tween.h"
#include "Game/Games/Common/Mahjong/BoardTexts.h"
#include "Game/Games/Mahjong136/Tests/PlayFixture.h"
#include "Game/UI/AnimatorHelpers.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/ScriptedAnimator.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/String.h"

namespace tile_board_flows_tests
{
    using namespace game_test;
    using fake_engine::ScriptedAnimator;
    using fake_engine::ScriptRunner;
    using game::PieceView;
    using game::TileBoard;
    using MorvaEngine::Vector3;

    // A table that notes the break marker's phases.
    class FlowTable final : public game::MahjongTable
    {
        // Stands as the table of the flow tests. The board reports the break marker to it, and the
        // phases are kept in order, so a test can check both how often and when the marker was put
        // down (true) and taken away (false).
        QUORAX_CLASS(FlowTable, "", "TileBoardFlowsTestTable", game::MahjongTable)

    public:
        FlowTable() {}
        Ref<game::TableScene> GetScene() override { return scene; }
        void OnBreakMarkerPhase(bool placed) override { phases.push_back(placed); }
        std::vector<bool> phases;
        Ref<game::TableScene> scene;

    protected:
        // The phases vector is a plain C++ member, so it is ended here, before the base class
        // finalizes its own part.
        void Finalize() override
        {
            game_test::EndMembers(phases);
            game::MahjongTable::Finalize();
        }
    };
}

// The namespace is closed before this line and opened again after it, so the registration stands
// at global scope and names the class in full.
QUORAX_REGISTER(tile_board_flows_tests::FlowTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace tile_board_flows_tests
{
    // Fixture for the coroutines of the board. A started flow runs at once up to its first wait,
    // and afterwards time moves only through Frames, whose second argument is the step. The tests
    // therefore check the state before the first frame, then at chosen times, and use Running to
    // see whether a flow has ended.
    class TileBoardFlowsTest : public mahjong136_test::PlayFixture<FlowTable>
    {
    protected:
        void SetUp() override
        {
            PlayFixture::SetUp();
            // Deal from a 13-piece hand as the hand prefab holds it.
            for (int32_t seat = 0; seat < 4; ++seat)
                board->get_Seats()->at(seat)->groups->at(TileBoard::kHand) = mahjong136_test::MakePlayGroup(13, "Hand");
            SetDice();
        }
        // Counts the hand pieces that show a tile. It reads the pieces on the board, not the
        // round's hand list, which may be filled before the deal reaches the seat.
        int32_t Dealt(int32_t seat)
        {
            int32_t n = 0;
            for (Ref<PieceView> piece : *board->get_Seats()->at(seat)->groups->at(TileBoard::kHand)->pieces)
                n += piece->GetValue() != PieceView::kNone;
            return n;
        }
        // A taken position in the wall of 136 holds kNoTile, so the count shows how many tiles the
        // board has removed so far.
        int32_t TakenWallCodes()
        {
            int32_t n = 0;
            for (int32_t w = 0; w < 136; ++w)
                n += board->GetWallCode(w) == TileBoard::kNoTile;
            return n;
        }
        // Option 0 turns the break tiles on and option 2 adds the second one. The special tiles
        // differ from the wild tiles and from each other, so a shown value tells which entry it
        // came from: 31 is entry 0 and 33 is entry 2.
        void UseWildOptions(uint8_t breakTiles, uint8_t secondTile)
        {
            table->config.wildOptions->at(0) = breakTiles;
            table->config.wildOptions->at(2) = secondTile;
            Ref<Array<int8_t>> wild = Array<int8_t>::New(2);
            wild->at(0) = 21;
            wild->at(1) = 22;
            Round()->set_WildTiles(wild);
            Ref<Array<uint8_t>> special = Array<uint8_t>::New(3);
            special->at(0) = 31;
            special->at(1) = 32;
            special->at(2) = 33;
            Round()->set_SpecialTiles(special);
        }
    };

    TEST_F(TileBoardFlowsTest, FourSeatsGetThirteenTilesInPassesOfFourFourFourAndOne)
    {
        // The times below follow from 0.05 s per seat: deal number n, counted from 0 across the
        // passes, happens at n * 0.05 s. The last of the 16 deals, number 15, falls at 0.75 s.
        board->StartCoroutine(board->DealFlow());
        // Pass 0 starts at once with seat 0; each further seat follows 0.05 s later.
        EXPECT_EQ((std::vector<int32_t>{ 4, 0, 0, 0 }), (std::vector<int32_t>{ Dealt(0), Dealt(1), Dealt(2), Dealt(3) }));
        Frames(0.05f, 0.05f);
        EXPECT_EQ((std::vector<int32_t>{ 4, 4, 0, 0 }), (std::vector<int32_t>{ Dealt(0), Dealt(1), Dealt(2), Dealt(3) }));
        // Now at 0.20 s: seats 2 and 3 got their first four at 0.10 and 0.15 s, and seat 0 has
        // just begun the second pass, hence 8, 4, 4, 4.
        Frames(0.15f, 0.05f);
        EXPECT_EQ((std::vector<int32_t>{ 8, 4, 4, 4 }), (std::vector<int32_t>{ Dealt(0), Dealt(1), Dealt(2), Dealt(3) }));
        // At 0.75 s the last seat gets its single tile: 4 + 4 + 4 + 1 = 13 for each seat.
        Frames(0.55f, 0.05f);
        EXPECT_EQ((std::vector<int32_t>{ 13, 13, 13, 13 }), (std::vector<int32_t>{ Dealt(0), Dealt(1), Dealt(2), Dealt(3) }));
        // The hand fills from its last piece back: piece 12 holds code 12, piece 0 code 0.
        EXPECT_EQ(Round()->get_SeatTiles()->at(2)->hand->get_Item(12), Piece(2, TileBoard::kHand, 12)->GetValue());
        // A pass plays its sound after the wait of its last seat, at 0.20, 0.40 and 0.60 s so far.
        // The fourth is due at 0.80 s, one step after all tiles are out.
        EXPECT_EQ(3, log.Count(game::board_texts::kDealSound));
        Frames(0.05f, 0.05f);  // the last pass's sound follows its last wait
        EXPECT_EQ(4, log.Count(game::board_texts::kDealSound));
        Frames(1.0f, 0.05f);
        EXPECT_EQ(1, log.Count(game::board_texts::kDealDoneSound));
        EXPECT_EQ(0, Running());
        // Without wall tracking no wall code is taken; the dealer holds the dealer tile.
        EXPECT_EQ(0, TakenWallCodes());
        EXPECT_EQ(board->dealerTile, Round()->get_SeatTiles()->at(Round()->get_BasePosition())->drawnTile);
    }

    TEST_F(TileBoardFlowsTest, WallTrackingTakesEachDealtTileAndThePositionAfterTheDeal)
    {
        // This flag turns wall tracking on. With it off, as in the test before, the same deal
        // leaves the wall codes alone.
        table->seatPanels->wallFlag = true;
        const int32_t start = Round()->GetWallStart();
        board->StartCoroutine(board->DealFlow());
        Frames(2.0f, 0.05f);
        // Four hands of 13 and the dealer's extra tile make 53, taken from the wall start onwards.
        // Offsets 0 and 52 are the first and last taken and 53 is the first left. The modulo
        // carries the index past position 135 back to 0.
        EXPECT_EQ(53, TakenWallCodes());
        EXPECT_EQ(TileBoard::kNoTile, board->GetWallCode(start));
        EXPECT_EQ(TileBoard::kNoTile, board->GetWallCode((start + 52) % 136));
        EXPECT_NE(TileBoard::kNoTile, board->GetWallCode((start + 53) % 136));
    }

    TEST_F(TileBoardFlowsTest, ASeatWithoutAPlayerGetsNothingAndCostsNoWait)
    {
        // An empty panel entry is how a seat without a player looks to the deal. The other three
        // seats need 12 deals, the last at 0.55 s, and the fourth sound follows at 0.60 s, where
        // this test stops.
        table->seatPanels->seats->at(1) = nullptr;
        board->StartCoroutine(board->DealFlow());
        Frames(0.05f, 0.05f);
        EXPECT_EQ(4, Dealt(2));  // seat 2 follows seat 0 directly
        Frames(0.55f, 0.05f);     // 12 deals of 0.05 s in all
        EXPECT_EQ((std::vector<int32_t>{ 13, 0, 13, 13 }), (std::vector<int32_t>{ Dealt(0), Dealt(1), Dealt(2), Dealt(3) }));
        EXPECT_EQ(4, log.Count(game::board_texts::kDealSound));
    }

    TEST_F(TileBoardFlowsTest, ADrawFromTheBackWrapsToTheWallsEnd)
    {
        table->seatPanels->wallFlag = true;
        const int32_t start = Round()->GetWallStart();
        Ref<Array<uint8_t>> bytes5 = Array<uint8_t>::New(5);
        // The position is derived from the start, so the test holds for whatever start the dice
        // give. The result is -4, and adding the wall length gives 136 - 4 = 132, checked below.
        bytes5->at(1) = (uint8_t)(start + 3);  // odd: start - (start + 3) - 1 = -4
        Round()->set_Bytes5(bytes5);
        Round()->set_FlagC(1);
        Round()->set_DrawPosition(2);
        board->StartCoroutine(board->DrawFlow());
        // No frame has run yet: the wall tile is taken before the flow's first wait, while the
        // drawn tile drops only after it.
        EXPECT_EQ(TileBoard::kNoTile, board->GetWallCode(132));
        EXPECT_EQ(1, TakenWallCodes());
        EXPECT_EQ(1, Running());  // another seat's draw waits 0.1 s before the drop
        Frames(0.1f);
        EXPECT_EQ(0, Running());
        // The flow has ended, but the drop it launched is still a live tween on the drawn group. A
        // finished flow does not mean a finished movement.
        EXPECT_EQ(1, game::Tween::Count(board->get_Seats()->at(2)->groups->at(TileBoard::kDrawn)->get_gameObject()));
    }

    TEST_F(TileBoardFlowsTest, ARevealWithDiceSumZeroPlacesTheMarkerAtOnce)
    {
        Round()->set_ThirdDiceTotal(0);
        // Guards the setup: the pair sum must really be 0 here, or the hop loop would run and the
        // marker would not be placed before the first frame.
        ASSERT_EQ(0, Round()->GetDicePairSum(2));
        board->StartCoroutine(board->RevealBreak());
        EXPECT_EQ(std::vector<bool>{ true }, table->phases);
        // Covers the one second the marker stays, plus the extra frame.
        Frames(1.02f);  // the marker's coroutine ends at once: the reveal goes on a frame later
        EXPECT_EQ((std::vector<bool>{ true, false }), table->phases);
        EXPECT_EQ(0, Running());
    }

    TEST_F(TileBoardFlowsTest, TheRevealHopsBackOneStackPerStepAndTurnsTheBreakTile)
    {
        UseWildOptions(1, 0);
        const int32_t steps = Round()->GetDicePairSum(2);
        // The next wait is 0.05 * (steps - 1) - 0.02 s. With one step it would be negative, and
        // with two it is 0.03 s.
        ASSERT_GT(steps, 1);
        board->StartCoroutine(board->RevealBreak());
        EXPECT_TRUE(table->phases.empty());
        // Stops just short of the last hop. With 7 steps, for example, this is 0.28 s and the
        // marker must not be down yet; after the next 0.15 s, at 0.43 s, it must be.
        Frames(0.05f * (float)(steps - 1) - 0.02f);
        EXPECT_TRUE(table->phases.empty());
        Frames(0.15f);  // each hop resumes on a frame boundary
        ASSERT_EQ(std::vector<bool>{ true }, table->phases);
        Ref<PieceView> first = board->get_BreakPieces()->at(0);
        EXPECT_EQ(31, first->GetValue());
        // Lying face up is a turn of 90 degrees about x. The angle is compared with a tolerance
        // because it is computed in floating point.
        EXPECT_NEAR(90.0f, first->get_transform()->get_localEulerAngles().x, 0.01f);
        Frames(1.0f);
        EXPECT_EQ((std::vector<bool>{ true, false }), table->phases);
    }

    TEST_F(TileBoardFlowsTest, BreakTilesTurnFaceUpByTheStageTheEventNames)
    {
        struct Case
        {
            uint8_t secondTile;
            int32_t stage;
            int32_t first, second;  // the values shown, -1 untouched
        };
        // The four cases differ in the second-tile option and the stage. Stage 1 shows nothing
        // even with the option on, stage 2 without the option and stage 0 with it show only the
        // first tile, and stage 3 with the option shows both.
        for (const Case c : { Case{ 1, 1, -1, -1 }, Case{ 0, 2, 31, -1 }, Case{ 1, 0, 31, -1 }, Case{ 1, 3, 31, 33 } })
        {
            UseWildOptions(1, c.secondTile);
            // Each case starts from cleared break pieces and a blank wall. Otherwise a 31 turned
            // up by one case would still lie there and satisfy the next.
            board->ClearBreakPieces();
            for (int32_t seat = 0; seat < 4; ++seat)
                for (Ref<PieceView> piece : *board->get_Seats()->at(seat)->groups->at(TileBoard::kWall)->pieces)
                    piece->SetValue(PieceView::kNone);
            // The stage travels in the round's codes: entry 0 names the event and entry 1 carries
            // the stage.
            Round()->get_Codes()->at(0) = game::MahjongTable::kEventStage;
            Round()->get_Codes()->at(1) = c.stage;
            board->ShowBreakTiles(0);
            // The first break tile lies at the tail position and the second at the next wall
            // index.
            const int32_t index = Round()->GetTailPosition();
            EXPECT_EQ(c.first, board->GetWallPiece(index)->GetValue()) << c.stage;
            EXPECT_EQ(c.second, board->GetWallPiece(index + 1)->GetValue()) << c.stage;
        }
    }

    TEST_F(TileBoardFlowsTest, NoBreakTilesWithoutTheBreakOption)
    {
        // The second-tile option is on while the break option is off: alone it must have no
        // effect. The array still has its two entries, both null, so ShowBreakTiles has to cope
        // with null pieces.
        UseWildOptions(0, 1);
        Ref<Array<Ref<PieceView>>> pieces = board->get_BreakPieces();
        EXPECT_EQ(nullptr, pieces->at(0).Get());
        EXPECT_EQ(nullptr, pieces->at(1).Get());
        board->ShowBreakTiles(0);  // nothing to turn
    }

    // [SECTION] The dice and the animated hand
    TEST_F(TileBoardFlowsTest, TheWallsSinkAndRiseWhileTheNewWallSlidesIn)
    {
        // Two lifters are made and the second one is watched, so a flow that moved only the first
        // would be noticed.
        board->wallLifters = New<TileBoard::ObjectList>();
        for (int32_t i = 0; i < 2; ++i)
            board->wallLifters->Add(Ref<System::Object>(Engine().CreateGameObject("Lifter")));
        Ref<MorvaEngine::GameObject> lifter = As<MorvaEngine::GameObject>(board->wallLifters->get_Item(1));
        Ref<MorvaEngine::Transform> wall = board->get_Seats()->at(2)->groups->at(TileBoard::kWall)->get_transform();
        auto lifted = [&] { return lifter->get_transform()->get_localPosition().y; };
        board->StartCoroutine(board->SinkAndRaiseWalls());
        // Both lifter movements are queued at the start, the upward one with a delay. The wall has
        // no tween yet, because its slide begins only once the walls are down.
        EXPECT_EQ(2, game::Tween::Count(lifter));  // down, and back up after a delay
        EXPECT_EQ(0, game::Tween::Count(wall->get_gameObject()));
        Frames(0.35f);
        EXPECT_NEAR(TileBoard::kWallSink, lifted(), 1e-4f);
        EXPECT_EQ(1, game::Tween::Count(wall->get_gameObject()));  // the new wall slides in
        // At 0.45 s the wall is caught part of the way. It starts at kWallSlide and runs towards
        // 0, so its z must lie strictly between the two.
        Frames(0.1f);
        EXPECT_GT(wall->get_localPosition().z, 0.0f);
        EXPECT_LT(wall->get_localPosition().z, TileBoard::kWallSlide);
        EXPECT_NEAR(TileBoard::kWallSink, lifted(), 1e-4f);  // still down
        EXPECT_GT(Running(), 0);
        // At 0.75 s the flow is over and the new wall is at rest. The lifter is checked only after
        // a further 0.3 s, since its rise is a tween of its own that the flow need not wait for.
        Frames(0.3f);  // the wait is twice the rise time
        EXPECT_EQ(0, Running());
        EXPECT_NEAR(0.0f, wall->get_localPosition().z, 1e-4f);
        Frames(0.3f);
        EXPECT_NEAR(0.0f, lifted(), 1e-4f);  // risen within 0.2 s after its delay of 0.5 s
    }

    // Adds dice and the scripted animator. The animator object is shared by all tests, so it is
    // reset both before and after each one, or a state set by one test could be seen by the next.
    class TileBoardDiceTest : public TileBoardFlowsTest
    {
    protected:
        void SetUp() override
        {
            TileBoardFlowsTest::SetUp();
            ScriptedAnimator::Get().Install();
            ScriptedAnimator::Get().Reset();
            GiveDice();
        }
        void TearDown() override
        {
            ScriptedAnimator::Get().Reset();
            TileBoardFlowsTest::TearDown();
        }
        // The animated hand: a player over an animator child, its states registered.
        void GiveHand()
        {
            table->settings->secondSwitch = true;
            Ref<MorvaEngine::GameObject> rig = Engine().CreateGameObject("Hand");
            board->handPlayer = AddScriptTo<game::AnimatorTransformPlayer>(rig);
            Ref<MorvaEngine::GameObject> model = Engine().CreateGameObject("HandModel");
            model->get_transform()->SetParent(rig->get_transform());
            board->handPlayer->AnimatorChild =
                Cast<MorvaEngine::Animator>(Engine().AddComponent(model, ClassOf<MorvaEngine::Animator>()));
            // The states are later scripted on layer 0, so the animator needs this one layer.
            ScriptedAnimator::Get().SetLayerCount(board->handPlayer->AnimatorChild, 1);
            board->seatRigEuler = Array<Vector3>::New(4);
            board->heldTileA = AddScript<PieceView>("HeldA");
            // The held tile starts hidden because its active state carries meaning: flows show it
            // while the hand carries a tile, and some end when it is hidden.
            board->heldTileA->get_gameObject()->SetActive(false);
            // Comes last, once the player and its animator are in place for the states to be
            // registered with.
            board->RegisterHandStates();
        }
        // The hand's animator shows this state at this frame (of its registered frames).
        void HandAt(int32_t state, float frame, float frames)
        {
            std::string path = game::board_texts::kHandStatePaths[state - 1];
            ScriptedAnimator::Get().SetState(board->handPlayer->AnimatorChild, 0, ScriptedAnimator::State(path.c_str(), frame / frames));
        }
        // Frames in which the hand's player updates too (the runner updates only the scripts
        // it made).
        void HandFrames(float seconds)
        {
            // Adding 0.5 rounds to the nearest count, so 0.3 s gives 30 frames even when the float
            // quotient falls slightly below 30.
            for (int32_t i = 0; i < (int32_t)(seconds / 0.01f + 0.5f); ++i)
            {
                // The player updates before the coroutines run, so a flow that polls in this frame
                // already sees what the player has just done.
                board->handPlayer->Update();
                ScriptRunner::Frame(0.01f);
            }
        }
        Ref<Array<int32_t>> Values(int32_t a, int32_t b)
        {
            Ref<Array<int32_t>> values = Array<int32_t>::New(2);
            values->at(0) = a;
            values->at(1) = b;
            return values;
        }
    };

    TEST_F(TileBoardDiceTest, TwoDiceShowTheirFacesAfterOneSecondAndTheRollEndsRightAfter)
    {
        // No animated hand has been set up here, so the sound and the tweens start before the
        // first frame.
        board->StartCoroutine(board->RollDice(Values(3, 5), 1));
        EXPECT_EQ(1, log.Count(game::board_texts::kDiceSound));
        EXPECT_EQ(2, game::Tween::Count(board->dice->at(0)));  // spin and turn (no path component: no flight)
        Frames(0.9f);
        EXPECT_GT(Running(), 0);
        // At 1.03 s the turns of one second are complete, including the frame lost at their start.
        Frames(0.13f);  // the tweens start a frame after their launch
        EXPECT_TRUE(Shows(3, 0));
        EXPECT_TRUE(Shows(5, 1));
        // The turns end by calling the board's clearing method by name on its object.
        const std::vector<fake_engine::MessageCall>& messages = Engine().messages;
        ASSERT_FALSE(messages.empty());
        // The fake engine records the call by name, and its target is checked to be the board's
        // object. The test then makes the call itself, which clears the flag that the roll is
        // waiting for.
        EXPECT_EQ(game::board_texts::kDiceCompleteCall, messages.back().method);
        EXPECT_EQ("Board", messages.back().target);
        board->ClearDiceRolling();
        // The wait polls every 0.1 s and ends on the poll after the one that saw the flag clear.
        Frames(0.1f);
        EXPECT_GT(Running(), 0);
        Frames(0.1f);
        EXPECT_EQ(0, Running());
        EXPECT_EQ(0, log.Count(game::board_texts::kDieValueLog));
    }

    TEST_F(TileBoardDiceTest, WithTheAnimatedHandTheDiceStartAfterTheThrowFreesTheHand)
    {
        GiveHand();
        board->StartCoroutine(board->RollDice(Values(3, 5), 2));
        EXPECT_EQ(2, board->throwSeat);
        // At frame 40 the throw still holds the dice. The 30 frames that follow neither start a
        // tween nor play the sound, so the passing of time alone does not release them.
        HandAt(1, 40.0f, 100.0f);
        HandFrames(0.3f);

        EXPECT_EQ(0, game::Tween::Count(board->dice->at(0)));
        EXPECT_EQ(0, log.Count(game::board_texts::kDiceSound));
        // By frame 46 the hand has let go: one player update clears the busy flag. The next 0.2 s
        // give the waiting roll time to notice it and start the dice.
        HandAt(1, 46.0f, 100.0f);
        HandFrames(0.01f);
        EXPECT_FALSE(board->handBusy);
        HandFrames(0.2f);
        EXPECT_EQ(1, log.Count(game::board_texts::kDiceSound));
        EXPECT_GT(game::Tween::Count(board->dice->at(0)), 0);
    }

    TEST_F(TileBoardDiceTest, ModelKindTwoShowsModelZero)
    {
        GiveHand();
        board->handModels = Array<Ref<MorvaEngine::Renderer>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
            board->handModels->at(i) = Cast<MorvaEngine::Renderer>(Engine().AddComponent(Engine().CreateGameObject("Model"), ClassOf<MorvaEngine::Renderer>()));
        constexpr const char* kEnabled = "MorvaEngine.Renderer::set_enabled(System.Boolean)";
        // Kind 1 selects model 1 and the other kinds select model 0. Kind 2 matters most, because
        // used directly as an index it would point past the two models.
        for (const int32_t kind : { 2, 1, 0 })
        {
            table->seatPanels->seats->at(1)->playerState = kind;
            board->ShowHandModel(1);
            // The recorder keeps the calls of all earlier rounds too, so only the last two count:
            // model 0's switch and then model 1's. The size check before them keeps size() - 2
            // from wrapping around.
            const std::vector<fake_engine::RecordedCall> calls = fake_engine::Recorder().Of(kEnabled);
            ASSERT_GE(calls.size(), 2u);
            const bool modelOne = kind == 1;
            EXPECT_EQ(!modelOne, calls[calls.size() - 2].args.find("true") != std::string::npos) << kind;
            EXPECT_EQ(modelOne, calls[calls.size() - 1].args.find("true") != std::string::npos) << kind;
        }
    }

    TEST_F(TileBoardDiceTest, ADiscardAimsRelativeToPieceThreeWithTwoPlayersAndPieceZeroWithFour)
    {
        // Each discard's x equals its index, so the offset reads directly as a difference of
        // indexes. The 7 is a count: the seventh discard is piece 6, giving 6 - 3 = 3 with two
        // players and 6 - 0 = 6 with four.
        for (int32_t k = 0; k < mahjong136_test::kHandPieces; ++k)
            Piece(1, TileBoard::kDiscards, k)->get_transform()->set_position(Vector3((float)k, 0.0f, 0.0f));
        game::SeatUtil::set_playerCount(2);
        EXPECT_EQ(6.0f - 3.0f, board->OffsetToDiscard(1, 7).x);
        game::SeatUtil::set_playerCount(4);
        EXPECT_EQ(6.0f, board->OffsetToDiscard(1, 7).x);
    }

    TEST_F(TileBoardDiceTest, ADiscardPlaysEachOfItsThreeStatesAndEndsWhenTheTileIsHidden)
    {
        GiveHand();
        // Gives seat 1 five discards, so the flow has a latest tile to put in the hand.
        for (int32_t k = 0; k < 5; ++k)
            Round()->get_SeatTiles()->at(1)->tableTiles->Add(11);
        std::set<std::string> names;
        // The flow chooses one of three states, and the names seen are collected in a set. If the
        // choice is random and even, forty runs miss one of them with a chance of about 3 *
        // (2/3)^40, well below one in a million.
        for (int32_t run = 0; run < 40; ++run)
        {
            board->StartCoroutine(board->DiscardHandFlow(1));
            ASSERT_TRUE(board->heldTileA->get_gameObject()->get_activeSelf());
            names.insert(quorax_test::Utf8(board->handPlayer->Request->stateName));
            // Hiding the tile plays the part of the end of the animation. The flow must end on its
            // next poll, before the following run starts another one on the same hand.
            board->heldTileA->get_gameObject()->SetActive(false);
            Frames(0.1f);
            ASSERT_EQ(0, Running()) << run;
        }
        EXPECT_EQ((std::set<std::string>{ "discards0", "discards1", "discards2" }), names);
    }

    TEST_F(TileBoardDiceTest, TheArrangingStateRestoresTheSeatTheFlowNamed)
    {
        GiveHand();
        Ref<PieceView> moved = Piece(3, TileBoard::kHand, 2);
        // The rest pose has to be saved before the piece is moved, since it is what the arranging
        // state puts back. The piece is moved to x = 5 only after the flow has started, so an x of
        // 0 at the end proves the restore.
        moved->SaveRestPose();
        board->StartCoroutine(board->ArrangeHandFlow(3, 2));
        moved->get_transform()->set_localPosition(Vector3(5.0f, 0.0f, 0.0f));
        HandFrames(0.01f);  // the player starts the state
        // Frame 156 of 200 is 0.78 of the state. The 0.11 s after it cover the player's update,
        // which restores the piece and hides the held tile, and one 0.1 s poll that ends the flow.
        HandAt(9, 156.0f, 200.0f);
        HandFrames(0.11f);
        EXPECT_EQ(0.0f, moved->get_transform()->get_localPosition().x);
        EXPECT_FALSE(board->heldTileA->get_gameObject()->get_activeSelf());
        EXPECT_EQ(0, Running());
    }

    // [SECTION] The hand's carrying flows
    class HandCarryTest : public TileBoardDiceTest
    {
    protected:
        void SetUp() override
        {
            TileBoardDiceTest::SetUp();
            GiveHand();
            board->heldTileB = AddScript<PieceView>("HeldB");
            board->heldTileB->get_gameObject()->SetActive(false);
        }
        // Lets the player see the state end: for one frame the state is reported in transition,
        // which counts as leaving it. The flag is cleared again at once, so that the next scripted
        // state is not taken for one that is ending.
        void Leave(int32_t state)
        {
            HandAt(state, 10.0f, 100.0f);
            ScriptedAnimator::Get().SetInTransition(board->handPlayer->AnimatorChild, 0, true);
            HandFrames(0.01f);
            ScriptedAnimator::Get().SetInTransition(board->handPlayer->AnimatorChild, 0, false);
        }
        std::string Requested() { return quorax_test::Utf8(board->handPlayer->Request->stateName); }
        // Counts the keyframes of the current request, which shows whether the hand only turns to
        // the seat or moves as well.
        int32_t Steps() { return board->handPlayer->Request->keyframes->get_Length(); }
    };

    TEST_F(HandCarryTest, TheHeldTileShowsTheDrawnTileUntilItsStateEnds)
    {
        // The drawn tile is set both on the round and on the seat, together with the seat that
        // draws, so the two sources agree whichever one the flow reads.
        Round()->set_DrawnTile(23);
        Round()->set_DrawPosition(2);
        Round()->get_SeatTiles()->at(2)->drawnTile = 23;
        board->StartCoroutine(board->HeldTileFlow(2));
        EXPECT_TRUE(board->heldTileB->get_gameObject()->get_activeSelf());
        // Index 4 in the name table is state 5, the number that Leave gets below.
        EXPECT_EQ(game::board_texts::kHandStateNames[4], Requested());
        EXPECT_EQ(1, Steps());  // turned to the seat only
        HandFrames(0.01f);  // the player starts the state
        // Waiting is not enough to end the flow: it ends only after the state has been left, which
        // hides the tile, and the next poll has seen that.
        HandFrames(0.3f);
        EXPECT_GT(Running(), 0);
        Leave(5);
        EXPECT_FALSE(board->heldTileB->get_gameObject()->get_activeSelf());
        HandFrames(0.11f);
        EXPECT_EQ(0, Running());
    }

    TEST_F(HandCarryTest, TheVariantsHeldTileReachesFurther)
    {
        Ref<game::TileBoardVariant> variant = AddScript<game::TileBoardVariant>("VariantBoard");
        variant->scene = scene;
        // The scene now points to the variant, so anything that looks up the board through the
        // scene gets this one. It borrows the first board's player and held tile, which is why the
        // request can still be read through the fixture's board.
        scene->board = variant;
        variant->handPlayer = board->handPlayer;
        variant->heldTileB = board->heldTileB;
        variant->seatRigEuler = board->seatRigEuler;
        variant->StartCoroutine(variant->HeldTileFlow(1));
        EXPECT_TRUE(variant->heldTileB->get_gameObject()->get_activeSelf());
        // The base board requests one keyframe, the turn to the seat. The variant adds a second
        // with the extra reach, and the count is asserted first because entry 1 is read next.
        ASSERT_EQ(2, Steps());
        const game::TransformKeyframe shift = board->handPlayer->Request->keyframes->at(1);
        EXPECT_EQ(Vector3(0.8f, 0.0f, -0.8f), Vector3(shift.x, shift.y, shift.z));
        EXPECT_FALSE(shift.local);
        // Hides the tile directly instead of playing the state to its end; the flow watches the
        // tile, so one poll later it is done.
        variant->heldTileB->get_gameObject()->SetActive(false);
        Frames(0.11f);
        EXPECT_EQ(0, Running());
    }

    TEST_F(HandCarryTest, TheDrawnTileIsTakenAtFrameThirtySixAndTheHandIsFreeAtTheEndOfItsPutDown)
    {
        Piece(3, TileBoard::kDrawn, 0)->SetValue(19);
        board->StartCoroutine(board->DrawnTileFlow(3));
        EXPECT_TRUE(board->handBusy);
        EXPECT_EQ(3, board->drawnSeat);
        EXPECT_EQ(game::board_texts::kHandStateNames[7], Requested());
        HandFrames(0.01f);
        // The frames on both sides of the limit: at 35 of 200 the tile still lies on the table,
        // and at 36 it changes hands.
        HandAt(8, 35.0f, 200.0f);
        HandFrames(0.01f);
        EXPECT_FALSE(board->heldTileA->get_gameObject()->get_activeSelf());
        EXPECT_EQ(19, Piece(3, TileBoard::kDrawn, 0)->GetValue());
        HandAt(8, 36.0f, 200.0f);
        HandFrames(0.01f);
        EXPECT_TRUE(board->heldTileA->get_gameObject()->get_activeSelf());  // in the hand now
        // The table piece is emptied in the same step in which the held tile appears, so the tile
        // is not shown twice or missing in between.
        EXPECT_EQ(PieceView::kNone, Piece(3, TileBoard::kDrawn, 0)->GetValue());
        HandFrames(0.3f);
        EXPECT_TRUE(board->handBusy);
        // The hand carries on into state 6, the put-down. Only leaving that state clears the busy
        // flag and hides the held tile, and the flow ends on a later poll.
        Leave(6);
        EXPECT_FALSE(board->handBusy);
        EXPECT_FALSE(board->heldTileA->get_gameObject()->get_activeSelf());
        HandFrames(0.21f);
        EXPECT_EQ(0, Running());
    }

    TEST_F(HandCarryTest, ATileMovedAndSettledSlidesTheHandThenIsPutDownArrangedAndRests)
    {
        Ref<PieceView> moved = Piece(1, TileBoard::kHand, 4);
        moved->SaveRestPose();
        // Seat 1's piece 4 moves to slot 2. The pieces in between make room, so piece 2 gets a
        // tween, while piece 5 lies beyond the range and stays still.
        table->StartCoroutine(table->MoveAndSettleTile(2, 4, 1));
        EXPECT_EQ(1, game::Tween::Count(Piece(1, TileBoard::kHand, 2)->get_gameObject()));  // the shift
        EXPECT_EQ(0, game::Tween::Count(Piece(1, TileBoard::kHand, 5)->get_gameObject()));
        EXPECT_EQ(game::board_texts::kHandStateNames[7], Requested());
        HandFrames(0.01f);
        // Frame 40 is past the frame 36 at which the tile is taken, so the hand holds it when the
        // put-down is left below.
        HandAt(8, 40.0f, 200.0f);
        HandFrames(0.01f);
        Leave(6);  // the hand is free: the arranging starts on the wait's next poll but one
        HandFrames(0.21f);
        EXPECT_EQ(game::board_texts::kHandStateNames[8], Requested());
        // The arranging needs to know whose hand to restore. The flow stores the seat when it
        // requests the state, and the player's later update uses it.
        EXPECT_EQ(1, board->restoreSeat);
        EXPECT_TRUE(board->heldTileA->get_gameObject()->get_activeSelf());
        moved->get_transform()->set_localPosition(Vector3(5.0f, 0.0f, 0.0f));
        HandFrames(0.01f);
        HandAt(9, 156.0f, 200.0f);
        HandFrames(0.11f);
        EXPECT_EQ(0.0f, moved->get_transform()->get_localPosition().x);  // back at its slot
        EXPECT_FALSE(board->heldTileA->get_gameObject()->get_activeSelf());
        // The tile is back, yet the table's flow still runs: it rests for half a second before it
        // ends, so whatever waits for it is held up for that time too.
        EXPECT_GT(Running(), 0);
        HandFrames(0.5f);  // the rest
        EXPECT_EQ(0, Running());
    }
}
