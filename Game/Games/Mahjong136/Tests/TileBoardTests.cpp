// The tile board: seats made on first use, binding and refreshing by seat, the wall indexing,
// the layout switch, laying hands down, the hand shift; and the group build from slot prefabs
// (served by name through the bundle manager's resource loader, cloned afresh per call),
// with its preload, rebuild, failures and marker clones.
#include "Game/Tests/GameTestSupport.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Game/Common/GameRoot.h"
#include "Game/Common/MeldGroup.h"
#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/baseFun/DataTableFormat.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/BoardTexts.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Common/DataTables.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Tools/DataTableBuilder/DataTableBuilder.h"

namespace tile_board_tests
{

using namespace game_test;
using fake_engine::Recorder;
using game::PieceGroup;
using game::PieceView;
using game::TileBoard;
using MorvaEngine::Vector3;

namespace
{
    // These strings are the full internal-call signatures. The recorder counts and answers calls
    // by them and the clone hook is installed under one, so they must match character for
    // character.
    constexpr const char* kCloneSingle = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
    constexpr const char* kCloneAt = "MorvaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(MorvaEngine.Object,MorvaEngine.Vector3&,MorvaEngine.Quaternion&)";
    constexpr const char* kRotateAround = "MorvaEngine.Transform::INTERNAL_CALL_RotateAroundInternal(MorvaEngine.Transform,MorvaEngine.Vector3&,System.Single)";
    constexpr const char* kDestroy = "MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)";
    // One side of the 136-tile wall: 136 / 4 seats = 34.
    constexpr int32_t kPerSide = 34;

    // A group of that many pieces (each with one renderer and a mover) on a new object.
    Ref<PieceGroup> MakeGroup(const QuoraxClass* klass, int32_t pieces, const char* name = "Group")
    {
        // The group is constructed before the loop because its pieces and movers lists are added
        // to straight away. With pieces = 0 it returns a group with empty lists, which is enough
        // for the noting groups.
        FakeEngine& engine = FakeEngine::Get();
        Ref<MorvaEngine::GameObject> go = engine.CreateGameObject(name);
        Ref<PieceGroup> group = Cast<PieceGroup>(engine.AddComponent(go, klass));
        GameTest::Construct(group);
        for (int32_t i = 0; i < pieces; ++i)
        {
            // Each tile is a child of the group's object, so walks down the transform tree, such
            // as SetLayerDeep, reach it.
            Ref<MorvaEngine::GameObject> tile = engine.CreateGameObject("Tile", go);
            Ref<PieceView> piece = Cast<PieceView>(engine.AddComponent(tile, ClassOf<PieceView>()));
            GameTest::Construct(piece);
            // -1 is the blank value. The clearing tests expect it back, and the marker test relies
            // on untouched tiles being below zero.
            piece->value = -1;
            piece->renderers = Array<Ref<MorvaEngine::Renderer>>::New(1);
            piece->renderers->at(0) = Cast<MorvaEngine::Renderer>(engine.AddComponent(tile, ClassOf<MorvaEngine::Renderer>()));
            group->pieces->Add(piece);
            Ref<game::PieceMover> mover = Cast<game::PieceMover>(engine.AddComponent(tile, ClassOf<game::PieceMover>()));
            GameTest::Construct(mover);
            group->movers->Add(mover);
        }
        return group;
    }

    // Just the wall has its own length. The other six slots get 14 pieces each, which is where
    // counts such as 28 turned tiles (two slots of 14) come from.
    int32_t PiecesOf(int32_t slot) { return slot == TileBoard::kWall ? kPerSide : 14; }
    // The meld slot needs the derived class because the binding tests cast that group to MeldGroup
    // and read its meld list.
    const QuoraxClass* ClassOfSlot(int32_t slot) { return slot == TileBoard::kMelds ? ClassOf<game::MeldGroup>() : ClassOf<PieceGroup>(); }

    // A group that notes the refresh arguments it receives.
    class NotingGroup final : public PieceGroup
    {
        QUORAX_CLASS(NotingGroup, "", "TileBoardTestNotingGroup", PieceGroup)

    public:
        NotingGroup() {}
        void SetPieces(Ref<System::Object> record) override
        {
            // The base still runs, so binding behaves as for a plain group. The record is then
            // kept so a test can compare it by identity.
            PieceGroup::SetPieces(record);
            bound = record;
        }
        void Refresh(Ref<System::Object> record, int32_t argument) override
        {
            // The base Refresh is not called here, so a refresh of this group leaves no effect but
            // the two noted values.
            refreshed = record;
            lastArgument = argument;
        }
        Ref<System::Object> bound;
        Ref<System::Object> refreshed;
        int32_t lastArgument;
    };

