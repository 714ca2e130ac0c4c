#pragma once
// [SECTION] PlayerInfo: the lobby's player record: the message record, the table fields the
// games read (the server seat is the record's Place; Countdown -1 is none) and a cache of
// the level of its last experience value. Attr0 .. Attr18 are the server's integer
// attributes the games read by kind (GameBase.GetPlayerNumber).

#include "Game/Session/Pack/PackRecords.h"

namespace game
{
    class PlayerInfo : public PlayerInfoBase
    {
        QUORAX_CLASS(PlayerInfo, "", "PlayerInfo", PlayerInfoBase)

    public:
        PlayerInfo();
        // 1 for an experience of 0 or less; otherwise LevelTable's level, kept until the
        // experience changes.
        int32_t GetLevel();

        // AttrA to AttrD in decimal, joined by ",".
        Ref<System::String> GetAttrText();
        // The four worn values (Marks) in decimal, joined by "/".
        Ref<System::String> GetWornText();
        int64_t get_Coins() { return Coins; }
        void set_Coins(int64_t value) { Coins = value; }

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
        int32_t CachedExperience;
        int32_t CachedLevel;
        int32_t Flag;  // 1 marks the seat status view's second state marker
    };
}
