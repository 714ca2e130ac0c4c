// The tile table's seat board (seats by view position, live and frozen answers, the seat
// switches) and the tile games' base (typed current object, release, the back-button rule).
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/MahjongGame.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Lobby/LobbyServices.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileGameBase.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace tile_table_tests
{

using namespace game_test;
using game::TileSeatBoard;

namespace
{
    // One id serves as both UserId and PlayerId, so a seat's player id can be compared with
    // either. The record joins no list here; a test that wants the table to find it adds it to
    // api->players.
    Ref<game::PlayerInfo> Player(int32_t userId, int32_t state)
    {
        Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
        p->UserId = userId;
        p->PlayerId = userId;
        p->State = state;
        return p;
    }

    // Puts a signed-in user, a table config of two levels and a current mahjong table into the
    // game's static objects, then builds a board whose callbacks write to reports. The defaults
    // are user 700 in state 2 at level 1, so an unseated board counts 3 seats and has a rate of
    // 20.
    class TileTableTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();  // the release's unloading
            api = game::RequestApi::get_Instance();
            me = Player(700, 2);
            me->LevelIndex = 1;
            me->Attr0 = 11;
            me->Attr16 = 16;
            api->myPlayer = me;
            api->players = New<game::RequestApi::PlayerList>();
            api->players->Add(me);
            api->tableConfig = New<game::TableConfig>();
            api->tableConfig->titleParts = New<System::Collections::Generic::List<Ref<game::TitlePart>>>();
            // The user's LevelIndex picks the title part, whose valueB is the seat count: level 0
            // has 4 seats and level 1 has 3.
            for (int32_t seats : { 4, 3 })
            {
                Ref<game::TitlePart> part = New<game::TitlePart>();
                part->valueB = seats;
                api->tableConfig->titleParts->Add(part);
            }
            api->tableConfig->levelRecords = Array<Ref<game::LevelRecord>>::New(2);
            // Level 0 gets rate 10 and level 1 rate 20, different values so that a rate read from
            // the wrong level shows up.
            for (int32_t i = 0; i < 2; ++i)
            {
                api->tableConfig->levelRecords->at(i) = New<game::LevelRecord>();
                api->tableConfig->levelRecords->at(i)->rate = 10 * (i + 1);
            }
            game::MahjongGame::SetCurrent(New<game::MahjongGame>());
            Ref<game::ResumeState> resume = game::ResumeState::get_Instance();
            resume->isPlayback = false;
            resume->useFirstRoom = false;
            game::SessionController::Instance = New<game::SessionController>();
            game::SeatUtil::set_playerCount(4);
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) { game::LevelLog::EngineSink(level, text); });
            board = New<TileSeatBoard>();
            // A report reads position:kind=value, so "0:8=0" is kind 8 switched off at position 0.
            // Switches and values share one list, which lets a test check their order against each
            // other as well as their content.
            board->onSeatSwitch = TileSeatBoard::SwitchCallback::Create([this](int32_t p, int32_t kind, bool v) {
                reports.push_back(std::to_string(p) + ":" + std::to_string(kind) + "=" + (v ? "1" : "0"));
            });
            board->onSeatValue = TileSeatBoard::ValueCallback::Create([this](int32_t p, int32_t kind, int32_t v) {
                reports.push_back(std::to_string(p) + ":" + std::to_string(kind) + "=" + std::to_string(v));
            });
        }
        // These objects are static and outlive the fixture, so each is put back before the base
        // teardown runs. The registration count goes back to 0 because a later test compares it
        // with exact numbers.
        void TearDown() override
        {
            api->myPlayer = nullptr;
            api->players = New<game::RequestApi::PlayerList>();
            api->tableConfig = nullptr;
            game::MahjongGame::SetCurrent(nullptr);
            game::SessionController::Instance = nullptr;
            game::RoomSession::get_Instance()->CurrentRoom = nullptr;
            game::RoomSession::get_Instance()->QueriedRoom = nullptr;
            game::GameBase::current = nullptr;
            game::GameBase::registrationCount = 0;
            game::LevelLog::sink = nullptr;
            GameTest::TearDown();
        }
        // Only the length of Members is set, as the tests use a room just for its number of seats.
        static Ref<game::RoomInfo> Room(int32_t members)
        {
            Ref<game::RoomInfo> room = New<game::RoomInfo>();
            room->Members = Array<Ref<game::RoomMember>>::New(members);
            return room;
        }
        // Lists the view positions that hold a seat, in ascending order. The seats array keeps its
        // length of 4, and a position without a seat is null.
        std::vector<int32_t> SeatIndexes()
        {
            std::vector<int32_t> out;
            for (int32_t i = 0; i < board->seats->get_Length(); ++i)
                if (board->seats->at(i).Get() != nullptr)
                    out.push_back(i);
            return out;
        }

        Ref<game::RequestApi> api;
        Ref<game::PlayerInfo> me;
        Ref<TileSeatBoard> board;
        std::vector<std::string> reports;
    };

    // A table seat s is seen at view position (mySeat - s + 4) % 4. With three seats and my seat
    // 0, table seats 0, 1 and 2 land at 0, 3 and 2, hence { 0, 2, 3 }. Two players sit opposite
    // each other at table seats 0 and 2, so my seat 1 gives positions 1 and 3.
    TEST_F(TileTableTest, SeatsExistByTheSeatCountAndSitAtTheirViewPositions)
    {
        const struct
        {
            int32_t levelIndex;  // title part 0: 4 seats, 1: 3 seats
            int32_t members;     // seated at a room of that many members when above 0
            int32_t mySeat;
            std::vector<int32_t> indexes;
        } cases[] = {
            { 1, 0, 0, { 0, 2, 3 } }, { 0, 0, 2, { 0, 1, 2, 3 } }, { 1, 2, 1, { 1, 3 } }, { 1, 2, 0, { 0, 2 } }, { 0, 3, 3, { 1, 2, 3 } },
        };
        for (const auto& c : cases)
        {
            // The level, the seated flag and the room decide the seat count, so they are set
            // before BuildSeats. The one board is rebuilt for each case, which also checks that
            // seats of the previous case do not linger.
            me->LevelIndex = c.levelIndex;
            game::SessionController::Instance->set_IsSeated(c.members > 0);
            game::RoomSession::get_Instance()->CurrentRoom = c.members > 0 ? Room(c.members) : nullptr;
            board->BuildSeats(c.mySeat);
            EXPECT_EQ(board->seats->get_Length(), 4);
            EXPECT_EQ(SeatIndexes(), c.indexes) << c.mySeat << "/" << c.members;
            for (int32_t i : c.indexes)
            {
                // The position formula is its own inverse: with my seat 1, view position 3 is
                // table seat (1 - 3 + 4) % 4 = 2. Table seat 0 expects user 700 too, as at view
                // position 2 when my seat is 2.
                EXPECT_EQ(board->seats->at(i)->get_seat(), (c.mySeat - i + 4) % 4);
                EXPECT_EQ(board->seats->at(i)->get_slot(), i);
                EXPECT_EQ(board->seats->at(i)->get_baseSeat(), c.mySeat);
                // Each seat refreshed: the own slot holds the user, the others the table's
                // players at their seats (none here).
                EXPECT_EQ(board->seats->at(i)->get_PlayerId(), i == 0 || board->seats->at(i)->get_seat() == 0 ? 700 : -1);
            }
        }
    }

    TEST_F(TileTableTest, AResumedTableCountsItsSeatsFromTheSwitchOrTheResumedRoom)
    {
        Ref<game::ResumeState> resume = game::ResumeState::get_Instance();
        resume->isPlayback = true;
        resume->useFirstRoom = true;
        // The room has 2 members while the user's level has 3 seats, so the result shows that the
        // room decided.
        game::RoomSession::get_Instance()->CurrentRoom = Room(2);
        board->BuildSeats(1);
        EXPECT_EQ(SeatIndexes(), (std::vector<int32_t>{ 1, 3 }));
        // The switch wins over the two-member room during playback. It stays on for the rest of
        // the test, yet the seated cases below still get two seats, so it does not count there.
        game::SessionController::Instance->fourSeatSwitch = true;
        board->BuildSeats(1);
        EXPECT_EQ(SeatIndexes(), (std::vector<int32_t>{ 0, 1, 2, 3 }));
        // Seated and not resumed: the current room only with the record flag, else the player count.
        resume->isPlayback = false;
        game::SessionController::Instance->set_IsSeated(true);
        // The queried room has 3 members and the current one 2, so the counts below tell which of
        // them was read.
        game::RoomSession::get_Instance()->QueriedRoom = Room(3);
        board->BuildSeats(0);
        EXPECT_EQ(SeatIndexes(), (std::vector<int32_t>{ 0, 2 }));
        resume->useFirstRoom = false;
        board->BuildSeats(0);
        EXPECT_EQ(SeatIndexes(), (std::vector<int32_t>{ 0, 2 }));  // the player count is the current room's
        resume->isPlayback = true;
        EXPECT_EQ(board->GetPlayerCount(), 3);                     // resuming: the queried room's
        resume->isPlayback = false;
    }

    TEST_F(TileTableTest, LiveAnswersFollowTheRecordsAndASnapshotKeepsItsOwn)
    {
        // With level index 1 the count comes from title part 1 (3 seats) and the rate from level
        // record 1 (20).
        EXPECT_EQ(board->GetPlayerId(), 700);
        EXPECT_EQ(board->GetLevelIndex(), 1);
        EXPECT_EQ(board->GetAttr16(), 16);
        EXPECT_EQ(board->GetAttr0(), 11);
        EXPECT_EQ(board->GetPlayerCount(), 3);
        EXPECT_EQ(board->GetRate(), 20);
        board->BuildSeats(0);
        // Taken after BuildSeats so that there are seats to copy, and before the record changes so
        // that the two boards have something to differ in.
        Ref<TileSeatBoard> frozen = board->Snapshot();
        EXPECT_TRUE(frozen->get_frozen());
        EXPECT_FALSE(board->get_frozen());
        me->Attr0 = 99;
        // Level 0 would give 4 seats and rate 10, so the frozen 3 and 20 below can only be the
        // values kept at the snapshot.
        me->LevelIndex = 0;
        EXPECT_EQ(board->GetAttr0(), 99);
        EXPECT_EQ(frozen->GetAttr0(), 11);
        EXPECT_EQ(frozen->GetLevelIndex(), 1);
        EXPECT_EQ(frozen->GetPlayerCount(), 3);
        EXPECT_EQ(frozen->GetRate(), 20);
        EXPECT_EQ(frozen->GetPlayerId(), 700);
        // The copy's seats are its own and report as its seats.
        for (int32_t i : { 0, 2, 3 })
        {
            EXPECT_NE(frozen->seats->at(i).Get(), board->seats->at(i).Get());
            EXPECT_EQ(frozen->seats->at(i)->owner.Get(), frozen.Get());
        }
        EXPECT_EQ(frozen->seats->at(1).Get(), nullptr);
        // Setting a mark on the copy must leave the original seat alone, which would fail if the
        // two boards shared seat objects.
        frozen->seats->at(0)->SetMarkA(true);
        EXPECT_FALSE(board->seats->at(0)->markA);
        // Frozen answers need no table; live ones fail without it.
        game::MahjongGame::SetCurrent(nullptr);
        // The order matters: the frozen board still answers with the table gone, then the live
        // board raises on the same kind of question.
        EXPECT_EQ(frozen->GetAttr16(), 16);
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { board->GetAttr0(); }));
        // The revealed-hands table's tile game is a table too (its seat set raised at its start).
        game::TileGameBase::Register(New<game::TileGameVariant>());
        EXPECT_EQ(board->GetAttr0(), 99);
        EXPECT_EQ(board->GetPlayerCount(), 4);  // the level's seats (level 0 now)
    }

    // Being seated is looked up at the time of the call even by a frozen board: its rate is 20
    // before and 1 after, though its other answers stay as kept. The live count turns to the
    // room's 4 members where level 1 alone would give 3.
    TEST_F(TileTableTest, TheRateIsOneWhileSeatedFrozenOrNot)
    {
        Ref<TileSeatBoard> frozen = board->Snapshot();
        EXPECT_EQ(frozen->GetRate(), 20);
        game::SessionController::Instance->set_IsSeated(true);
        game::RoomSession::get_Instance()->CurrentRoom = Room(4);
        EXPECT_EQ(board->GetRate(), 1);
        EXPECT_EQ(frozen->GetRate(), 1);
        EXPECT_EQ(board->GetPlayerCount(), 4);
    }

    TEST_F(TileTableTest, SeatStatesVisitThePlayersAtTheirTablePositions)
    {
        me->LevelIndex = 0;
        board->BuildSeats(1);
        board->seats->at(3)->playerId = 700;  // state 2 plays as 0
        api->players->Add(Player(701, 4));
        api->players->get_Item(1)->SubState = 1;  // state 4 with sub-state 1 plays as 3
        board->seats->at(1)->playerId = 701;
        // Set after BuildSeats: the board has four seats, but only two players are visited.
        game::SeatUtil::set_playerCount(2);
        Ref<Array<uint8_t>> flags = Array<uint8_t>::New(4);
        Ref<Array<int8_t>> values = Array<int8_t>::New(4);
        flags->at(0) = 1;
        flags->at(1) = 2;
        values->at(0) = -3;
        values->at(1) = 7;
        // Index 2 lies past the two visited players, so the 9 must reach no seat; the check that
        // seat 0 still holds 0 guards this.
        values->at(2) = 9;
        // Drops whatever building the seats reported, so the list below holds only what
        // ApplySeatStates changed.
        reports.clear();
        board->ApplySeatStates(1, flags, values);
        // i = 0 at (1 + 4) mod 4 = 1, i = 1 at table seat 2: (1 - 2 + 4) mod 4 = 3; reported
        // by slot, changes only.
        EXPECT_EQ(reports, (std::vector<std::string>{ "1:8=1", "1:6=1", "1:0=-3", "3:0=7" }));
        EXPECT_EQ(board->seats->at(3)->slotValue, 7);
        EXPECT_EQ(board->seats->at(0)->slotValue, 0);
    }

    TEST_F(TileTableTest, PlayStatesWithoutATableLogAndGoOnAndClearingSetsSixEightSeven)
    {
        board->BuildSeats(0);
        // Position 2 gets a player in state 2, which plays as 0, while position 3 has no player.
        // Both end with the mark off.
        board->seats->at(2)->playerId = 700;
        game::SeatUtil::set_playerCount(3);
        // The field is set directly, without a report. Only changes are reported, so markC must be
        // on for switching it off to appear as kind 8.
        for (int32_t i : { 0, 2, 3 })
            board->seats->at(i)->markC = true;
        reports.clear();
        board->RefreshPlayStates(0);
        // Reported by slot: i = 1 is table seat 1, at slot 3.
        EXPECT_EQ(reports, (std::vector<std::string>{ "0:8=0", "3:8=0", "2:8=0" }));
        // Without a current table the refresh reports nothing and writes a log line instead of
        // raising.
        game::MahjongGame::SetCurrent(nullptr);
        reports.clear();
        {
            GameLogCapture log;
            board->RefreshPlayStates(0);
            EXPECT_TRUE(reports.empty());
            EXPECT_TRUE(log.Contains("there is no current tile table"));
        }
        game::MahjongGame::SetCurrent(New<game::MahjongGame>());
        for (int32_t i : { 0, 2, 3 })
            board->seats->at(i)->markA = board->seats->at(i)->markB = board->seats->at(i)->markC = true;
        // The list is still empty from the check above, so what follows comes from ClearSeats
        // alone.
        board->ClearSeats();  // 3 players: view positions 0, 1 and 2; seat 1 does not exist
        EXPECT_EQ(reports, (std::vector<std::string>{ "0:6=0", "0:8=0", "0:7=0", "2:6=0", "2:8=0", "2:7=0" }));
    }

    TEST_F(TileTableTest, TheCurrentTileGameIsTypedAndReleasingUnregistersFirst)
    {
        game::MahjongGame::SetCurrent(nullptr);  // the fixture's tile game goes first
        EXPECT_EQ(game::TileGameBase::get_Current().Get(), nullptr);
        Ref<game::TileGameBase> plain = New<game::TileGameBase>();
        game::TileGameBase::Register(plain);
        EXPECT_EQ(game::TileGameBase::get_Current().Get(), plain.Get());
        EXPECT_EQ(game::TileGameBase::get_CurrentVariant().Get(), nullptr);
        Ref<game::TileGameVariant> variant = New<game::TileGameVariant>();
        game::TileGameBase::Register(variant);
        EXPECT_EQ(game::TileGameBase::get_CurrentVariant().Get(), variant.Get());
        EXPECT_EQ(game::GameBase::registrationCount, 2);
        // A plain GameBase is now current, so the typed getter answers null although a current
        // object exists.
        game::GameBase::SetCurrent(New<game::GameBase>());
        EXPECT_EQ(game::TileGameBase::get_Current().Get(), nullptr);
        game::SessionController::Instance->set_IsSeated(true);
        // Starts at -1 so that a callback that did not run cannot pass for a real count.
        int32_t countAtRelease = -1;
        game::PlatformBridge::get_Instance()->onTableReleased = System::Action<>::Create([&] { countAtRelease = game::GameBase::registrationCount; });
        variant->OnRelease();
        // Two registrations gave 2 and the GameBase made current brought it to 3; OnRelease takes
        // one off before the callback reads it.
        EXPECT_EQ(countAtRelease, 2);  // one registration less before the table goes
        EXPECT_FALSE(game::SessionController::Instance->get_IsSeated());
        variant->Release();
        EXPECT_EQ(countAtRelease, 2);
        EXPECT_EQ(game::GameBase::registrationCount, 2);
        // The callback holds a reference to a local of this test and the bridge outlives it, so it
        // must be cleared before the test returns.
        game::PlatformBridge::get_Instance()->onTableReleased = nullptr;
        EXPECT_TRUE(Raises<System::ArgumentException>([&] { variant->Unsupported(); }));
    }

    // The null entry put in front must be skipped. Two players are in state 4, but the search
    // stops at the first, so one box appears and not two.
    TEST_F(TileTableTest, LeavingIsRefusedOnceWhileAPlayerIsInStateFour)
    {
        Ref<game::TileGameBase> game = New<game::TileGameBase>();
        api->players = New<game::RequestApi::PlayerList>();
        for (int32_t state : { 1, 4, 0, 4 })
            api->players->Add(Player(800 + state, state));
        api->players->Insert(0, Ref<game::PlayerInfo>());
        ForgetPanels();
        {
            GameLogCapture log;
            game->TryExit();
            EXPECT_EQ(ShownBoxes().size(), 1u);
            EXPECT_FALSE(log.Contains("Back from state"));
        }
        // The list is null, 1, 4, 0, 4 by state. Removing index 2 moves the last state 4 from
        // index 4 to 3, where the second removal takes it.
        api->players->RemoveAt(2);
        api->players->RemoveAt(3);
        ForgetPanels();
        {
            GameLogCapture log;
            game->TryExit();
            EXPECT_TRUE(ShownBoxes().empty());
            EXPECT_TRUE(log.Contains("Back from state"));
        }
        // A missing list raises, unlike a missing player within the list, which is skipped.
        api->players = nullptr;
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { game->TryExit(); }));
    }
}

}  // namespace tile_table_tests
