#pragma once
// [SECTION] SeatViewGroup: the seat views of a table. First cut: the server seat to view slot
// mapping, (seat + offset + count - mySeat) mod count with the truncating remainder; a count
// of 0 raises DivideByZeroException.

#include "Game/GameImages.h"

namespace game
{
    class SeatViewGroup final : public System::Object
    {
        QUORAX_CLASS(SeatViewGroup, "", "SeatViewGroup", System::Object)

    public:
        static int32_t ToViewIndex(int32_t seat, int32_t offset, int32_t mySeat, int32_t count);
    };
}
