#pragma once
// [SECTION] SeatViewGroup: the seat views of a table. First cut:
//   - ToViewIndex: the server seat to view slot mapping, (seat + offset + count - mySeat) mod
//     count with the truncating remainder; a count of 0 raises DivideByZeroException;
//   - the element array of seat views and SetAnimInt on one of them (a bad index does
//     nothing); a seat view sets an integer parameter on its animator when it has one and
//     keeps the seated state the table gives it.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class Animator;
}

namespace game
{
    class SeatView : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SeatView, "", "SeatView", MorvaEngine::ManagedBehaviour)

    public:
        SeatView() {}
        void SetAnimInt(int32_t id, int32_t value);
        void SetSeated(bool value) { seated = value; }

        Ref<MorvaEngine::Animator> animator;
        bool seated;
    };

    class SeatViewGroup final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SeatViewGroup, "", "SeatViewGroup", MorvaEngine::ManagedBehaviour)

    public:
        SeatViewGroup() {}
        static int32_t ToViewIndex(int32_t seat, int32_t offset, int32_t mySeat, int32_t count);
        int32_t get_Count() { return seats.Get() != nullptr ? seats->get_Length() : 0; }
        void SetAnimInt(int32_t index, int32_t id, int32_t value);

        Ref<Array<Ref<SeatView>>> seats;
    };
}
