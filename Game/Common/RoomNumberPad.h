#pragma once
// [SECTION] RoomNumberPad: the digit pad on which a player types a room number, one text
// component per digit.
//   - AddDigit fills slot `position`; when that was the last slot and onComplete is set, the
//     slot texts joined in order are parsed and handed to onComplete, then the pad clears.
//     Without a handler a full pad ignores further digits.
//   - Backspace empties the last filled slot; Clear empties every slot.
// The room screen's key items call it: digits 0 to 9, -2 backspace, -1 clear. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System
{
    template<class... T> class Action;
}

namespace MorvaEngine::UI
{
    class Text;
}

namespace game
{
    class RoomNumberPad : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(RoomNumberPad, "", "RoomNumberPad", MorvaEngine::ManagedBehaviour)

    public:
        RoomNumberPad() {}
        void AddDigit(int32_t digit);
        void Backspace();
        void Clear();

        Ref<Array<Ref<MorvaEngine::UI::Text>>> slots;  // one per digit
        int32_t position;                              // the next slot to fill
        Ref<System::Action<int32_t>> onComplete;       // may be absent
    };
}
