#pragma once
// [SECTION] AmountFormat: amounts as the tables show them. ToShortText: the plain number within
// +-9999; within +-99999999 the ten-thousands with their unit; beyond, the hundred-millions
// (the ten-thousands of the amount divided by 10000, truncated) with theirs. The shown number
// is the value as a 32-bit float over 10000 (so large amounts round to float precision) with
// at most kDecimals decimals, trailing zeros and a bare point trimmed.

#include "Game/GameImages.h"

namespace game
{
    class AmountFormat final : public System::Object
    {
        QUORAX_CLASS(AmountFormat, "", "AmountFormat", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr const char* kTenThousands = "\xE4\xB8\x87";        // wan
        static constexpr const char* kHundredMillions = "\xE4\xBA\xBF";     // yi
        static constexpr const char* kNumberFormat = "F2";                  // always writes a point
        static Ref<System::String> ToShortText(int64_t amount);
        static Ref<System::String> TenThousandsText(int64_t value);
        static Ref<System::String> TrimmedNumber(float value);
    };
}
