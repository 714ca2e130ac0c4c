#pragma once
// [SECTION] AmountFormat: amounts as the tables show them. First cut: ToShortText, the plain
// number below 10000 in magnitude, else whole ten-thousands or hundred-millions with their
// unit.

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
        static Ref<System::String> ToShortText(int64_t amount);
    };
}
