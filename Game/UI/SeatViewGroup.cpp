#include "Game/UI/SeatViewGroup.h"

#include "Managed/Api/Animation/Animator.h"

namespace game
{
    void SeatView::SetAnimInt(int32_t id, int32_t value)
    {
        if (MorvaEngine::Object::op_Implicit(animator))
            animator->SetInteger(id, value);
    }

    int32_t SeatViewGroup::ToViewIndex(int32_t seat, int32_t offset, int32_t mySeat, int32_t count)
    {
        return Rem(seat + offset + count - mySeat, count);
    }

    void SeatViewGroup::SetAnimInt(int32_t index, int32_t id, int32_t value)
    {
        if (index < 0 || index >= get_Count() || !MorvaEngine::Object::op_Implicit(seats->at(index)))
            return;
        seats->at(index)->SetAnimInt(id, value);
    }
}

QUORAX_REGISTER(game::SeatView, game::kGameImage)
{
    QUORAX_FIELD(animator);
    QUORAX_FIELD(seated);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetAnimInt);
    QUORAX_METHOD(SetSeated);
}

QUORAX_REGISTER(game::SeatViewGroup, game::kGameImage)
{
    QUORAX_FIELD(seats);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ToViewIndex);
    QUORAX_METHOD(get_Count);
    QUORAX_METHOD(SetAnimInt);
}
