/*
 * Turns a signed amount into a short text by choosing a unit from its size, scaling it as a float
 * and trimming the formatted number. The three functions call one another in that order and share
 * no state.
 */
#include "Game/Games/CardGame5/AmountFormat.h"

#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    Ref<System::String> AmountFormat::ToShortText(int64_t amount)
    {
        constexpr int64_t kPlainLimit = 9999, kTenThousandsLimit = 99999999, kTen4 = 10000;
        // Testing against both signed limits avoids negating the amount, which would overflow for
        // the smallest int64_t.
        if (amount >= -kPlainLimit && amount <= kPlainLimit)
            return System::ToString(amount);
        if (amount >= -kTenThousandsLimit && amount <= kTenThousandsLimit)
            return System::String::Concat(TenThousandsText(amount), Ref<System::String>(QuoraxStringNew(kTenThousands)));
        // 120000000 becomes 12000 here, then 1.2 in TenThousandsText, and "1.20" is trimmed to
        // "1.2" before the unit.
        return System::String::Concat(TenThousandsText(amount / kTen4), Ref<System::String>(QuoraxStringNew(kHundredMillions)));
    }

    Ref<System::String> AmountFormat::TenThousandsText(int64_t value) { return TrimmedNumber(static_cast<float>(value) / 10000.0f); }

    Ref<System::String> AmountFormat::TrimmedNumber(float value)
    {
        Ref<System::String> text = System::ToString(value, Ref<System::String>(QuoraxStringNew(kNumberFormat)));
        int32_t length = text->get_Length();
        // Without a point the trailing zeros are significant: "100" must not shrink to "1".
        if (text->IndexOf(u'.') < 0)
            return text;
        while (length > 0 && text->get_Chars(length - 1) == u'0')
            --length;
        if (length > 0 && text->get_Chars(length - 1) == u'.')
            --length;
        return text->Substring(0, length);
    }
}

QUORAX_REGISTER(game::AmountFormat, game::kGameImage)
{
    QUORAX_METHOD(ToShortText);
    QUORAX_METHOD(TenThousandsText);
    QUORAX_METHOD(TrimmedNumber);
}
