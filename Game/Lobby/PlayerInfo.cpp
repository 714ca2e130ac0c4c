#include "Game/Lobby/PlayerInfo.h"

#include "Game/Session/Pack/LevelTable.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    // No experience is cached yet (experience is never -1 here: 0 or less answers 1).
    PlayerInfo::PlayerInfo()
    {
        CachedExperience = -1;
        Countdown = -1;
    }

    int32_t PlayerInfo::GetLevel()
    {
        if (Experience <= 0)
            return 1;
        if (Experience != CachedExperience)
        {
            CachedLevel = LevelTable::GetLevel(Experience);
            CachedExperience = Experience;
        }
        return CachedLevel;
    }

    Ref<System::String> PlayerInfo::GetAttrText()
    {
        Ref<System::String> separator = QUORAX_STR(",");
        return System::String::Concat(System::String::Concat(System::ToString(AttrA), separator, System::ToString(AttrB)),
                                      System::String::Concat(separator, System::ToString(AttrC), separator), System::ToString(AttrD));
    }

    Ref<System::String> PlayerInfo::GetWornText()
    {
        Ref<Array<Ref<System::String>>> parts = Array<Ref<System::String>>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            parts->at(i) = System::ToString(Marks->at(i));
        return System::String::Join(QUORAX_STR("/"), parts);
    }
}

QUORAX_REGISTER(game::PlayerInfo, game::kGameImage)
{
    QUORAX_FIELD(SecondaryId);
    QUORAX_FIELD(SubState);
    QUORAX_FIELD(LevelIndex);
    QUORAX_FIELD(Countdown);
    QUORAX_FIELD(IsCurrentSeat);
    QUORAX_FIELD(AutoPlay);
    QUORAX_FIELD(ExtraText);
    QUORAX_FIELD(AttrA);
    QUORAX_FIELD(AttrB);
    QUORAX_FIELD(AttrC);
    QUORAX_FIELD(AttrD);
    QUORAX_FIELD(Attr0);
    QUORAX_FIELD(Attr5);
    QUORAX_FIELD(Attr7);
    QUORAX_FIELD(Attr16);
    QUORAX_FIELD(Attr17);
    QUORAX_FIELD(Attr18);
    QUORAX_FIELD(CachedExperience, QUORAX_PRIVATE);
    QUORAX_FIELD(CachedLevel, QUORAX_PRIVATE);
    QUORAX_FIELD(Flag);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetLevel);
    QUORAX_METHOD(GetAttrText);
    QUORAX_METHOD(GetWornText);
    QUORAX_METHOD(get_Coins);
    QUORAX_METHOD(set_Coins);
}
