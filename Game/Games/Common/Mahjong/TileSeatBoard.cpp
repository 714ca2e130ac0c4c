/*
 * Answers the table's questions about the local player and keeps four view slots of seat objects
 * in step with the round. The getters that have a frozen counterpart return it on a frozen board;
 * otherwise they read live data, and only GetRate lets the seated state override the copy.
 * BuildSeats has to run before ClearSeats, ApplySeatStates and RefreshPlayStates, which use the
 * slot array without a null test, while RefreshSeats, HasPlayerAt and Snapshot accept a missing
 * one. Slots and table seats convert into each other by one formula, (mySeat - x + 4) % 4.
 */
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"

#include "Game/Session/GameBase.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/MahjongGame.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileGameBase.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    namespace
    {
        // The live answers are the table's: without one they fail as the table's own would.
        // A lettered variant's game or the revealed-hands table's tile game.
        void RequireTable()
        {
            // Either kind of current game is enough; the tile game is looked up only when there is
            // no MahjongTable.
            if (MahjongTable::get_Current().Get() != nullptr)
                return;
            // No member of the game is used: operator-> alone raises the exception on a null
            // reference, so a getter stops here before it reads attributes without a game.
            Ref<TileGameBase> game = TileGameBase::get_Current();
            (void)game.operator->();
        }

        bool IsSeated()
        {
            // A missing controller counts as not seated, so the callers need no null test of their
            // own.
            Ref<SessionController> controller = SessionController::Instance;
            return controller.Get() != nullptr && controller->get_IsSeated();
        }
    }

    // [SECTION] The user's attributes
    int32_t TileSeatBoard::GetPlayerId()
    {
        if (frozen)
            return frozenPlayerId;
        RequireTable();
        return GameBase::GetMyPlayerId();
    }

    int32_t TileSeatBoard::GetLevelIndex()
    {
        if (frozen)
            return frozenLevelIndex;
        RequireTable();
        return GameBase::GetPlayerNumber(GetPlayerId(), 2);
    }

    int32_t TileSeatBoard::GetAttr16()
    {
        if (frozen)
            return frozenAttr16;
        RequireTable();
        return GameBase::GetPlayerNumber(GetPlayerId(), 16);
    }

    int32_t TileSeatBoard::GetAttr0()
    {
        if (frozen)
            return frozenAttr0;
        RequireTable();
        return GameBase::GetPlayerNumber(GetPlayerId(), 0);
    }

    bool TileSeatBoard::HasPlayerAt(int32_t seat)
    {
        if (seats.Get() == nullptr || seat < 0 || seat >= seats->get_Length())
            return false;
        Ref<SeatPlayer> player = seats->at(seat);
        return player.Get() != nullptr && player->playerId != SeatPlayer::kNoPlayer;
    }

    int32_t TileSeatBoard::GetPlayerCount()
    {
        if (frozen)
            return frozenPlayerCount;
        RequireTable();
        if (IsSeated())
        {
            Ref<RoomSession> session = RoomSession::get_Instance();
            // Playback counts the members of the queried room, live play those of the current
            // room.
            Ref<RoomInfo> room = ResumeState::get_Instance()->isPlayback ? session->QueriedRoom : session->CurrentRoom;
            return room->Members->get_Length();
        }
        // Outside a room the count comes from the level of the user's own player record, not from
        // any member list.
        return GameBase::GetLevelValue(RequestApi::get_Instance()->get_MyPlayer()->LevelIndex, 2);
    }

    int32_t TileSeatBoard::GetRate()
    {
        // Tested ahead of frozen and RequireTable, so a seated user gets 1 even without a current
        // game. Below the frozen test, a copy taken while unseated would go on answering with its
        // level rate after the user sits down.
        if (IsSeated())
            return 1;
        if (frozen)
            return frozenRate;
        RequireTable();
        return GameBase::GetLevelAttr(GetLevelIndex(), 0);
    }

    // [SECTION] Seats
    int32_t TileSeatBoard::SeatCount()
    {
        // The playback branch comes first and does not ask whether the user is seated. There
        // fourSeatSwitch forces four slots, so a recording with three members still gets all four
        // seat objects.
        Ref<ResumeState> resume = ResumeState::get_Instance();
        if (resume->isPlayback)
            return SessionController::Instance->fourSeatSwitch ? 4 : resume->GetRoomRecord()->Members->get_Length();
        if (IsSeated() && resume->useFirstRoom)
            return RoomSession::get_Instance()->CurrentRoom->Members->get_Length();
        return GetPlayerCount();
    }

    void TileSeatBoard::BuildSeats(int32_t mySeat)
    {
        const int32_t n = SeatCount();
        seats = Array<Ref<SeatPlayer>>::New(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            // Adding 4 keeps the remainder from going negative. With mySeat 1, slots 0 to 3 get d
            // = 1, 0, 3, 2: three players leave slot 2 empty, two players fill only slots 1 and 3.
            // The user's own seat, d = 0, exists for each of these counts.
            const int32_t d = (mySeat - i + 4) % 4;
            if (n == 4 || (n == 3 && d != 3) || (n == 2 && d % 2 == 0))
                seats->at(i) = New<SeatPlayer>(d, mySeat, Ref<TileSeatBoard>(this));
        }
        // Refreshing waits until the loop is done, so no seat is refreshed while the array is
        // still half filled.
        RefreshSeats();
    }

    void TileSeatBoard::RefreshSeats()
    {
        for (int32_t i = 0; seats.Get() != nullptr && i < seats->get_Length(); ++i)
            if (seats->at(i).Get() != nullptr)
                seats->at(i)->Refresh();
    }

    void TileSeatBoard::ClearSeats()
    {
        const int32_t count = GetPlayerCount();
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<SeatPlayer> seat = seats->at(i);
            if (seat.Get() == nullptr)
                continue;
            seat->SetMarkA(false);
            seat->SetMarkC(false);
            seat->SetMarkB(false);
        }
    }

    // Mark C is on only while the player's number 3 equals 3; any other value switches it off, so
    // a repeated call also clears a stale mark.
    void TileSeatBoard::SetPlayingSwitch(Ref<SeatPlayer> seat) { seat->SetMarkC(GameBase::GetPlayerNumber(seat->get_PlayerId(), 3) == 3); }

    void TileSeatBoard::ApplySeatStates(int32_t mySeat, Ref<Array<uint8_t>> flags, Ref<Array<int8_t>> values)
    {
        for (int32_t i = 0; i < seats->get_Length() && i < SeatUtil::get_playerCount(); ++i)
        {
            // Turns the table seat of player i back into its view slot, the inverse of the step in
            // BuildSeats: with mySeat 1, table seat 3 gives (1 - 3 + 4) % 4 = 2, the slot built
            // with d = 3. The message arrays are indexed by i itself, not by table seat or slot.
            Ref<SeatPlayer> seat = seats->at((mySeat - SeatUtil::ToTableSeat(i) + 4) % 4);
            if (seat.Get() == nullptr)
                continue;
            seat->SetMarkB(false);
            SetPlayingSwitch(seat);
            // Only the flag value 1 sets mark A; 0 and other values clear it.
            seat->SetMarkA(flags->at(i) == 1);
            seat->SetSlotValue(values->at(i));
        }
    }

    void TileSeatBoard::RefreshPlayStates(int32_t mySeat)
    {
        for (int32_t i = 0; i < seats->get_Length() && i < SeatUtil::get_playerCount(); ++i)
        {
            Ref<SeatPlayer> seat = seats->at((mySeat - SeatUtil::ToTableSeat(i) + 4) % 4);
            if (seat.Get() == nullptr)
                continue;
            // Only a MahjongTable passes this test, unlike RequireTable, which also accepts a tile
            // game. Without one, each existing seat logs an error and keeps its old mark.
            if (MahjongTable::get_Current().Get() == nullptr)
            {
                LevelLog::Error(QUORAX_STR("Play states: there is no current tile table."));
                continue;
            }
            SetPlayingSwitch(seat);
        }
    }

    Ref<TileSeatBoard> TileSeatBoard::Snapshot()
    {
        Ref<TileSeatBoard> copy = New<TileSeatBoard>();
        copy->onSeatSwitch = onSeatSwitch;
        copy->onSeatValue = onSeatValue;
        copy->onSeatText = onSeatText;
        copy->scoreMultiplierOn = scoreMultiplierOn;
        if (seats.Get() != nullptr)
        {
            // The copy keeps the slot layout: empty slots stay empty, so slot indexes mean the
            // same on both boards.
            copy->seats = Array<Ref<SeatPlayer>>::New(seats->get_Length());
            for (int32_t i = 0; i < seats->get_Length(); ++i)
                if (seats->at(i).Get() != nullptr)
                    copy->seats->at(i) = seats->at(i)->CopyFor(copy);
        }
        // The getters below run on this board, not on the copy, so a snapshot of a frozen board
        // passes its frozen values on. On a live board without a game they raise before the copy
        // is returned. A rate taken while seated is stored as 1 and stays 1 for the copy later on.
        copy->frozen = true;
        copy->frozenLevelIndex = GetLevelIndex();
        copy->frozenAttr16 = GetAttr16();
        copy->frozenAttr0 = GetAttr0();
        copy->frozenPlayerCount = GetPlayerCount();
        copy->frozenRate = GetRate();
        copy->frozenPlayerId = GetPlayerId();
        return copy;
    }

    // The list exists from construction and can be filled at once; count is a separate field that
    // nothing here ties to the list's length.
    TileEntryList::TileEntryList() { entries = New<System::Collections::Generic::List<Ref<System::Object>>>(); }
}

