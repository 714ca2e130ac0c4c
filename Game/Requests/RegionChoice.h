#pragma once
// [SECTION] RegionChoice: the player's home region as stored in the player preferences, a
// province and a city (a value record). Its native form holds two NUL-terminated UTF-8 copies
// in the same order, made by ToNative (null for a null text) and released only by FreeNative,
// which also nulls both pointers.

#include "Game/GameImages.h"

namespace game
{
    struct RegionChoice
    {
        QUORAX_STRUCT(RegionChoice, "", "RegionChoice")

        RegionChoice() {}
        RegionChoice(Ref<System::String> province, Ref<System::String> city) : Province(province), City(city) {}
        bool IsEmpty() const;  // either text null or empty

        Ref<System::String> Province;
        Ref<System::String> City;
    };

    struct RegionChoiceNative
    {
        char* Province;
        char* City;

        static void ToNative(const RegionChoice& choice, RegionChoiceNative& native);
        static RegionChoice FromNative(const RegionChoiceNative& native);
        static void FreeNative(RegionChoiceNative& native);
    };
    static_assert(sizeof(RegionChoiceNative) == sizeof(RegionChoice), "the native form keeps the record's size");
}
