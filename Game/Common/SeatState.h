#pragma once
// [SECTION] SeatState: one seat's state record, 72 bytes in an array (two texts, ten int32, a
// text, two int32). The games index it by view position - 1; the construction values are
// the defaults below and `state` -1. Games reset a record by assigning SeatState().
// SeatStateNative is its form for native code, same size and order: the texts become
// NUL-terminated UTF-8 copies in unmanaged memory (made by ToNative, null for a null text)
// that only FreeNative releases.

#include "Game/GameImages.h"

namespace game
{
    struct SeatState
    {
        QUORAX_STRUCT(SeatState, "", "SeatState")
        static constexpr const char* kDefaultNickname = "0";
        static constexpr const char* kDefaultComposedText = "-";

        SeatState();

        Ref<System::String> extraText;
        Ref<System::String> nickname;
        int32_t voiceKind;  // the voice set of the seat's announcements
        int32_t score;      // the player's coins
        int32_t timeValue;
        int32_t level;
        int32_t state;       // the player's state code
        int32_t numberC;
        int32_t timerOn;     // the seat timer runs while above 0
        int32_t timerTicks;  // ticks of the running seat timer
        int32_t waitTicks;   // seconds the seat's timer object stays shown
        int32_t spare;
        Ref<System::String> composedText;
        int32_t badgeTicks;   // the two countdowns of the own badge panel
        int32_t settleTicks;
    };
    static_assert(sizeof(SeatState) == 72, "a seat state is 72 bytes in an array");

    struct SeatStateNative
    {
        char* extraText;
        char* nickname;
        int32_t voiceKind;  // the voice set of the seat's announcements
        int32_t score;      // the player's coins
        int32_t timeValue;
        int32_t level;
        int32_t state;
        int32_t numberC;
        int32_t timerOn;
        int32_t timerTicks;
        int32_t waitTicks;
        int32_t spare;
        char* composedText;
        int32_t badgeTicks;
        int32_t settleTicks;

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
