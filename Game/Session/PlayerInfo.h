#pragma once
// [SECTION] PlayerInfo: the lobby's player record of the user and of each player at a table:
// the message record (PlayerInfoBase: seat = Place, player id = UserId, second id =
// PlayerId (SecondaryId, set where a table's records are copied in), display name =
// AvatarUrl, bank balance and points = ValueA and ValueB, state = Kind, substate = ValueC,
// card balance = ValueD, extra values = Marks, appearance code = LookCode, grade = ValueE,
// location = Extra), the table fields the games read (the server seat is the record's Place;
// Countdown -1 is none) and a cache of the level of its last experience value. Attr0 ..
// Attr18 are the server's integer attributes the games read by kind (GameBase.GetPlayerNumber).
//   - GetLevel: 1 for an experience of 0 or less; otherwise LevelTable's level, kept until
//     the experience changes.
//   - GetDisplayScore: the player's score in the room while the user is seated at a table
//     (the user's TableValue above 0), else Coins; 0 when the room has no scores or does not
//     know the player.
//   - CopyFrom copies every field but PlayerId, ValueC, Counter and LookCode (and leaves the
//     level cache); the location goes through SetExtra, which keeps province, city and
//     district.

#include "Game/Session/Pack/PackRecords.h"

namespace game
{
    class PlayerInfo : public PlayerInfoBase
    {
        QUORAX_CLASS(PlayerInfo, "", "PlayerInfo", PlayerInfoBase)

    public:
        PlayerInfo();
        int32_t GetLevel();
        int64_t GetDisplayScore();

        // AttrA to AttrD in decimal, joined by ",".
        Ref<System::String> GetAttrText();
        // The four extra values (Marks) in decimal, joined by the record separator ("/").
        Ref<System::String> GetExtraValuesText();
        int64_t get_Coins() { return Coins; }
        void set_Coins(int64_t value) { Coins = value; }
        void AddCoins(int32_t delta) { Coins += (int64_t)delta; }
        // Coins, card balance, bank balance, points and the extra values of another record.
        void UpdateFrom(Ref<PlayerInfoBase> other);
        void CopyFrom(Ref<PlayerInfoBase> other);

        int32_t SecondaryId;
        int32_t SubState;
        int32_t LevelIndex;
        int32_t Countdown;
        bool IsCurrentSeat;
        bool AutoPlay;
        Ref<System::String> ExtraText;
        int32_t AttrA;
        int32_t AttrB;
        int32_t AttrC;
        int32_t AttrD;
        int32_t Attr0;
        int32_t Attr5;
        int32_t Attr7;
        int32_t Attr16;
        int32_t Attr17;
        int32_t Attr18;
        int32_t levelExperience;  // the experience cachedLevel belongs to; -1 none
        int32_t cachedLevel;
        int32_t Flag;  // 1 marks the seat status view's second state marker
    };
}
