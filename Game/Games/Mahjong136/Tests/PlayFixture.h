/*
 * Builds a playable table out of fake engine objects, so that tests can drive the table, scene or
 * board directly and look at the result. SetUp installs the fakes, sets the shared game settings,
 * links table, scene and board to one another, and ends with FillPlayBoard, which deals the tiles
 * and gets its groups of pieces from MakePlayGroup. A test then adds dice with SetDice or GiveDice
 * if it needs them and moves time on with Frames. TearDown clears the shared state again, so that
 * one test does not affect the next.
 */
#pragma once
// A tile table with a board for the play tests: four seats of seven groups (hand 14 pieces,
// wall 34, the others 14; every piece with a renderer and a mover), a round whose seats hold
// a wall side of codes and 13 hand codes, a seat player per seat (voice number
// kVoiceNumberBase + slot, so voice lines name their slot) and a controller whose sound
// player's missing clips show as log lines. Coroutines run on the fake engine's clock.

#include <cmath>
#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Session/ResumeState.h"
#include "Game/Common/AmountFormat.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Mahjong136/Tests/LevelLogLines.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Requests/TableSettings.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Tests/GameTestSupport.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace mahjong136_test
{
    using namespace game_test;

    constexpr int32_t kPerSide = 34;
    constexpr int32_t kHandPieces = 14;
    constexpr int32_t kVoiceNumberBase = 10;

    // The name of a seat voice line at a slot of the fixture, dialect voices off.
    inline std::string SeatVoice(int32_t slot, int32_t category, const std::string& name)
    {
        // Slot 2 with category 3 and name "x" gives "table/voice/12/3_x", as 10 + 2 is the number
        // SetUp gives that seat's player.
        return "table/voice/" + std::to_string(kVoiceNumberBase + slot) + "/" + std::to_string(category) + "_" + name;
    }

    // Works outside a fixture, so it goes through FakeEngine::Get() and constructs each script
    // itself after adding the component.
    inline Ref<game::PieceGroup> MakePlayGroup(int32_t pieces, const char* name)
    {
        FakeEngine& engine = FakeEngine::Get();
        Ref<MorvaEngine::GameObject> go = engine.CreateGameObject(name);
        Ref<game::PieceGroup> group = quorax::Cast<game::PieceGroup>(engine.AddComponent(go, quorax::ClassOf<game::PieceGroup>()));
        // Has to come before the loop, which adds to the group's pieces and movers lists.
        GameTest::Construct(group);
        for (int32_t i = 0; i < pieces; ++i)
        {
            Ref<MorvaEngine::GameObject> tile = engine.CreateGameObject("Tile", go);
            Ref<game::PieceView> piece = quorax::Cast<game::PieceView>(engine.AddComponent(tile, quorax::ClassOf<game::PieceView>()));
            GameTest::Construct(piece);
            piece->value = -1;
            piece->renderers = Array<Ref<MorvaEngine::Renderer>>::New(1);
            piece->renderers->at(0) = quorax::Cast<MorvaEngine::Renderer>(engine.AddComponent(tile, quorax::ClassOf<MorvaEngine::Renderer>()));
            group->pieces->Add(piece);
            Ref<game::PieceMover> mover = quorax::Cast<game::PieceMover>(engine.AddComponent(tile, quorax::ClassOf<game::PieceMover>()));
            GameTest::Construct(mover);
            // Each pass adds one piece and one mover from the same tile, so equal indexes in the
            // two lists mean the same object.
            group->movers->Add(mover);
        }
        return group;
    }

    // A board whose seats hold a wall side of codes and 13 hand codes in seven groups of
    // pieces, with the centre clock, pointer, break marker and direction lights its displays use.
    inline void FillPlayBoard(Ref<game::TileBoard> board)
    {
        // One record per seat. They are collected here and handed to the round only after all four
        // have been filled.
        Ref<Array<Ref<game::SeatTiles>>> records = Array<Ref<game::SeatTiles>>::New(4);
        for (int32_t seat = 0; seat < 4; ++seat)
        {
            Ref<game::SeatTiles> tiles = New<game::SeatTiles>();
            tiles->wallSegment = Array<int8_t>::New(kPerSide);
            // The codes run from 11 to 19 and start again: p = 8 gives 19, p = 9 gives 11, and the
            // last, p = 33, gives 11 + 6 = 17.
            for (int32_t p = 0; p < kPerSide; ++p)
                tiles->wallSegment->at(p) = (int8_t)(11 + p % 9);
            tiles->hand = New<System::Collections::Generic::List<int8_t>>();
            // Each seat has its own tens digit, so a code tells whose hand it came from. Seat 0
            // holds 11 to 19 and then 11 to 14; seat 3 holds 41 to 49 and then 41 to 44.
            for (int32_t k = 0; k < 13; ++k)
                tiles->hand->Add((int8_t)(seat * 10 + 11 + k % 9));
            tiles->tableTiles = New<System::Collections::Generic::List<uint8_t>>();
            tiles->drawnTile = 255;
            records->at(seat) = tiles;
            // Replaces all seven groups of the seat, so the board's seats and their group arrays
            // must already exist. A seat gets 34 + 6 * 14 = 118 pieces, the whole board 472.
            for (int32_t slot = 0; slot < 7; ++slot)
                board->get_Seats()->at(seat)->groups->at(slot) =
                    MakePlayGroup(slot == game::TileBoard::kWall ? kPerSide : kHandPieces, slot == game::TileBoard::kWall ? "Wall" : "Group");
        }
        board->round->set_SeatTiles(records);
        // The centre clock, as its displays need it.
        Ref<game::DigitSet> digits = New<game::DigitSet>();
        digits->digits = Array<Ref<MorvaEngine::Texture>>::New(10);
        // The texture for a digit sits at the index of that digit, so tests can tell by identity
        // which digit is showing.
        for (int32_t d = 0; d < 10; ++d)
            digits->digits->at(d) = New<MorvaEngine::Texture2D>(1, 1);
        board->clockDigits = digits;
        board->clockMaterials = Array<Ref<MorvaEngine::Material>>::New(2);
        // The materials get a null shader. Two separate ones are made so that each can hold its
        // own texture.
        for (int32_t i = 0; i < 2; ++i)
            board->clockMaterials->at(i) = New<MorvaEngine::Material>(Ref<MorvaEngine::Shader>());
        board->clockObject = FakeEngine::Get().CreateGameObject("Clock");
        // Empty instead of null, so a loop over the clock's renderers simply does nothing.
        board->clockRenderers = Array<Ref<MorvaEngine::Renderer>>::New(0);
        board->pointer = FakeEngine::Get().CreateGameObject("Pointer")->get_transform();
        Ref<MorvaEngine::GameObject> marker = FakeEngine::Get().CreateGameObject("Marker");
        board->breakMarker = quorax::Cast<game::PieceView>(FakeEngine::Get().AddComponent(marker, quorax::ClassOf<game::PieceView>()));
        GameTest::Construct(board->breakMarker);
        board->breakMarker->get_transform()->SetParent(FakeEngine::Get().CreateGameObject("MarkerParent")->get_transform());
        // Called after the marker has its parent, so that the pose is saved in the place where the
        // marker will be used.
        board->SaveBreakMarkerPose();
        board->directionLights = Array<Ref<MorvaEngine::Renderer>>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            board->directionLights->at(i) =
                quorax::Cast<MorvaEngine::Renderer>(FakeEngine::Get().AddComponent(FakeEngine::Get().CreateGameObject("Light"), quorax::ClassOf<MorvaEngine::Renderer>()));
        board->round->set_Codes(Array<int32_t>::New(20));
    }

    // Table is the game's own table class. It has to offer the view, config, settings, seatPanels
    // and scene members that SetUp fills in.
    template<class Table>
    class PlayFixture : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The script runner and spatial fakes are installed before any script is added, and
            // the log is started before the table exists, so lines written during set-up are
            // caught as well.
            fake_engine::ScriptRunner::Install();
            fake_engine::SpatialFakes::Get().Install();
            log.Start();
            // 136 tiles agree with the board built below: four sides of kPerSide, 4 * 34. Change
            // one and the other has to follow.
            game::SeatUtil::set_wallTileCount(136);
            game::SeatUtil::set_playerCount(4);
            game::ResumeState::get_Instance()->isPlayback = false;
            game::SessionController::Instance = New<game::SessionController>();
            // A fixed seed makes random choices come out the same in each run, so tests can expect
            // exact results.
            game::BaseFun::SeedRandom(7);
            table = AddScript<Table>("Table");
            table->view = AddScript<game::TableController>("Controller");
            table->config = game::GameUtil::BytesToStruct<game::MahjongTable::TableConfig>(Array<uint8_t>::New(244));
            table->settings = New<game::TableSettings>();
            table->seatPanels = New<game::TileSeatBoard>();
            table->seatPanels->seats = Array<Ref<game::SeatPlayer>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
            {
                table->seatPanels->seats->at(i) = New<game::SeatPlayer>();
                // The voice number is different for each seat and is never equal to its slot: 10
                // to 13 for slots 0 to 3. A mix-up of the two shows in the voice line.
                table->seatPanels->seats->at(i)->playerState = kVoiceNumberBase + i;
            }
            // The sound player is reached through the controller and needs its own link to the
            // table. The cast is there because view is declared with a more general type.
            quorax::Cast<game::TableController>(table->view)->sound->table = table;
            scene = AddScript<game::TableScene>("Scene");
            board = AddScript<game::TileBoard>("Board");
            // The links go both ways, table with scene and scene with board, so code can start
            // from any of the three and find the others.
            scene->table = table;
            table->scene = scene;
            scene->board = board;
            board->scene = scene;
            FillPlayBoard(board);
        }
        void TearDown() override
        {
            log.Stop();
            // The session and the busy flag are static, so without these two lines they would
            // carry over into the next test.
            game::SessionController::Instance = nullptr;
            game::AmountFormat::Busy = false;
            fake_engine::SpatialFakes::Get().Reset();
            // The fixture lets go of its objects before the base class tears down.
            table = nullptr;
            board = nullptr;
            scene = nullptr;
            GameTest::TearDown();
        }
        // Dice values whose pairs are (5, 3), (6, 3) and a third throw of 7; dealer seat 0.
        void SetDice()
        {
            // Fills in only the round's data. The dice objects that Shows() looks at come from
            // GiveDice().
            Ref<Array<int16_t>> dice = Array<int16_t>::New(3);
            dice->at(0) = 3;
            dice->at(1) = 4;
            dice->at(2) = 5;
            Round()->set_DiceValues(dice);
            Round()->set_ThirdDiceTotal(7);
            Round()->set_DealerSeat(0);
        }
        // Two dice and the rotations that show faces 1 to 6.
        void GiveDice()
        {
            board->dice = Array<Ref<MorvaEngine::GameObject>>::New(2);
            for (int32_t i = 0; i < 2; ++i)
                board->dice->at(i) = Engine().CreateGameObject("Die");
            board->dieFaceEuler = Array<MorvaEngine::Vector3>::New(6);
            // Index v holds the rotation for face v + 1, which is why Shows() subtracts one from
            // the value.
            const MorvaEngine::Vector3 faces[6] = { { 180, 0, 0 }, { 270, 0, 0 }, { 0, 0, 270 }, { 0, 0, 90 }, { 90, 0, 0 }, { 0, 0, 0 } };
            for (int32_t v = 0; v < 6; ++v)
                board->dieFaceEuler->at(v) = faces[v];
        }
        bool Shows(int32_t value, int32_t die)
        {
            // value must be from 1 to 6, and GiveDice() must have run, since both the rotations
            // and the dice come from there.
            const MorvaEngine::Quaternion face = MorvaEngine::Quaternion::Euler(board->dieFaceEuler->at(value - 1));
            // A quaternion and its negative are the same rotation, so the sign of the dot product
            // is dropped. The dot is the cosine of half the angle between the two, so 0.9999 lets
            // through about 1.6 degrees, while faces a quarter turn apart give only 0.707.
            return std::fabs(MorvaEngine::Quaternion::Dot(face, board->dice->at(die)->get_transform()->get_rotation())) > 0.9999f;
        }
        Ref<game::PieceView> Piece(int32_t seat, int32_t group, int32_t k) { return board->GetGroupPiece(seat, group, k); }
        Ref<game::MahjongRoundState> Round() { return board->round; }
        // Frames of `step` for that long, and a last short one so that waits of exactly
        // that length are over despite the clock's rounding.
        static void Frames(float seconds, float step = 0.01f)
        {
            // Adding 0.5 rounds to the nearest count; without it a quotient such as 29.99999 would
            // be cut to 29. A length that is no multiple of the step can run short: 0.024 at 0.01
            // gives 2 frames, 0.021 seconds with the last short one.
            const int32_t n = (int32_t)(seconds / step + 0.5f);
            for (int32_t i = 0; i < n; ++i)
                fake_engine::ScriptRunner::Frame(step);
            fake_engine::ScriptRunner::Frame(0.001f);
        }
        // Lets a test check that a sequence has ended, or is still going, after some Frames.
        static int32_t Running() { return fake_engine::ScriptRunner::RunningCoroutines(); }

        LevelLogLines log;
        Ref<Table> table;
        Ref<game::TableScene> scene;
        Ref<game::TileBoard> board;
    };
}
