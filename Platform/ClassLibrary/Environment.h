#pragma once
// [SECTION] System.Environment, as far as the game reads it: TickCount, the milliseconds
// since the system started (the monotonic clock), wrapping as a 32-bit count does.

#include "Platform/Quorax/Quorax.h"

namespace System
{
    class Environment final : public Object
    {
        QUORAX_CLASS(Environment, "System", "Environment", Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract | kQuoraxClassSealed)
        static int32_t get_TickCount();
    };
}
