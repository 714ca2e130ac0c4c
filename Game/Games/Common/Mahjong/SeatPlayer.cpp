/*
 * Builds and keeps the data of one seat, and turns a hand's integer array into records ordered by
 * screen slot. Refresh finds the player id and hands it to SetPlayer, which goes on to SetUserId
 * and from there to SetNickname; on a live table coins, level and the status flag follow through
 * SetNumber and SetFlag. ResumeState decides the source: the room record during playback, the
 * GameBase values otherwise. slot is the place on screen and seat the scaled server seat used for
 * lookups, so the two must not be swapped. SeatPlayer and HandRecord share one seat-to-slot rule
 * and have to change together.
 */
#include "Game/Games/Common/Mahjong/SeatPlayer.h"

#include "Game/Session/GameBase.h"
#include "Game/Common/GameText.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/MahjongGame.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/DataTables.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/HashSet.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    namespace
    {
        constexpr const char* kBadSlotLog = "A seat player's slot is out of range: ";
        constexpr const char* kBadSlotBaseLog = ", base seat ";
        constexpr const char* kRefreshFailedLog = "Seat player refresh failed at step ";
        constexpr const char* kRefreshErrorLog = ": ";
        // ToText pairs these labels with its values by index, so both lists need the same order
        // and length.
        constexpr const char* kTextLabels[7] = { "nickname=", " playerId=", " userId=", " seat=", " slot=", " coins=", " playerState=" };

        // The refresh steps, as its failure log names them.
        enum RefreshStep : int32_t
        {
            // The numbers do not follow the running order: a live refresh passes 0, 5, then 2 or
            // 4, then 6 and 7, while a resuming one goes from 0 to 1 and ends. A log that names
            // step 2 therefore means the player was already set.
            kStepStart = 0,
            kStepRestore = 1,
            kStepSessionCoins = 2,
            kStepAttributeCoins = 4,
            kStepPlayer = 5,
            kStepLevel = 6,
            kStepStatus = 7,
        };

        // Asked anew at each use, so a seat stores no mode of its own and follows the playback
        // flag when it changes.
        bool SeatPlayerResuming() { return ResumeState::get_Instance()->isPlayback; }

        // The room record's member sitting at a seat: its index, or -1.
        int32_t RecordMember(int32_t seat)
        {
            Ref<RoomInfo> room = ResumeState::get_Instance()->GetRoomRecord();
            return SessionController::IndexOf(room->MemberSeats, seat);
        }
    }

    // [SECTION] SeatPlayer

    SeatPlayer::SeatPlayer(int32_t serverSeat, int32_t baseSeat_, Ref<TileSeatBoard> owner_)
    {
        playerId = kNoPlayer;
        // Slots run against the server seats: with base seat 1, server seat 1 gets slot 0, seat 0
        // gets 1, seat 3 gets (1 - 3 + 4) % 4 = 2 and seat 2 gets 3.
        slot = (baseSeat_ - serverSeat + 4) % 4;
        // The remainder keeps the sign of its left side, so a server seat more than 4 above the
        // base falls below 0: base 0 and seat 5 give -1.
        if (slot < 0 || slot > 3)
            LevelLog::Error(String::Concat(Text(kBadSlotLog), System::ToString(slot), Text(kBadSlotBaseLog), System::ToString(baseSeat_)));
        baseSeat = baseSeat_;
        // The slot above needs the raw server seat; only the stored seat is scaled, and that one
        // goes to the player and room lookups.
        seat = SeatUtil::ScaleForMode(serverSeat);
        owner = owner_;
    }

    // The field is written before the callback runs, so a handler that reads the seat back finds
    // the new value. Without a board, or without this callback on it, the value is still stored.
    void SeatPlayer::SetFlag(int32_t code, bool& field, bool value)
    {
        const bool changed = field != value;
        field = value;
        if (changed && owner.Get() != nullptr && owner->onSeatSwitch.Get() != nullptr)
            owner->onSeatSwitch->Invoke(slot, code, value);
    }

    // Works as SetFlag does, through the number callback: coins going from 500 to 450 send (slot,
    // 3, 450).
    void SeatPlayer::SetNumber(int32_t code, int32_t& field, int32_t value)
    {
        const bool changed = field != value;
        field = value;
        if (changed && owner.Get() != nullptr && owner->onSeatValue.Get() != nullptr)
            owner->onSeatValue->Invoke(slot, code, value);
    }

    // The comparison is by content, so the same name in another string object is stored without an
    // announcement.
    void SeatPlayer::SetNickname(Ref<String> value)
    {
        const bool changed = !String::op_Equality(nickname, value);
        nickname = value;
        if (changed && owner.Get() != nullptr && owner->onSeatText.Get() != nullptr)
            owner->onSeatText->Invoke(slot, kCodeNickname, value);
    }

    void SeatPlayer::SetUserId(int32_t value)
    {
        // An unchanged id ends here, so calling this again for the same user does not read the
        // nickname again.
        if (userId == value)
            return;
        userId = value;
        if (SeatPlayerResuming())
            SetNickname(SessionController::MemberNameAtSeat(seat));
        else
            SetNickname(GameBase::GetPlayerText(value, kTextNickname));
        if (owner.Get() != nullptr && owner->onSeatValue.Get() != nullptr)
            owner->onSeatValue->Invoke(slot, kCodeUserId, value);
    }

    // playerState and playerId are set ahead of SetUserId, because the handlers it calls may read
    // them. These two have no change code: if the user id stays the same, nobody is told that they
    // changed.
    void SeatPlayer::SetPlayer(int32_t id)
    {
        if (SeatPlayerResuming())
        {
            // One index serves both lists: MemberSeats is searched for the seat, and Members is
            // read at the place found.
            const int32_t member = RecordMember(seat);
            Ref<RoomInfo> room = ResumeState::get_Instance()->GetRoomRecord();
            playerState = room->MemberSeats->at(member);
            playerId = id;
            SetUserId(room->Members->at(member)->UserId);
            return;
        }
        playerState = GameBase::GetPlayerNumber(id, kAttrState);
        playerId = id;
        SetUserId(GameBase::GetPlayerNumber(id, kAttrUserId));
    }

    // Each step is noted before its calls so that the catch can name it. Values set before a
    // failure stay set and announced; the later ones keep their old contents.
    void SeatPlayer::Refresh()
    {
        int32_t step = kStepStart;
        try
        {
            if (SeatPlayerResuming())
            {
                step = kStepRestore;
                const int32_t member = RecordMember(seat);
                // During playback the user id is passed as the player id, so playerId then holds a
                // user id. The early return leaves coins, level and the status flag as they were.
                SetPlayer(ResumeState::get_Instance()->GetRoomRecord()->Members->at(member)->UserId);
                return;
            }
            // Slot 0 is the user's own place, so its id is asked for directly and not looked up by
            // seat.
            const int32_t id = slot == 0 ? GameBase::GetMyPlayerId() : GameBase::GetPlayerIdAt(seat);
            step = kStepPlayer;
            SetPlayer(id);
            Ref<SessionController> session = SessionController::Instance;
            if (session.Get() != nullptr && session->get_IsSeated())
            {
                step = kStepSessionCoins;
                SetCoins(SessionController::TotalForSeat(seat));
            }
            else
            {
                step = kStepAttributeCoins;
                SetCoins(GameBase::GetPlayerNumber(id, kAttrCoins));
            }
            step = kStepLevel;
            SetLevel(GameUtil::FindRangeIndex(GameBase::GetPlayerNumber(id, kAttrLevel)));
            step = kStepStatus;
            SetStatusFlag(GameBase::GetPlayerNumber(id, kAttrStatus) == 1);
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            LevelLog::Info(String::Concat(Text(kRefreshFailedLog), System::ToString(step), Text(kRefreshErrorLog), w.Exception()->get_Message()));
        }
    }

    // With 1000 coins, a hand score of -20 and a rate of 5 the result is 1000 - 100 = 900. With
    // the switch off or no board it is 1000: the hand score is then left out altogether.
    int32_t SeatPlayer::GetScore()
    {
        if (owner.Get() != nullptr && owner->scoreMultiplierOn)
            return coins + handScore * owner->GetRate();
        return coins;
    }

    // During playback a stored player id is enough. Otherwise a current table must exist too, and
    // for a slot other than 0 the user's own attribute 0 must not be negative.
    bool SeatPlayer::IsSeated()
    {
        if (SeatPlayerResuming())
            return playerId != kNoPlayer;
        if (MahjongTable::get_Current().Get() == nullptr)
            return false;
        return playerId != kNoPlayer && (GameBase::GetPlayerNumber(GameBase::GetMyPlayerId(), 0) >= 0 || slot == 0);
    }

    // Asks the live table about the player now at the seat, by kAttrSeated. The stored statusFlag
    // comes from kAttrStatus and plays no part here.
    bool SeatPlayer::IsStatusSet() { return GameBase::GetPlayerNumber(GameBase::GetPlayerIdAt(seat), kAttrSeated) == 1; }

    Ref<String> SeatPlayer::ToText()
    {
        Ref<String> values[7] = { nickname,
                                  System::ToString(playerId),
                                  System::ToString(userId),
                                  System::ToString(seat),
                                  System::ToString(slot),
                                  System::ToString(coins),
                                  System::ToString(playerState) };
        Ref<String> text = String::Empty();
        for (int32_t i = 0; i < 7; ++i)
            text = String::Concat(text, Text(kTextLabels[i]), values[i]);
        return text;
    }

    // The fields are written directly and not through the setters, so neither board is called.
    // seat is already scaled and is copied as it stands. A field added to the class has to be
    // added here too, or copies lose it.
    Ref<SeatPlayer> SeatPlayer::CopyFor(Ref<TileSeatBoard> other)
    {
        Ref<SeatPlayer> copy = New<SeatPlayer>();
        copy->owner = other;
        copy->playerState = playerState;
        copy->baseSeat = baseSeat;
        copy->seat = seat;
        copy->slot = slot;
        copy->statusFlag = statusFlag;
        copy->markA = markA;
        copy->markB = markB;
        copy->markC = markC;
        copy->markD = markD;
        copy->handScore = handScore;
        copy->userId = userId;
        copy->slotValue = slotValue;
        copy->playerId = playerId;
        copy->coins = coins;
        copy->level = level;
        copy->nickname = nickname;
        return copy;
    }

    // [SECTION] TileCodes

    TileCodes::TileCodes()
    {
        winds = New<CodeSet>();
        dragons = New<CodeSet>();
        honours = New<CodeSet>();
        // honours is the union of the other two sets and is filled in the same loops to stay in
        // step with them. Codes 75 and 76 are in none of the three.
        for (int32_t code : { 71, 72, 73, 74 })
        {
            winds->Add(code);
            honours->Add(code);
        }
        for (int32_t code : { 77, 78, 79 })
        {
            dragons->Add(code);
            honours->Add(code);
        }
    }

    int32_t TileCodes::NextTileCode(int32_t code) { return SeatUtil::NextTileCode(code); }

    // [SECTION] HandRecord

    HandRecord::HandRecord() { seats = Array<Ref<HandSeatRecord>>::New(4); }

    HandRecord::HandRecord(Ref<Array<int32_t>> data, int32_t baseSeat)
    {
        if (data->get_Length() < kMinLength)
            Throw(New<System::IndexOutOfRangeException>());
        indicator = static_cast<uint8_t>(data->at(kIndicatorIndex));
        // The dealer is kept as sent and is not turned into a slot, unlike the seat entries below.
        dealer = data->at(kDealerIndex);
        seats = Array<Ref<HandSeatRecord>>::New(4);
        const int32_t players = SeatUtil::get_playerCount();
        for (int32_t k = 0; k < 4; ++k)
        {
            Ref<HandSeatRecord> entry = New<HandSeatRecord>();
            // Stored before the seat is checked, so the slot of a seat that takes no part holds an
            // unfilled record and not null.
            seats->at(k) = entry;
            // Undoes the SeatPlayer formula, with k as the slot: base 1 and slot 2 give server
            // seat (1 - 2 + 4) % 4 = 3, and seat 3 leads back to slot 2.
            const int32_t c = (baseSeat - k + 4) % 4;
            // Three players use server seats 0 to 2, two players use 0 and 2. With base 0, three
            // players leave slot 1 (seat 3) unfilled, and two players leave slots 1 and 3.
            if (!(players == 4 || (players == 3 && c <= 2) || (players == 2 && c % 2 == 0)))
                continue;
            const int32_t j = SeatUtil::ScaleForMode(c);
            // Each block is indexed by the scaled seat: scaled seat 2 has its amount at index 8
            // and its flag at 12.
            entry->amount = data->at(j + kAmountStart);
            entry->flag = data->at(j + kFlagStart) > 0;
            entry->extra = data->at(j + kExtraStart);
        }
    }

    // Worked out from the indicator at each call, so there is no second value to keep in step.
    int32_t HandRecord::GetWildTile() { return SeatUtil::NextTileCode(indicator); }

    HandSummary::HandSummary() : pair(Array<int32_t>::New(kPairLength)), seats(Array<Ref<SummarySeatRecord>>::New(kSeatCount)) {}

    Ref<System::String> TileTable::GetName(int32_t key) { return DataTables::GetText(kTable, kNameColumn, key); }
    int32_t TileTable::GetNumber(int32_t key) { return DataTables::GetInt(kTable, kNumberColumn, key); }
}

