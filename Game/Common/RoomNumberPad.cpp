/*
 * Fills and empties the digit slots through position, which always names the next free slot.
 */
#include "Game/Common/RoomNumberPad.h"

#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    void RoomNumberPad::AddDigit(int32_t digit)
    {
        const int32_t count = slots->get_Length();
        // Without a handler, position reaches count after the last digit and stays there until
        // Backspace or Clear.
        if (position >= count)
            return;
        slots->at(position)->set_text(System::ToString(digit));
        if (position == count - 1 && onComplete.Get() != nullptr)
        {
            Ref<System::String> joined = System::String::Empty();
            for (int32_t i = 0; i < count; ++i)
                joined = System::String::Concat(joined, slots->at(i)->get_text());
            // Parsing drops leading zeros: slots "0", "4", "2" arrive as 42. The handler runs
            // while the slots still show their digits.
            onComplete->Invoke(System::Parse<int32_t>(joined));
            Clear();
            // Skips the increment below, which would leave position at 1 on an empty pad.
            return;
        }
        position += 1;
    }

    void RoomNumberPad::Backspace()
    {
        if (position < 1)
            return;
        // Steps back first, since position is one past the last filled slot.
        position -= 1;
        slots->at(position)->set_text(System::String::Empty());
    }

    void RoomNumberPad::Clear()
    {
        position = 0;
        for (int32_t i = 0; i < slots->get_Length(); ++i)
            slots->at(i)->set_text(System::String::Empty());
    }
}

QUORAX_REGISTER(game::RoomNumberPad, game::kGameImage)
{
    QUORAX_FIELD(slots);
    QUORAX_FIELD(position);
    QUORAX_FIELD(onComplete);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(AddDigit);
    QUORAX_METHOD(Backspace);
    QUORAX_METHOD(Clear);
}
