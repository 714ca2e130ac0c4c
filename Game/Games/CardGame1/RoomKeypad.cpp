/*
 * Collects a number digit by digit into a fixed row of texts and reports it once the row is full.
 * Count is both the number of filled texts and the index of the next free one, so typing, deleting
 * and clearing must keep the two in step.
 */
#include "Game/Games/CardGame1/RoomKeypad.h"

#include "Game/Common/CallRecord.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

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

    void RoomKeypad::TypeDigit(int32_t digit)
    {
        if (Count >= Digits->get_Length())
            return;
        Digits->at(Count++) = System::ToString(digit);
        // Count is already final here, so the callback may call Clear. The number loses leading
        // zeros: 0, 1, 2 arrives as 12.
        if (Count == Digits->get_Length() && Completed.Get() != nullptr)
            Completed->Invoke(System::Parse<int32_t>(get_EnteredText()));
    }

    void RoomKeypad::DeleteLast()
    {
        if (Count > 0)
            Digits->at(--Count) = System::String::Empty();
    }

    Ref<System::String> RoomKeypad::get_EnteredText()
    {
        Ref<System::String> text = System::String::Empty();
        for (int32_t i = 0; i < Count; ++i)
            text = System::String::Concat(text, Digits->at(i));
        return text;
    }
}

QUORAX_REGISTER(game::RoomKeypad, game::kGameImage)
{
    QUORAX_FIELD(Completed);
    QUORAX_FIELD(Count);
    QUORAX_FIELD(Digits);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Clear);
    QUORAX_METHOD(TypeDigit);
    QUORAX_METHOD(DeleteLast);
    QUORAX_METHOD(get_EnteredText);
}
