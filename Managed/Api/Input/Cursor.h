#pragma once
// [SECTION] MorvaEngine.Cursor: the cursor's lock state as the screen manager keeps it.

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    enum class CursorLockMode : int32_t
    {
        None = 0,
        Locked = 1,
        Confined = 2,
    };
    QUORAX_ENUM(CursorLockMode, "MorvaEngine", "CursorLockMode")

    class Cursor final : public System::Object
    {
        QUORAX_CLASS(Cursor, "MorvaEngine", "Cursor", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static CursorLockMode get_lockState();
    };
}
