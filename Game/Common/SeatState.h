#pragma once
// [SECTION] SeatState: one seat's state record, 72 bytes in an array (two texts, ten int32, a
// text, a 64-bit number). What the numbers mean is each game's; the construction
// values are the defaults below and `mark` -1. Games reset a record by assigning SeatState().
// SeatStateNative is its form for native code, same size and order: the texts become
// NUL-terminated UTF-8 copies in unmanaged memory (made by ToNative, null for a null text)
// that only FreeNative releases.

#include "Game/GameImages.h"

namespace game
{
    struct SeatState
    {
        QUORAX_STRUCT(SeatState, "", "SeatState")
        static constexpr const char* kDefaultTextB = "0";
        static constexpr const char* kDefaultTextC = "-";

        SeatState();

        Ref<System::String> textA;
        Ref<System::String> textB;
        int32_t voiceKind;  // the voice set of the seat's announcements
        int32_t score;      // the player's coins
        int32_t timeValue;
        int32_t level;
        int32_t mark;
        int32_t valueC;
        int32_t valueD;
        int32_t valueE;
        int32_t valueF;
        int32_t valueG;
        Ref<System::String> textC;
        int64_t stamp;
    };
    static_assert(sizeof(SeatState) == 72, "a seat state is 72 bytes in an array");

    struct SeatStateNative
    {
        char* textA;
        char* textB;
        int32_t voiceKind;  // the voice set of the seat's announcements
        int32_t score;      // the player's coins
        int32_t timeValue;
        int32_t level;
        int32_t mark;
        int32_t valueC;
        int32_t valueD;
        int32_t valueE;
        int32_t valueF;
        int32_t valueG;
        char* textC;
        int64_t stamp;

        static void ToNative(const SeatState& state, SeatStateNative& native);
        static SeatState FromNative(const SeatStateNative& native);
        static void FreeNative(SeatStateNative& native);  // the copies; the pointers become null
    };
    static_assert(sizeof(SeatStateNative) == sizeof(SeatState), "the native form keeps the record's size");

    // A NUL-terminated UTF-8 copy of the text in unmanaged memory (null for null), and its
    // release, which nulls the pointer.
    char* CopyTextToNative(const Ref<System::String>& text);
    void FreeNativeText(char*& text);
}
