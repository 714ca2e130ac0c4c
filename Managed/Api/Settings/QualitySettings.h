#pragma once
// [SECTION] MorvaEngine.QualitySettings, as far as the API reads it: the active colour space,
// the value stored in the project's player settings.

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    class QualitySettings final : public System::Object
    {
        QUORAX_CLASS(QualitySettings, "MorvaEngine", "QualitySettings", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        // The colour-space enumeration value, as stored.
        static int32_t get_activeColorSpace();
    };
}