    // Fixture with a bare board, four seat records and a captured log. It places no groups itself:
    // a test calls PlaceGroups or runs the build flow, so the first-access behaviour can still be
    // observed.
    class TileBoardTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The tile and player counts are shared settings, so they are set again for each test.
            // One test switches to 108 tiles, and the ones after it must start from 136 again.
            game::SeatUtil::set_wallTileCount(136);
            game::SeatUtil::set_playerCount(4);
            // The resume state is a shared instance. Left on, it would make a repeated laying down
            // turn the tiles again and upset the rotation counts.
            game::ResumeState::get_Instance()->isPlayback = false;
            board = AddScript<TileBoard>("Board");
            GiveDisplays();
            Ref<Array<Ref<game::SeatTiles>>> records = Array<Ref<game::SeatTiles>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
            {
                // Each seat gets its own record and wall segment. The wall is filled with i * 40 +
                // p, so no two tiles share a code: seat 2, position 2 holds 82. Seat 3 passes 127
                // and is stored as a negative signed byte, but no tile gets -1, the stored form of
                // code 255.
                records->at(i) = New<game::SeatTiles>();
                records->at(i)->wallSegment = Array<int8_t>::New(kPerSide);
                for (int32_t p = 0; p < kPerSide; ++p)
                    records->at(i)->wallSegment->at(p) = static_cast<int8_t>(i * 40 + p);
            }
            board->round->set_SeatTiles(records);
            // A log line is kept as the level, a space and the text, for example "2 ...". The
            // callback holds this fixture's pointer, so TearDown has to remove it before the
            // fixture goes away.
            game::LevelLog::sink = game::LevelLogSink::Create([this](int32_t level, Ref<System::String> text) {
                logLines.push_back(std::to_string(level) + " " + Utf8(text));
            });
        }
        void TearDown() override
        {
            // The sink is static and points into this fixture, so it is dropped before the base
            // tears the rest down.
            game::LevelLog::sink = nullptr;
            GameTest::TearDown();
        }
        // Every seat's seven groups in place, as a build leaves them.
        void PlaceGroups()
        {
            // The groups are put straight into the seat arrays without loading or cloning, so
            // tests that use this need no prefabs. The first get_Seats call also makes the seats.
            for (int32_t seat = 0; seat < 4; ++seat)
                for (int32_t slot = 0; slot < 7; ++slot)
                    board->get_Seats()->at(seat)->groups->at(slot) = MakeGroup(ClassOfSlot(slot), PiecesOf(slot));
        }
        // Looks the group up afresh on each call, so it sees a group that a test or a build has
        // just replaced. It gives null for an empty slot.
        Ref<PieceGroup> Group(int32_t seat, int32_t slot) { return board->get_Seats()->at(seat)->groups->at(slot); }
        // The wall piece's (seat, position).
        std::pair<int32_t, int32_t> Where(const Ref<PieceView>& piece)
        {
            // Searches the four wall groups by object identity and gives (-1, -1) when the piece
            // is in none of them, so a wrong lookup shows up as a failed comparison and not as a
            // crash.
            for (int32_t seat = 0; seat < 4; ++seat)
            {
                const int32_t p = Group(seat, TileBoard::kWall)->pieces->IndexOf(piece);
                if (p >= 0)
                    return { seat, p };
            }
            return { -1, -1 };
        }

        // The centre displays that Start and the build flow reset.
        void GiveDisplays()
        {
            FakeEngine& engine = FakeEngine::Get();
            // There are four lights, each with its own renderer. The material count in the
            // first-build test includes one reset for each of them.
            board->directionLights = Array<Ref<MorvaEngine::Renderer>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                board->directionLights->at(i) = Cast<MorvaEngine::Renderer>(engine.AddComponent(engine.CreateGameObject("Light"), ClassOf<MorvaEngine::Renderer>()));
            board->clockDigits = New<game::DigitSet>();
            board->clockDigits->digits = Array<Ref<MorvaEngine::Texture>>::New(10);
            board->clockMaterials = Array<Ref<MorvaEngine::Material>>::New(2);
            for (int32_t i = 0; i < 2; ++i)
                board->clockMaterials->at(i) = New<MorvaEngine::Material>(Ref<MorvaEngine::Shader>());
            board->breakMarker = AddScript<PieceView>("BreakMarker");
        }

