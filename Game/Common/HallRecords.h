#pragma once
// [SECTION] The hall's small row records.
//   - NameAmountRecord: a name with an amount and a number (an award the hall shows).
//   - PlaceholderRow: a blank room-list row, one array of six integers (its seats), all zero
//     when made.

#include "Game/GameImages.h"

namespace game
{
    class NameAmountRecord final : public System::Object
    {
        QUORAX_CLASS(NameAmountRecord, "", "NameAmountRecord", System::Object)

    public:
        NameAmountRecord() : amount(0), number(0) {}
        Ref<System::String> name;
        int64_t amount;
        int32_t number;
    };

    class PlaceholderRow final : public System::Object
    {
        QUORAX_CLASS(PlaceholderRow, "", "PlaceholderRow", System::Object)

    public:
        static constexpr int32_t kSeatCount = 6;
        PlaceholderRow() { seats = Array<int32_t>::New(kSeatCount); }
        Ref<Array<int32_t>> seats;
    };
}