QUORAX_REGISTER(game::SeatPlayer, game::kGameImage)
{
    // The list names the class's fields one for one, in the order of their declaration.
    QUORAX_FIELD(owner);
    QUORAX_FIELD(playerState);
    QUORAX_FIELD(baseSeat);
    QUORAX_FIELD(seat);
    QUORAX_FIELD(slot);
    QUORAX_FIELD(statusFlag);
    QUORAX_FIELD(markA);
    QUORAX_FIELD(markB);
    QUORAX_FIELD(markC);
    QUORAX_FIELD(markD);
    QUORAX_FIELD(handScore);
    QUORAX_FIELD(userId);
    QUORAX_FIELD(slotValue);
    QUORAX_FIELD(playerId);
    QUORAX_FIELD(coins);
    QUORAX_FIELD(level);
    QUORAX_FIELD(nickname);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int32_t, int32_t, Ref<game::TileSeatBoard>);
    QUORAX_METHOD(SetStatusFlag);
    QUORAX_METHOD(SetMarkA);
    QUORAX_METHOD(SetMarkB);
    QUORAX_METHOD(SetMarkC);
    QUORAX_METHOD(SetMarkD);
    QUORAX_METHOD(SetHandScore);
    QUORAX_METHOD(SetSlotValue);
    QUORAX_METHOD(SetCoins);
    QUORAX_METHOD(SetLevel);
    QUORAX_METHOD(SetNickname);
    QUORAX_METHOD(SetUserId);
    QUORAX_METHOD(SetPlayer);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(GetScore);
    QUORAX_METHOD(IsSeated);
    QUORAX_METHOD(IsStatusSet);
    QUORAX_METHOD(ToText);
    QUORAX_METHOD(get_PlayerId);
    QUORAX_METHOD(get_slot);
    QUORAX_METHOD(get_seat);
    QUORAX_METHOD(get_nickname);
}
QUORAX_REGISTER(game::TileCodes, game::kGameImage)
{
    QUORAX_FIELD(winds);
    QUORAX_FIELD(dragons);
    QUORAX_FIELD(honours);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(NextTileCode);
}
QUORAX_REGISTER(game::HandSeatRecord, game::kGameImage)
{
    QUORAX_FIELD(amount);
    QUORAX_FIELD(flag);
    QUORAX_FIELD(extra);
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(game::HandRecord, game::kGameImage)
{
    QUORAX_FIELD(indicator);
    QUORAX_FIELD(dealer);
    QUORAX_FIELD(seats);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<Array<int32_t>>, int32_t);
    QUORAX_METHOD(GetWildTile);
}
QUORAX_REGISTER(game::SummarySeatRecord, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::HandSummary, game::kGameImage)
{
    QUORAX_FIELD(pair);
    QUORAX_FIELD(seats);
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(game::TileTable, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetName);
    QUORAX_METHOD(GetNumber);
}
