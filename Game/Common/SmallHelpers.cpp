/*
 * Shows short rows of numbers through sprite digits and assigns colours only on a real change.
 * NumberRow holds no state beyond its Digits array and hides a digit by passing kHidden down to
 * SpriteNumber::Show. The registrations at the end list these types for the runtime.
 */
#include "Game/Common/SmallHelpers.h"

#include "Game/Common/SpriteNumber.h"

namespace game
{
    void NumberRow::Show(Ref<NumberRowRecord> record)
    {
        // Digits needs four entries here; unlike ShowAt, this path checks neither the array nor
        // its entries.
        for (int32_t i = 0; i < 3; ++i)
            Digits->at(i)->Show(record->values->at(i));
        Digits->at(3)->Show(record->kind == kKindWithFourth ? record->values->at(0) : kHidden);
    }

    void NumberRow::ShowAt(int32_t index, int32_t value)
    {
        // Index counts from 1: with index 2 and value 7, entry 1 shows 7 and the others hide.
        if (Digits.Get() == nullptr)
            return;
        for (int32_t i = 0; i < Digits->get_Length(); ++i)
            if (MorvaEngine::Object::op_Implicit(Digits->at(i)))
                Digits->at(i)->Show(i == index - 1 ? value : kHidden);
    }

    bool StructUtil::SetIfChanged(MorvaEngine::Color& value, float a, float b, float c, float d)
    {
        // The comparison is exact, so a NaN component counts as a change.
        if (value.r == a && value.g == b && value.b == c && value.a == d)
            return false;
        value = MorvaEngine::Color(a, b, c, d);
        return true;
    }
}

QUORAX_REGISTER(game::NumberRowRecord, game::kGameImage)
{
    QUORAX_FIELD(kind);
    QUORAX_FIELD(values);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::NumberRow, game::kGameImage)
{
    QUORAX_FIELD(Digits);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
    QUORAX_METHOD(ShowAt);
}

QUORAX_REGISTER(game::CardFieldAttribute, game::kGameImage)
{
    QUORAX_FIELD(Name);
    QUORAX_FIELD(Enabled);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Name);
    QUORAX_METHOD(set_Name);
    QUORAX_METHOD(get_Enabled);
    QUORAX_METHOD(set_Enabled);
}

QUORAX_REGISTER(game::StructUtil, game::kGameImage) { QUORAX_METHOD(SetIfChanged); }