        Ref<TileBoard> board;
        std::vector<std::string> logLines;
    };

    // [SECTION] Seats, binding and refreshing

    TEST_F(TileBoardTest, AFreshBoardHasNoSeatsUntilTheFirstAccessWhichMakesFourOfSevenGroups)
    {
        // The field is read directly, because going through get_Seats would create the very array
        // whose absence is being checked.
        EXPECT_EQ(board->seatSets.Get(), nullptr);
        Ref<Array<Ref<game::PieceGroupSet>>> seats = board->get_Seats();
        ASSERT_EQ(seats->get_Length(), 4);
        for (int32_t i = 0; i < 4; ++i)
        {
            ASSERT_NE(seats->at(i).Get(), nullptr);
            EXPECT_EQ(seats->at(i)->groups->get_Length(), 7);
        }
        EXPECT_EQ(board->get_Seats().Get(), seats.Get());  // made once
    }

    // Pins the values a board has right after construction, before Start or a build. Code that
    // indexes the per-seat (4), per-slot (7) and effect (8) arrays depends on these lengths.
    TEST_F(TileBoardTest, TheDefaultsAreTheBoardsOwn)
    {
        EXPECT_EQ(board->actorSeat, -1);
        EXPECT_EQ(board->highlightCode, 255);
        EXPECT_TRUE(board->clockVisible);
        EXPECT_TRUE(board->clockWarnArmed);
        EXPECT_NE(board->round.Get(), nullptr);
        // The list exists and is empty from the start, so markers can be added or cleared before
        // any build has run.
        EXPECT_EQ(board->spawned->get_Count(), 0);
        EXPECT_EQ(board->meldPositions->get_Length(), 4);
        EXPECT_EQ(board->slotPrefabs->get_Length(), 7);
        EXPECT_EQ(board->effects->get_Length(), 8);
        EXPECT_EQ(Utf8(board->slotKinds->at(4)), game::board_texts::kSlotKinds[4]);
        EXPECT_EQ(board->dieFaceEuler->at(0).x, 180.0f);
        EXPECT_EQ(board->dieFaceEuler->at(3).z, 90.0f);
    }

    TEST_F(TileBoardTest, TheActorSeatKeepsWhatItIsGiven)
    {
        board->set_ActorSeat(2);
        EXPECT_EQ(board->get_ActorSeat(), 2);
        // Setting the same seat a second time has to leave the value alone as well.
        board->set_ActorSeat(2);
        EXPECT_EQ(board->get_ActorSeat(), 2);
    }

    TEST_F(TileBoardTest, BindingHandsEachSeatItsRecordAndTheMeldGroupsTheirMeldLists)
    {
        PlaceGroups();
        Ref<NotingGroup> noting[4];
        // The row groups are swapped for noting ones with no pieces. This slot is enough to see
        // which record each seat was handed.
        for (int32_t seat = 0; seat < 4; ++seat)
            board->get_Seats()->at(seat)->groups->at(TileBoard::kRow) = noting[seat] = Cast<NotingGroup>(MakeGroup(ClassOf<NotingGroup>(), 0));
        Ref<game::MahjongTable> table = AddScript<game::MahjongTable>("Table");
        board->scene = AddScript<game::TableScene>("Scene");
        board->scene->table = table;
        board->BindSeats();
        Ref<Array<Ref<game::SeatTiles>>> records = board->round->get_SeatTiles();
        for (int32_t seat = 0; seat < 4; ++seat)
        {
            EXPECT_EQ(noting[seat]->bound.Get(), records->at(seat).Get());
            // The pointers are compared, so the meld group must share the record's own list. A
            // copy would miss melds added to the record later.
            EXPECT_EQ(Cast<game::MeldGroup>(Group(seat, TileBoard::kMelds))->melds.Get(), records->at(seat)->melds.Get());
        }
        // One seat's melds only.
        Cast<game::MeldGroup>(Group(1, TileBoard::kMelds))->melds = nullptr;
        // Both lists are emptied first, so seat 2 can be filled just by the call below, and seat 1
        // staying null shows that the call keeps to its seat.
        Cast<game::MeldGroup>(Group(2, TileBoard::kMelds))->melds = nullptr;
        board->BindMeldGroups(2);
        EXPECT_EQ(Cast<game::MeldGroup>(Group(1, TileBoard::kMelds))->melds.Get(), nullptr);
        EXPECT_EQ(Cast<game::MeldGroup>(Group(2, TileBoard::kMelds))->melds.Get(), records->at(2)->melds.Get());
        // Fewer records than seats: only those bound.
        noting[3]->bound = nullptr;
        // Seat 3's noted record was cleared above, so it can be non-null afterwards only if the
        // binding ran past the three records given here.
        Ref<Array<Ref<game::SeatTiles>>> three = Array<Ref<game::SeatTiles>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            three->at(i) = records->at(i);
        board->round->set_SeatTiles(three);
        board->BindSeatRecords();
        EXPECT_EQ(noting[3]->bound.Get(), nullptr);
    }

    TEST_F(TileBoardTest, RefreshAllHandsItsArgumentToEveryGroupsRefresh)
    {
        PlaceGroups();
        Ref<NotingGroup> noting[4];
        for (int32_t seat = 0; seat < 4; ++seat)
            board->get_Seats()->at(seat)->groups->at(TileBoard::kDiscards) = noting[seat] = Cast<NotingGroup>(MakeGroup(ClassOf<NotingGroup>(), 0));
        // The argument goes through unchanged as 6, together with the seat's own record.
        board->RefreshAll(TileBoard::kRefreshDrawn);
        for (int32_t seat = 0; seat < 4; ++seat)
        {
            EXPECT_EQ(noting[seat]->lastArgument, 6);
            EXPECT_EQ(noting[seat]->refreshed.Get(), board->round->get_SeatTiles()->at(seat).Get());
        }
        // The argument comes first and the seat second. Seat 2 now holds 1 while seat 1 keeps the
        // 6 from the refresh of all seats, so swapped parameters would be caught.
        board->RefreshSeat(TileBoard::kRefreshWall, 2);
        EXPECT_EQ(noting[2]->lastArgument, 1);
        EXPECT_EQ(noting[1]->lastArgument, 6);
    }

    TEST_F(TileBoardTest, ClearingValuesSkipsMissingGroupsAndClearHandsTouchesOnlyTheHands)
    {
        PlaceGroups();
        board->get_Seats()->at(1)->groups->at(TileBoard::kRow) = nullptr;  // never built
        // One hand tile and one discard per seat get a visible value, so the two clearing calls
        // below can be told apart: the first may reset the hand alone, the second must reset both.
        for (int32_t seat = 0; seat < 4; ++seat)
            for (int32_t slot : { TileBoard::kHand, TileBoard::kDiscards })
                Group(seat, slot)->pieces->get_Item(0)->SetValue(12);
        board->ClearHands();
        EXPECT_EQ(Group(3, TileBoard::kHand)->pieces->get_Item(0)->GetValue(), -1);
        EXPECT_EQ(Group(3, TileBoard::kDiscards)->pieces->get_Item(0)->GetValue(), 12);
        // This walk passes seat 1's empty row slot, so it has to skip null groups and still reach
        // seat 3 behind it.
        board->ClearAllValues();
        EXPECT_EQ(Group(3, TileBoard::kDiscards)->pieces->get_Item(0)->GetValue(), -1);
        board->DestroyAllGroups();
        EXPECT_EQ(Recorder().Count(kDestroy), 27u);  // 28 groups, one missing
    }

    TEST_F(TileBoardTest, RestoringPutsPiecesBackAtTheirSavedPositions)
    {
        PlaceGroups();
        Ref<PieceView> piece = Group(2, TileBoard::kDiscards)->pieces->get_Item(3);
        // The saved position and the current one differ on each axis, so a restore shows up
        // whichever axis is checked.
        piece->restPosition = Vector3(1.0f, 2.0f, 3.0f);
        piece->get_transform()->set_localPosition(Vector3(9.0f, 9.0f, 9.0f));
        // The slot comes first, then the seat. Restoring seat 1 must leave the piece of seat 2 at
        // 9.
        board->RestoreGroup(TileBoard::kDiscards, 1);  // another seat
        EXPECT_EQ(piece->get_transform()->get_localPosition().x, 9.0f);
        board->RestoreGroupAllSeats(TileBoard::kDiscards);
        EXPECT_EQ(piece->get_transform()->get_localPosition().x, 1.0f);
        // The piece is moved away again, otherwise the restore of all groups would pass without
        // doing anything.
        piece->get_transform()->set_localPosition(Vector3(9.0f, 9.0f, 9.0f));
        board->RestoreAllGroups();
        EXPECT_EQ(piece->get_transform()->get_localPosition().y, 2.0f);
        // Both lookups must give the same piece for the same seat, slot and index.
        EXPECT_EQ(board->GetGroupPiece(2, TileBoard::kDiscards, 3).Get(), piece.Get());
        EXPECT_EQ(board->GetGroupPieceAlt(2, TileBoard::kDiscards, 3).Get(), piece.Get());
    }

    // [SECTION] The wall

    TEST_F(TileBoardTest, WallIndexesWrapIntoTheRingOfSides)
    {
        PlaceGroups();
        const struct
        {
            // An index is first brought into 0..135, then split into seat = w / 34 and position =
            // w % 34. So 70 gives seat 2, position 2, while -1 wraps to 135, which is seat 3,
            // position 33. A full turn either way (136 or -136) lands on 0.
            int32_t w, seat, position;
        } cases[] = { { -1, 3, 33 }, { 136, 0, 0 }, { 0, 0, 0 }, { 33, 0, 33 }, { 34, 1, 0 }, { 135, 3, 33 }, { 70, 2, 2 }, { -136, 0, 0 } };
        // The failing index is printed, since the loop shares one expectation.
        for (const auto& c : cases)
            EXPECT_EQ(Where(board->GetWallPiece(c.w)), std::make_pair(c.seat, c.position)) << c.w;
        // Codes: the seat's wall segment at the position; 255 stands for a taken tile.
        EXPECT_EQ(board->GetWallCode(70), 82);
        // The segment holds signed bytes, so 255 is stored as -1 and must be widened back as an
        // unsigned byte on reading. Without that the getter would return -1.
        board->SetWallCode(70, 255);
        EXPECT_EQ(board->GetWallCode(70), 255);
        EXPECT_EQ(board->round->get_SeatTiles()->at(2)->wallSegment->at(2), -1);
    }

    TEST_F(TileBoardTest, OnAHundredAndEightTilesASideIsTwentySevenLong)
    {
        // Set before any lookup, because the side length follows from it: 108 / 4 = 27. The wall
        // groups are made 27 long to match.
        game::SeatUtil::set_wallTileCount(108);
        for (int32_t seat = 0; seat < 4; ++seat)
            board->get_Seats()->at(seat)->groups->at(TileBoard::kWall) = MakeGroup(ClassOf<PieceGroup>(), 27);
        const struct
        {
            // The same split with the shorter side: 80 = 2 * 27 + 26 gives seat 2, position 26,
            // and 81 starts seat 3. Index -1 wraps to 107, the last tile of seat 3.
            int32_t w, seat, position;
        } cases[] = { { 26, 0, 26 }, { 27, 1, 0 }, { 80, 2, 26 }, { 81, 3, 0 }, { -1, 3, 26 }, { 108, 0, 0 } };
        for (const auto& c : cases)
        {
            Ref<PieceView> piece = board->GetWallPiece(c.w);
            // The piece is looked for in the expected seat's wall only, so one from another seat
            // gives -1 and fails.
            EXPECT_EQ(Group(c.seat, TileBoard::kWall)->pieces->IndexOf(piece), c.position) << c.w;
        }
    }

    // [SECTION] Layout and laying down

    TEST_F(TileBoardTest, TheAlternativeLayoutHidesTheWallsAndMovesTheMeldsAndOnlyTheNormalOneStretchesSeatTwo)
    {
        PlaceGroups();
        board->meldPositionsAlt = Array<Vector3>::New(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            // The normal places differ along x and the alternative ones along z, so the checks can
            // tell which of the two sets was applied to a seat.
            board->meldPositions->at(i) = Vector3((float)i, 0.0f, 0.0f);
            board->meldPositionsAlt->at(i) = Vector3(0.0f, 0.0f, (float)(10 + i));
        }
        board->ApplyLayout(true);
        for (int32_t i = 0; i < 4; ++i)
        {
            EXPECT_FALSE(Group(i, TileBoard::kWall)->get_gameObject()->get_activeSelf());
            EXPECT_EQ(Group(i, TileBoard::kMelds)->get_transform()->get_localPosition().z, 10.0f + i);
        }
        // Seat 2 must be unstretched in the alternative layout. The normal one below scales it to
        // 1.2 along z, while seat 1 stays at 1.
        EXPECT_EQ(Group(2, TileBoard::kMelds)->get_transform()->get_localScale().z, 1.0f);
        board->ApplyLayout(false);
        for (int32_t i = 0; i < 4; ++i)
        {
            EXPECT_TRUE(Group(i, TileBoard::kWall)->get_gameObject()->get_activeSelf());
            EXPECT_EQ(Group(i, TileBoard::kMelds)->get_transform()->get_localPosition().x, (float)i);
        }
        EXPECT_FLOAT_EQ(Group(2, TileBoard::kMelds)->get_transform()->get_localScale().z, 1.2f);
        EXPECT_EQ(Group(1, TileBoard::kMelds)->get_transform()->get_localScale().z, 1.0f);
        // A scene that gives no meld places (an empty list, none for the other style): the
        // melds stay where they are.
        board->meldPositions = Array<Vector3>::New(0);
        // One list is empty and the other null, and both layouts are applied, so each case is met.
        // Seat 1 must still be at x = 1 from the last layout that had places.
        board->meldPositionsAlt = nullptr;
        board->ApplyLayout(false);
        board->ApplyLayout(true);
        EXPECT_EQ(Group(1, TileBoard::kMelds)->get_transform()->get_localPosition().x, 1.0f);
        // Missing groups are skipped.
        board->get_Seats()->at(2)->groups->at(TileBoard::kMelds) = nullptr;
        // The assertions are over by now. This last call only has to get past a seat without melds
        // and one without a wall.
        board->get_Seats()->at(3)->groups->at(TileBoard::kWall) = nullptr;
        board->ApplyLayout(true);
    }

    // The seat's tilted flag guards the turn: a request that matches the flag does nothing, unless
    // a resume is playing back. Turning is relative, so without the guard a repeated call would
    // rotate the tiles further.
    TEST_F(TileBoardTest, LayingASeatDownTwiceTurnsItsTilesOnceButAgainDuringAResume)
    {
        PlaceGroups();
        const size_t perTurn = 28;  // hand and drawn tiles, 14 each
        board->SetSeatLaidDown(1, true);
        EXPECT_EQ(Recorder().Count(kRotateAround), perTurn);
        EXPECT_TRUE(board->get_Seats()->at(1)->tilted);
        board->SetSeatLaidDown(1, true);
        EXPECT_EQ(Recorder().Count(kRotateAround), perTurn);
        game::ResumeState::get_Instance()->isPlayback = true;
        // The seat is already tilted, yet the tiles turn again during playback, which brings the
        // count to 56.
        board->SetSeatLaidDown(1, true);
        EXPECT_EQ(Recorder().Count(kRotateAround), 2 * perTurn);
        // Playback is switched off first, so the third turn can come only from the change of the
        // flag and not from the resume exception.
        game::ResumeState::get_Instance()->isPlayback = false;
        board->SetSeatLaidDown(1, false);
        EXPECT_EQ(Recorder().Count(kRotateAround), 3 * perTurn);
        EXPECT_FALSE(board->get_Seats()->at(1)->tilted);
        // The angle is the last recorded argument. The text after the final comma and space is
        // taken and its first character checked, so only the sign matters here and not the size of
        // the angle.
        const std::string last = Recorder().Last(kRotateAround)->args;
        EXPECT_EQ(last.substr(last.rfind(", ") + 2).front(), '-');  // standing up turns back
    }

    TEST_F(TileBoardTest, TheHandShiftsOnceUntilTheNextBuild)
    {
        PlaceGroups();
        // The first shift launches two tweens and sets handShifted. While that flag is set a
        // second call launches nothing. The build flow clears it, as the rebuild test checks.
        board->ShiftHand();
        ASSERT_EQ(LaunchedTweens(), 2);
        board->ShiftHand();
        EXPECT_EQ(LaunchedTweens(), 2);
        EXPECT_TRUE(board->handShifted);
    }

    TEST_F(TileBoardTest, StartStartsTheEffectPreload)
    {
        board->Start();
        std::optional<fake_engine::RecordedCall> started =
            Recorder().Last("MorvaEngine.ManagedBehaviour::StartCoroutine_Auto_Internal(System.Collections.IEnumerator)");
        ASSERT_TRUE(started.has_value());
        // Searching from position 0 makes this a prefix test: the routine must be started on the
        // board itself, whatever the enumerator prints as.
        EXPECT_EQ(started->args.rfind("<TileBoard>, ", 0), 0u);
    }

    // [SECTION] The group build

    // The slot prefabs by name as the bundle manager's resource loader answers them, and
    // clones made afresh: a clone of a prefab is a new group of its class and piece count.
    class BuildRig
    {
    public:
        // Takes over two shared hooks, the resource loader and the engine's clone call, and
        // remembers the loader switches. The destructor undoes all of it, so the rig must live as
        // long as anything that loads or clones.
        BuildRig()
        {
            keptLoadMode = game::BundleManager::loadMode;
            keptUseLoader = game::BundleManager::useResourceLoader;
            game::BundleManager::loadMode = 0;
            game::BundleManager::useResourceLoader = true;
            game::BundleManager::resourceLoader = game::ResourceLoader::Create(
                [](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) -> Ref<MorvaEngine::Object> {
                    // The name is noted before the lookup, so failed loads are counted too. Tests
                    // use this to see which names were asked for, and in what order.
                    Loads().push_back(Utf8(name));
                    auto found = Served().find(Utf8(name));
                    return found != Served().end() ? Ref<MorvaEngine::Object>::FromObject(QuoraxGCHandleGetTarget(found->second)) : nullptr;
                });
            // From here on, plain cloning goes to Clone below. Cloning at a given pose uses
            // another internal call and is answered by the recorder's queue instead.
            QuoraxAddInternalCall(kCloneSingle, reinterpret_cast<const void*>(&Clone));
        }
        ~BuildRig()
        {
            // The handles are freed before the map that holds them is cleared. All three
            // containers are static and outlive the rig, so leftovers would reach the next test.
            // The clone count is not reset here but through ResetClones.
            for (auto& s : Served())
                QuoraxGCHandleFree(s.second);
            Served().clear();
            Loads().clear();
            Kinds().clear();
            game::BundleManager::resourceLoader = nullptr;
            // The loader switches go back as they were, so later suites load as before.
            game::BundleManager::loadMode = keptLoadMode;
            game::BundleManager::useResourceLoader = keptUseLoader;
            // Puts the fake engine's own clone call back in place of the rig's.
            FakeEngine::Get().Reinstall(kCloneSingle);
        }
        // The prefab of a slot in a style ("hand"/"wall"... and the style's name).
        static Ref<MorvaEngine::GameObject> Serve(int32_t slot, const std::string& styleName)
        {
            Ref<PieceGroup> prefab = MakeGroup(ClassOfSlot(slot), PiecesOf(slot), "Prefab");
            // Prefabs start on layer 0, so a clone found on the own-tile layer must have got it
            // from its anchor.
            prefab->get_gameObject()->set_layer(0);
            // The native map keeps a collector handle and not a bare reference, so the prefab
            // stays alive while tests hold no other reference to it. The raw pointer used as a key
            // below relies on that too.
            Served()[Name(slot, styleName)] = QuoraxGCHandleNew(prefab->get_gameObject().GetObject(), false);
            // Remembers the slot for each prefab object, which is how Clone later knows the class
            // and the piece count to make.
            Kinds()[prefab->get_gameObject().GetObject()] = slot;
            return prefab->get_gameObject();
        }
        static std::string Name(int32_t slot, const std::string& styleName)
        {
            namespace t = game::board_texts;
            // Uses the same text constants as the board, so a served name matches a requested one
            // as long as slot and style agree.
            return std::string(t::kPrefabPrefix) + t::kSlotKinds[slot] + t::kPrefabSeparator + styleName + t::kPrefabSuffix;
        }
        static std::vector<std::string>& Loads()
        {
            static std::vector<std::string> loads;
            return loads;
        }
        static int32_t Clones() { return s_Clones; }

    private:
        static QuoraxObject* Clone(QuoraxObject* original)
        {
            // Counted before the lookup, so even a clone of an unknown object shows up. Such a
            // clone gives null.
            ++s_Clones;
            auto kind = Kinds().find(original);
            if (kind == Kinds().end())
                return nullptr;
            // The clone is built from scratch and copies no values, layer or position from the
            // prefab. It is not registered either, so cloning a clone gives null.
            return MakeGroup(ClassOfSlot(kind->second), PiecesOf(kind->second), "Clone")->get_gameObject().GetObject();
        }
        static std::map<std::string, QuoraxGCHandle>& Served()
        {
            static std::map<std::string, QuoraxGCHandle> served;
            return served;
        }
        static std::map<QuoraxObject*, int32_t>& Kinds()
        {
            static std::map<QuoraxObject*, int32_t> kinds;
            return kinds;
        }
        static inline int32_t s_Clones = 0;
        int32_t keptLoadMode = 0;
        bool keptUseLoader = true;

    public:
        static void ResetClones() { s_Clones = 0; }
    };

    // Adds what the build flow needs on top of the board: the prefab rig, the style table and an
    // anchor for each seat and slot. A test chooses which prefabs exist by calling Serve.
    class TileGroupBuildTest : public TileBoardTest
    {
    protected:
        void SetUp() override
        {
            // The base goes first, because it creates the board that the anchors are hung on
            // below.
            TileBoardTest::SetUp();
            BuildRig::ResetClones();
            UseStyleTable();
            board->seatAnchors = Array<Ref<game::SeatAnchor>>::New(4);
            for (int32_t seat = 0; seat < 4; ++seat)
            {
                Ref<game::SeatAnchor> anchor = New<game::SeatAnchor>();
                anchor->root = Engine().CreateGameObject("SeatRoot")->get_transform();
                anchor->slotAnchors = Array<Ref<MorvaEngine::Transform>>::New(7);
                for (int32_t slot = 0; slot < 7; ++slot)
                {
                    Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("Anchor");
                    // Only seat 0's slots 0 and 6 sit on the own-tile layer, so just those two
                    // groups should get that layer and the own-tile material. The other 26 anchors
                    // stay on layer 0.
                    go->set_layer(seat == 0 && (slot == 0 || slot == 6) ? TileBoard::kOwnTileLayer : 0);
                    anchor->slotAnchors->at(slot) = go->get_transform();
                }
                board->seatAnchors->at(seat) = anchor;
            }
        }
        void TearDown() override
        {
            // The host handler is static and would otherwise go on serving this style table to
            // later tests.
            game::BaseFun::hostHandler = nullptr;
            TileBoardTest::TearDown();
        }
        // Table 201: a row per style (0 "classic", 3 "jade"), a column per slot from 2.
        static void UseStyleTable()
        {
            using namespace data_table_builder;
            DataTable t;
            t.columns.push_back({ data_table::kInt32, true });
            // Eight text columns follow the key, nine in all. With slots starting at column 2,
            // slot 6 reads column 8, the last one.
            for (int32_t c = 1; c < 9; ++c)
                t.columns.push_back({ data_table::kText });
            for (auto [key, name] : { std::pair<int64_t, const char*>{ 0, "classic" }, { 3, "jade" } })
            {
                // Every cell is filled with the style name and the first is then overwritten by
                // the key, so each slot of a row resolves to the same style.
                std::vector<Cell> cells(9, Cell(std::string(name)));
                cells[0] = key;
                t.rows.push_back(cells);
            }
            // Static because the handler reads the bytes whenever a file is asked for, which can
            // be after this function has returned. It is refilled on each call.
            static std::vector<uint8_t> bytes;
            bytes = BuildDataTable(t);
            game::BaseFun::noHost = false;
            game::BaseFun::hostHandler = game::HostHandler::Create([](int32_t op, game::ObjectArray, game::ObjectArray) -> Ref<System::Object> {
                // Only the two file operations are answered. Anything else gets null. The path is
                // not looked at, so every file read returns this one table.
                if (op != game::BaseFun::kOpReadFile && op != game::BaseFun::kOpLoadFile)
                    return nullptr;
                Ref<game::LoadResult> result = New<game::LoadResult>();
                result->status = game::LoadResult::kDone;
                result->bytes = Array<uint8_t>::New((int32_t)bytes.size());
                memcpy(result->bytes->data(), bytes.data(), bytes.size());
                return result;
            });
            // The load comes last, because the handler installed above supplies its bytes.
            game::DataTables::Load(QUORAX_STR("datatables"), TileBoard::kStyleTable, true);
        }
        static void RunToEnd(Ref<System::Collections::IEnumerator> routine, int32_t* frames = nullptr)
        {
            int32_t n = 0;
            // Counts the steps on which the routine yields. The limit stops a routine that never
            // ends: the hundredth yield fails the test. The yielded values themselves are ignored.
            while (routine->MoveNext())
                ASSERT_LT(++n, 100);
            if (frames != nullptr)
                *frames = n;
        }

        // A member, so it is in place before SetUp runs and is taken down after TearDown.
        BuildRig rig;
    };

    TEST_F(TileGroupBuildTest, APreloadOfKindKThenABuildUsesKsPrefabsWhereThePreloadGotThemAndStyleZeroElsewhere)
    {
        for (int32_t slot = 0; slot < 7; ++slot)
            BuildRig::Serve(slot, "classic");
        Ref<MorvaEngine::GameObject> jadeHand = BuildRig::Serve(TileBoard::kHand, "jade");
        Ref<MorvaEngine::GameObject> jadeWall = BuildRig::Serve(TileBoard::kWall, "jade");
        // Kind 3 is the "jade" row of the style table. The enumerator is stepped by hand first, to
        // show that each step deals with one slot, and is then run to its end.
        Ref<System::Collections::IEnumerator> preload = board->PreloadSlots(3);
        ASSERT_TRUE(preload->MoveNext());  // slot 0, then a frame
        ASSERT_TRUE(preload->MoveNext());  // slot 1
        EXPECT_EQ(board->slotPrefabs->at(0).Get(), jadeHand.Get());
        EXPECT_EQ(board->slotPrefabs->at(1).Get(), jadeWall.Get());
        // The rest of the jade slots do not exist: the preload leaves them empty.
        RunToEnd(preload);
        // A failed load must leave null and not a placeholder, because the build fills exactly the
        // slots that are still empty.
        EXPECT_EQ(board->slotPrefabs->at(2).Get(), nullptr);
        RunToEnd(board->BuildFlow());
        EXPECT_TRUE(board->built);
        EXPECT_EQ(board->slotPrefabs->at(0).Get(), jadeHand.Get());
        // Slots 2 to 6 have no jade prefab, so these can only be the classic ones served above.
        for (int32_t slot = 2; slot < 7; ++slot)
            EXPECT_NE(Utf8(board->slotPrefabs->at(slot)->get_name()).find("Prefab"), std::string::npos);
        // The last name asked for is slot 6 in style zero, so the fallback went on to the final
        // slot.
        EXPECT_EQ(BuildRig::Loads().back(), BuildRig::Name(6, "classic"));
        // Four seats times seven slots, one clone each.
        EXPECT_EQ(BuildRig::Clones(), 28);
        for (int32_t seat = 0; seat < 4; ++seat)
            for (int32_t slot = 0; slot < 7; ++slot)
            {
                ASSERT_NE(Group(seat, slot).Get(), nullptr) << seat << "/" << slot;
                EXPECT_EQ(Group(seat, slot)->state, seat);  // initialised with the seat number
            }
        // Two seats built from the same prefab must still get separate groups.
        EXPECT_NE(Group(0, 0).Get(), Group(1, 0).Get());
        EXPECT_TRUE(logLines.empty());
    }

    TEST_F(TileGroupBuildTest, TheFirstBuildWaitsAFrameForEachSlotStillEmptyAndTheOwnTilesGetTheirLayerAndMaterial)
    {
        for (int32_t slot = 0; slot < 7; ++slot)
            BuildRig::Serve(slot, "classic");
        // Given in advance, so the own tiles have a material to receive without an asset being
        // served for it.
        board->ownTileMaterial = Ref<MorvaEngine::Material>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Material>(), "own"));
        int32_t frames = 0;
        RunToEnd(board->BuildFlow(), &frames);
        // No preload has run, so all seven slots are empty and each costs one frame.
        EXPECT_EQ(frames, 7);
        EXPECT_EQ(Group(0, TileBoard::kHand)->get_gameObject()->get_layer(), TileBoard::kOwnTileLayer);
        EXPECT_EQ(Group(1, TileBoard::kHand)->get_gameObject()->get_layer(), 0);
        const size_t materials = Recorder().Count("MorvaEngine.Renderer::set_material(MorvaEngine.Material)");
        EXPECT_EQ(materials, 32u);  // the own hand's and drawn tiles, 14 each, and the four lights reset
    }

    TEST_F(TileGroupBuildTest, ARebuildNeitherReloadsNorReclonesAndResetsTheGroups)
    {
        for (int32_t slot = 0; slot < 7; ++slot)
            BuildRig::Serve(slot, "classic");
        RunToEnd(board->BuildFlow());
        // The counts are taken after the first build, so what follows measures the second one
        // alone.
        const size_t loads = BuildRig::Loads().size();
        const int32_t clones = BuildRig::Clones();
        Ref<PieceGroup> hand = Group(2, TileBoard::kHand);
        // Value, position, shift flag and a marker are all disturbed, so each reset checked below
        // has something to undo.
        hand->pieces->get_Item(0)->SetValue(15);
        hand->get_transform()->set_localPosition(Vector3(3.0f, 0.0f, 0.0f));
        board->handShifted = true;
        Ref<MorvaEngine::GameObject> marker = Engine().CreateGameObject("Marker");
        board->spawned->Add(marker);
        RunToEnd(board->BuildFlow());
        EXPECT_EQ(BuildRig::Clones(), clones);
        // The very same object, so the group was reset in place and not replaced. Values noted
        // against its pieces stay attached to it.
        EXPECT_EQ(Group(2, TileBoard::kHand).Get(), hand.Get());
        // Only the own tiles' material asset is asked for (missing here: under both kinds'
        // names).
        ASSERT_GT(BuildRig::Loads().size(), loads);
        for (size_t i = loads; i < BuildRig::Loads().size(); ++i)
            EXPECT_NE(BuildRig::Loads()[i].find("own_tile.mat"), std::string::npos) << BuildRig::Loads()[i];
        EXPECT_EQ(hand->pieces->get_Item(0)->GetValue(), -1);
        EXPECT_EQ(hand->get_transform()->get_localPosition().x, 0.0f);
        EXPECT_FALSE(board->handShifted);
        EXPECT_EQ(board->spawned->get_Count(), 0);
        // The one destroyed object is the marker. The groups themselves are kept.
        EXPECT_EQ(Recorder().Count(kDestroy), 1u);
    }

    TEST_F(TileGroupBuildTest, APrefabThatCannotBeLoadedLogsOncePerSeatAndLeavesItsGroupMissing)
    {
        for (int32_t slot = 0; slot < 7; ++slot)
            if (slot != TileBoard::kSetAside)
                BuildRig::Serve(slot, "classic");
        RunToEnd(board->BuildFlow());
        const std::string error = std::string("2 ") + game::board_texts::kNoGroupLog + "5";
        // The prefab is shared but the group is made per seat, so one missing prefab is reported
        // four times. The leading 2 is the log level as the fixture's sink writes it.
        EXPECT_EQ(std::count(logLines.begin(), logLines.end(), error), 4);
        for (int32_t seat = 0; seat < 4; ++seat)
        {
            EXPECT_EQ(Group(seat, TileBoard::kSetAside).Get(), nullptr);
            // A slot that fails does not stop the others of the same seat from being built.
            EXPECT_NE(Group(seat, TileBoard::kDiscards).Get(), nullptr);
        }
        // The board's walks over every group skip it.
        board->ClearAllValues();
        board->ApplyLayout(false);
    }

    TEST_F(TileGroupBuildTest, CloneUnderRefusesDeadObjectsAndTakesTheParentsLayerDeep)
    {
        Ref<MorvaEngine::GameObject> prefab = BuildRig::Serve(TileBoard::kDiscards, "classic");
        Ref<MorvaEngine::Transform> anchor = board->seatAnchors->at(0)->slotAnchors->at(0);  // layer 11
        EXPECT_EQ(board->CloneUnder(nullptr, anchor).Get(), nullptr);
        EXPECT_EQ(board->CloneUnder(prefab, nullptr).Get(), nullptr);
        // Both refusals have to come before the clone call, otherwise an object with no parent
        // would be left in the scene.
        EXPECT_EQ(BuildRig::Clones(), 0);
        Ref<MorvaEngine::GameObject> clone = board->CloneUnder(prefab, anchor);
        ASSERT_NE(clone.Get(), nullptr);
        // Checked on the engine's own side, so the parent link must have really been made there.
        EXPECT_EQ(Engine().NativeOf(clone)->parent, Engine().NativeOf(anchor->get_gameObject()));
        EXPECT_EQ(clone->get_layer(), TileBoard::kOwnTileLayer);
        Ref<PieceGroup> group = clone->GetComponent<PieceGroup>();
        // Index 13 is the last of the group's 14 tiles, so the layer has been carried down to all
        // levels and not just set on the root.
        EXPECT_EQ(group->pieces->get_Item(13)->get_gameObject()->get_layer(), TileBoard::kOwnTileLayer);
    }

    TEST_F(TileGroupBuildTest, SetLayerDeepReachesInactiveChildren)
    {
        Ref<PieceGroup> group = MakeGroup(ClassOf<PieceGroup>(), 3);
        // The middle child is switched off. A walk that visits only active objects would leave it
        // on its old layer.
        group->pieces->get_Item(1)->get_gameObject()->SetActive(false);
        TileBoard::SetLayerDeep(group->get_transform(), 9);
        EXPECT_EQ(group->get_gameObject()->get_layer(), 9);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(group->pieces->get_Item(i)->get_gameObject()->get_layer(), 9) << i;
    }

    TEST_F(TileGroupBuildTest, MarkersGoOnlyOnTilesAboveZeroAndTheNextBuildClearsThem)
    {
        PlaceGroups();
        board->markerPrefab = Engine().CreateGameObject("MarkerPrefab");
        Ref<PieceGroup> discards = Group(1, TileBoard::kDiscards);
        // Zero is the edge case: the tile has a value but must not be marked. The other thirteen
        // are still at -1.
        discards->pieces->get_Item(0)->SetValue(0);
        board->MarkPositivePieces(1, TileBoard::kDiscards);  // -1 and 0 tiles only
        EXPECT_EQ(Recorder().Count(kCloneAt), 0u);
        EXPECT_EQ(board->spawned->get_Count(), 0);
        board->ClearSpawned();  // an empty list: nothing
        EXPECT_EQ(Recorder().Count(kDestroy), 0u);

        discards->pieces->get_Item(2)->SetValue(21);
        discards->pieces->get_Item(5)->SetValue(35);
        discards->pieces->get_Item(2)->get_transform()->set_position(Vector3(1.0f, 0.0f, 0.0f));
        Ref<MorvaEngine::GameObject> first = Engine().CreateGameObject("MarkerA");
        // Clone results are handed out in the order they are queued. The pieces are walked from
        // the lowest index up, so MarkerA goes to tile 2 and MarkerB to tile 5.
        Recorder().QueueObjectResult(kCloneAt, first.GetObject());
        Recorder().QueueObjectResult(kCloneAt, Engine().CreateGameObject("MarkerB").GetObject());
        board->MarkPositivePieces(1, TileBoard::kDiscards);
        ASSERT_EQ(Recorder().Count(kCloneAt), 2u);
        // Each marker on its tile, keeping the pose it was made at.
        EXPECT_EQ(Engine().NativeOf(first)->parent, Engine().NativeOf(discards->pieces->get_Item(2)->get_gameObject()));
        ASSERT_EQ(board->spawned->get_Count(), 2);
        // The spawned list keeps that same order, and it is what ClearSpawned goes through to
        // destroy the markers and then empties.
        EXPECT_EQ(board->spawned->get_Item(0).Get(), first.Get());
        board->ClearSpawned();
        EXPECT_EQ(board->spawned->get_Count(), 0);
        EXPECT_EQ(Recorder().Count(kDestroy), 2u);
    }
}

}  // namespace tile_board_tests

// Registers the class with the runtime, so that ClassOf<NotingGroup>() can be given to MakeGroup.
// All three fields are listed, the two object references among them, and the list should stay in
// step with the class.
QUORAX_REGISTER(tile_board_tests::NotingGroup, "TileBoardTests.dll")
{
    QUORAX_FIELD(bound);
    QUORAX_FIELD(refreshed);
    QUORAX_FIELD(lastArgument);
    QUORAX_CONSTRUCTOR();
}
