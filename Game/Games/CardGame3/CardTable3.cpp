/*
 * Adds each pick to the call record as text with the picked number inside, and registers the class
 * and its method.
 */
#include "Game/Games/CardGame3/CardTable3.h"

#include "Game/Common/CallRecord.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    void CardTable3::OnPickAction(int32_t number)
    {
        CallRecord::Add(System::String::Concat(QUORAX_STR("CardTable3.OnPickAction("), System::ToString(number), QUORAX_STR(")")));
    }
}

QUORAX_REGISTER(game::CardTable3, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnPickAction);
}
