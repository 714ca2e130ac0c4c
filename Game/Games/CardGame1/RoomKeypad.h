#pragma once
// [SECTION] RoomKeypad: the room-number keypad. First cut: the entered count, the digit texts
// and Clear (count 0, every digit text empty), which also records "RoomKeypad.Clear()";
// TypeDigit fills the next digit text (nothing once every text holds one) and, when that was
// the last, hands the entered number to Completed; DeleteLast empties the last filled text.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class RoomKeypad : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(RoomKeypad, "", "RoomKeypad", MorvaEngine::ManagedBehaviour)

    public:
        RoomKeypad() {}
        void Clear();
        void TypeDigit(int32_t digit);
        void DeleteLast();
        Ref<System::String> get_EnteredText();

        Ref<System::Action<int32_t>> Completed;  // the completion callback
        int32_t Count;
        Ref<Array<Ref<System::String>>> Digits;
    };
}
