// The tile board's effect pool: wild tiles in the discards and melds, a full pool, stale
// pieces and the latest discard.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Common/Mahjong/BoardTexts.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace tile_board_effects_tests
{
    using namespace game_test;
    using fake_engine::Recorder;
    using fake_engine::ScriptRunner;
    using game::BoardEffect;
    using game::PieceGroup;
    using game::PieceView;
    using game::TileBoard;
    using MorvaEngine::Vector3;

    // SetUp stores these two codes as the round's wild tiles. The plain values the tests use (1, 3
    // and 7) differ from both, so a record claimed for a plain tile shows up as a wrong count.
    constexpr int8_t kWildA = 21;
    constexpr int8_t kWildB = 35;
    // Pieces per group. The full-pool test claims meld pieces 0 to 7, so the group must hold at
    // least eight.
    constexpr int32_t kPieces = 8;

    // Builds a group by hand, its tiles parented under it. Each piece starts at -1, the empty
    // value, so a test fills only the slots it is about and the discard scan stops at the first
    // slot left alone.
    Ref<PieceGroup> EffectsGroup(int32_t pieces)
    {
        FakeEngine& engine = FakeEngine::Get();
        Ref<MorvaEngine::GameObject> go = engine.CreateGameObject("Group");
        Ref<PieceGroup> group = Cast<PieceGroup>(engine.AddComponent(go, ClassOf<PieceGroup>()));
        GameTest::Construct(group);
        for (int32_t i = 0; i < pieces; ++i)
        {
            Ref<PieceView> piece = Cast<PieceView>(engine.AddComponent(engine.CreateGameObject("Tile", go), ClassOf<PieceView>()));
            GameTest::Construct(piece);
            piece->value = -1;
            group->pieces->Add(piece);
        }
        return group;
    }

    // The pool as the preload leaves it: eight free records, each instance under the parent.
    // (Cloning goes through the engine's clone call, which the group build tests own.)
    void FillPool(Ref<TileBoard> board)
    {
        FakeEngine& engine = FakeEngine::Get();
        for (int32_t i = 0; i < board->effects->get_Length(); ++i)
        {
            Ref<MorvaEngine::GameObject> instance = engine.CreateGameObject("Effect");
            // With false the instance keeps its local pose instead of its world pose, so moving
            // the parent away from the origin doesn't leave an offset in the local position.
            instance->get_transform()->SetParent(board->effectParent, false);
            Ref<BoardEffect> effect = New<BoardEffect>();
            effect->slot = i;
            effect->animator = Cast<MorvaEngine::Animator>(engine.AddComponent(instance, ClassOf<MorvaEngine::Animator>()));
            board->effects->at(i) = effect;
        }
    }

    // Fixture with one board, four seats of seven empty groups and a filled effect pool. The tests
    // set piece values first, then call a marking method and read the pool by index. Records are
    // claimed in slot order, so the index tells which piece was found first.
    class TileBoardEffectsTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            ScriptRunner::Install();
            game::SeatUtil::set_playerCount(4);
            board = AddScript<TileBoard>("Board");
            board->effectPrefab = Engine().CreateGameObject("EffectPrefab");
            board->effectParent = Engine().CreateGameObject("EffectParent")->get_transform();
            // The parent sits away from the world origin so that parking under it differs from
            // parking at the world origin: local (0, 0, 0) is world (5, 0, 0) here.
            board->effectParent->set_position(Vector3(5.0f, 0.0f, 0.0f));
            Ref<Array<int8_t>> wild = Array<int8_t>::New(2);
            wild->at(0) = kWildA;
            wild->at(1) = kWildB;
            board->round->set_WildTiles(wild);
            for (int32_t seat = 0; seat < 4; ++seat)
                for (int32_t slot = 0; slot < 7; ++slot)
                    board->get_Seats()->at(seat)->groups->at(slot) = EffectsGroup(kPieces);
            FillPool(board);
            // The sink is static and the lambda captures this fixture, so TearDown has to clear it
            // before the fixture goes away. Each stored line is the level, a space and the text.
            game::LevelLog::sink = game::LevelLogSink::Create([this](int32_t level, Ref<System::String> text) {
                logLines.push_back(std::to_string(level) + " " + quorax_test::Utf8(text));
            });
        }
        void TearDown() override
        {
            game::LevelLog::sink = nullptr;
            board = nullptr;
            GameTest::TearDown();
        }
        Ref<PieceView> Piece(int32_t seat, int32_t group, int32_t k) { return board->GetGroupPiece(seat, group, k); }
        // Counts the occupied records. The null test comes first, so an unfilled slot counts as 0
        // instead of being dereferenced.
        int32_t InUse()
        {
            int32_t used = 0;
            for (int32_t i = 0; i < board->effects->get_Length(); ++i)
                used += board->effects->at(i).Get() != nullptr && board->effects->at(i)->InUse();
            return used;
        }
        // Searches for the text anywhere in the line, because the sink puts the level in front of
        // it.
        size_t FullLogs()
        {
            size_t n = 0;
            for (const std::string& line : logLines)
                n += line.find(game::board_texts::kEffectsFullLog) != std::string::npos;
            return n;
        }

        Ref<TileBoard> board;
        std::vector<std::string> logLines;
    };

    TEST_F(TileBoardEffectsTest, WildTilesInDiscardsAndMeldsTakeOneRecordEachAndARepeatClaimsNothing)
    {
        Piece(1, TileBoard::kDiscards, 0)->SetValue(kWildA);
        // The plain tile keeps the row unbroken. A discard scan ends at an empty piece, so without
        // it the wild tile at 2 would not be reached.
        Piece(1, TileBoard::kDiscards, 1)->SetValue(3);
        Piece(1, TileBoard::kDiscards, 2)->SetValue(kWildB);
        // Melds 0 to 4 of this seat are empty, yet piece 5 must be found: unlike a discard row, a
        // meld row is scanned past its gaps.
        Piece(2, TileBoard::kMelds, 5)->SetValue(kWildA);
        Piece(2, TileBoard::kHand, 0)->SetValue(kWildA);  // hands carry no effect
        // The position is set before marking because the record takes the piece's place when it is
        // attached; record 1 is compared with it below.
        Piece(1, TileBoard::kDiscards, 2)->get_transform()->set_position(Vector3(1.0f, 2.0f, 3.0f));
        board->MarkWildTiles();
        EXPECT_EQ(3, InUse());
        // Records fill in scan order: 0 is seat 1's discard 0, 1 is its discard 2, and 2 is seat
        // 2's meld 5.
        Ref<BoardEffect> second = board->effects->at(1);
        EXPECT_EQ(1, second->seat);
        EXPECT_EQ(TileBoard::kDiscards, second->group);
        EXPECT_EQ(2, second->piece);
        EXPECT_EQ(Vector3(1.0f, 2.0f, 3.0f), second->animator->get_transform()->get_position());
        EXPECT_EQ(2, board->effects->at(2)->seat);
        EXPECT_EQ(TileBoard::kMelds, board->effects->at(2)->group);

        board->MarkWildTiles();
        EXPECT_EQ(3, InUse());
        // Five records are still free, so null here means that the piece already has a record, not
        // that the pool is full.
        EXPECT_EQ(nullptr, board->ClaimEffect(1, TileBoard::kDiscards, 0).Get());
    }

    // The host's wild tables send one wild code, the second -1 (no tile); the melds' empty
    // slots are -1 too and are no wild tiles (each took a record, parked over the deal's empty
    // meld row).
    TEST_F(TileBoardEffectsTest, AnEmptySlotIsNoWildTileWhenTheSecondWildCodeIsNone)
    {
        board->round->get_WildTiles()->at(1) = -1;
        for (int32_t seat = 0; seat < 4; ++seat)
            for (int32_t k = 0; k < kPieces; ++k)
                Piece(seat, TileBoard::kMelds, k)->SetValue(-1);
        // The one real wild tile among 32 empty melds. Had an empty slot matched the second code
        // of -1, record 0 would belong to seat 0 and the count would be above 1.
        Piece(3, TileBoard::kMelds, 2)->SetValue(kWildA);
        board->MarkWildTiles();
        ASSERT_EQ(1, InUse());
        EXPECT_EQ(3, board->effects->at(0)->seat);
        EXPECT_EQ(2, board->effects->at(0)->piece);
    }

    TEST_F(TileBoardEffectsTest, ADiscardRowIsScannedOnlyToItsFirstEmptyPiece)
    {
        // The row reads 1, 1, wild, empty, wild. The scan marks piece 2 and stops at 3, so the
        // wild tile at 4 gets no record.
        Piece(0, TileBoard::kDiscards, 2)->SetValue(kWildA);
        Piece(0, TileBoard::kDiscards, 4)->SetValue(kWildA);  // after the empty piece at 3
        for (int32_t k = 0; k < 2; ++k)
            Piece(0, TileBoard::kDiscards, k)->SetValue(1);
        board->MarkWildTiles();
        ASSERT_EQ(1, InUse());
        EXPECT_EQ(2, board->effects->at(0)->piece);
    }

    TEST_F(TileBoardEffectsTest, AFullPoolLogsOncePerClaimAndMarksNothing)
    {
        for (int32_t k = 0; k < 8; ++k)
        {
            // The meld pieces are still empty, so a claim depends on the position and a free
            // record, not on the tile value. Attach then fills in the record, and eight rounds use
            // up the pool.
            Ref<BoardEffect> effect = board->ClaimEffect(3, TileBoard::kMelds, k);
            ASSERT_NE(nullptr, effect.Get());
            effect->Attach(3, TileBoard::kMelds, k, Piece(3, TileBoard::kMelds, k), false);
        }
        // Eight successful claims log nothing. The next two return null and add one line each,
        // hence 2.
        EXPECT_EQ(0u, FullLogs());
        EXPECT_EQ(nullptr, board->ClaimEffect(0, TileBoard::kDiscards, 0).Get());
        EXPECT_EQ(nullptr, board->ClaimEffect(0, TileBoard::kDiscards, 1).Get());
        EXPECT_EQ(2u, FullLogs());
        board->MarkDiscardTile(0, 0);  // nothing free: no record moves
        for (int32_t k = 0; k < 8; ++k)
            EXPECT_EQ(3, board->effects->at(k)->seat);
    }

    TEST_F(TileBoardEffectsTest, APieceTurnedEmptyParksItsRecordAtTheParentsOrigin)
    {
        Piece(2, TileBoard::kMelds, 1)->SetValue(kWildB);
        Piece(2, TileBoard::kMelds, 1)->get_transform()->set_position(Vector3(9.0f, 1.0f, 1.0f));
        board->MarkWildTiles();
        ASSERT_EQ(1, InUse());
        // The piece keeps its place and only loses its value. The next marking pass must notice
        // that the record no longer has a wild tile under it and free it.
        Piece(2, TileBoard::kMelds, 1)->SetValue(-1);
        board->MarkWildTiles();
        EXPECT_EQ(0, InUse());
        Ref<MorvaEngine::Transform> parked = board->effects->at(0)->animator->get_transform();
        // The local position is checked, so the record must have left (9, 1, 1) and gone back to
        // the parent, not to the world origin.
        EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), parked->get_localPosition());
        // The free record is claimed again, first in slot order.
        Piece(0, TileBoard::kDiscards, 0)->SetValue(kWildA);
        board->MarkWildTiles();
        EXPECT_EQ(0, board->effects->at(0)->seat);
    }

    TEST_F(TileBoardEffectsTest, TheLatestDiscardGetsARestartedEffectAndReleaseFreesEveryRecord)
    {
        // 7 is not a wild code: the latest discard gets its effect whatever its value.
        Piece(1, TileBoard::kDiscards, 3)->SetValue(7);
        board->MarkDiscardTile(1, 3);
        ASSERT_EQ(1, InUse());
        EXPECT_EQ(3, board->effects->at(0)->piece);
        EXPECT_TRUE(board->effects->at(0)->animator->get_gameObject()->get_activeSelf());
        board->ReleaseEffects();
        EXPECT_EQ(0, InUse());
        // The reference is kept to compare identity afterwards. A pool that built a new record
        // would pass the check on the piece number but not this one.
        Ref<BoardEffect> free = board->effects->at(0);
        // Piece 4 is still empty, which shows that this call goes by position and does not look
        // for a tile value.
        board->MarkDiscardTile(1, 4);  // the free record moves: no new instance
        EXPECT_EQ(free.Get(), board->effects->at(0).Get());
        EXPECT_EQ(4, board->effects->at(0)->piece);
    }
}
