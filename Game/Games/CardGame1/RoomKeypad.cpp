#include "Game/Games/CardGame1/RoomKeypad.h"

#include "Game/Common/CallRecord.h"
#include "Platform/ClassLibrary/Action.h"

namespace game
{
    void RoomKeypad::Clear()
    {
        Count = 0;
        if (Digits.Get() != nullptr)
            for (int32_t i = 0; i < Digits->get_Length(); ++i)
                Digits->at(i) = System::String::Empty();
        CallRecord::Add(QUORAX_STR("RoomKeypad.Clear()"));
    }
}

QUORAX_REGISTER(game::RoomKeypad, game::kGameImage)
{
    QUORAX_FIELD(Completed);
    QUORAX_FIELD(Count);
    QUORAX_FIELD(Digits);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Clear);
}
