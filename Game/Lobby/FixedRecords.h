#pragma once
// [SECTION] The player's value records with a fixed native layout, converted by Marshal:
//   - tr_playerInfo, tr_playerInfoOfClub: their fields 'data' and 'time' have no native form,
//     so converting either way raises "Cannot marshal field 'data' of type 'tr_playerInfo'."
//     (and 'time' of 'tr_playerInfoOfClub').
//   - FixedRecord48: int32 at 0, 40 bytes at 4, int32 at 44.
//   - FixedRecord370: an 8-byte value at 0 (one unit), int32 at 8, byte arrays of 51 at 12,
//     51 at 63 and 256 at 114.
// A byte array shorter than its declared length is refused, a longer one cut, a null one
// writes zeros; back from native every array comes at its declared length. The
// bytes are carried as they are (no text encoding).

#include "Game/GameImages.h"

namespace game
{
    struct tr_playerInfo
    {
        QUORAX_STRUCT(tr_playerInfo, "", "tr_playerInfo")
        static constexpr const char* kTextPrefix = "tr_playerInfo ";
        Ref<System::String> ToString();

        int32_t id;
        Ref<Array<uint8_t>> data;
    };

    struct tr_playerInfoOfClub
    {
        QUORAX_STRUCT(tr_playerInfoOfClub, "", "tr_playerInfoOfClub")
        int32_t id;
        Ref<System::String> time;
    };

    struct FixedRecord48
    {
        QUORAX_STRUCT(FixedRecord48, "", "FixedRecord48")
        static constexpr int32_t kBytesLength = 40;
        int32_t first;
        Ref<Array<uint8_t>> bytes;
        int32_t second;
    };

    struct FixedRecord370
    {
        QUORAX_STRUCT(FixedRecord370, "", "FixedRecord370")
        static constexpr int32_t kFirstLength = 51;
        static constexpr int32_t kSecondLength = 51;
        static constexpr int32_t kThirdLength = 256;
        // The argument is not used; the arrays are made at their declared lengths.
        static FixedRecord370 Create(int32_t unused);

        int64_t value;
        int32_t number;
        Ref<Array<uint8_t>> first;
        Ref<Array<uint8_t>> second;
        Ref<Array<uint8_t>> third;
    };
}