// The fields and public methods are named one by one; the private helpers SeatCount and
// SetPlayingSwitch have no entry.
QUORAX_REGISTER(game::TileSeatBoard, game::kGameImage)
{
    QUORAX_FIELD(wallFlag);
    QUORAX_FIELD(seats);
    QUORAX_FIELD(onSeatSwitch);
    QUORAX_FIELD(onSeatValue);
    QUORAX_FIELD(onSeatText);
    QUORAX_FIELD(scoreMultiplierOn);
    QUORAX_FIELD(frozen);
    QUORAX_FIELD(frozenLevelIndex);
    QUORAX_FIELD(frozenAttr16);
    QUORAX_FIELD(frozenAttr0);
    QUORAX_FIELD(frozenPlayerCount);
    QUORAX_FIELD(frozenRate);
    QUORAX_FIELD(frozenPlayerId);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_frozen);
    QUORAX_METHOD(set_frozen);
    QUORAX_METHOD(GetPlayerId);
    QUORAX_METHOD(GetLevelIndex);
    QUORAX_METHOD(GetAttr16);
    QUORAX_METHOD(GetAttr0);
    QUORAX_METHOD(GetPlayerCount);
    QUORAX_METHOD(HasPlayerAt);
    QUORAX_METHOD(GetRate);
    QUORAX_METHOD(BuildSeats);
    QUORAX_METHOD(RefreshSeats);
    QUORAX_METHOD(ClearSeats);
    QUORAX_METHOD(ApplySeatStates);
    QUORAX_METHOD(RefreshPlayStates);
    QUORAX_METHOD(Snapshot);
}

QUORAX_REGISTER(game::TileEntryList, game::kGameImage)
{
    QUORAX_FIELD(entries);
    QUORAX_FIELD(count);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::TileValuePair, game::kGameImage)
{
    QUORAX_FIELD(first);
    QUORAX_FIELD(second);
    QUORAX_CONSTRUCTOR();
}
