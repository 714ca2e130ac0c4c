#include "Game/Games/CardGame5/AmountFormat.h"

#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    Ref<System::String> AmountFormat::ToShortText(int64_t amount)
    {
        // Compared as magnitudes without negating, so the lowest amount needs no special case.
        constexpr int64_t kTen4 = 10000, kTen8 = 100000000;
        if (amount > -kTen4 && amount < kTen4)
            return System::ToString(amount);
        if (amount > -kTen8 && amount < kTen8)
            return System::String::Concat(System::ToString(amount / kTen4), Ref<System::String>(QuoraxStringNew(kTenThousands)));
        return System::String::Concat(System::ToString(amount / kTen8), Ref<System::String>(QuoraxStringNew(kHundredMillions)));
    }
}

QUORAX_REGISTER(game::AmountFormat, game::kGameImage) { QUORAX_METHOD(ToShortText); }
