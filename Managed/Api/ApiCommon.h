#pragma once
// [SECTION] What every unit of the managed scripting API shares: the image its classes
// belong to and the flags of its static classes. See docs/managed-code.md.

#include "Platform/Quorax/Quorax.h"

namespace MorvaEngine
{
    using namespace quorax;

    // The assembly every class of the API names in its registration.
    inline constexpr const char* kImage = "MorvaEngine.dll";

    // Static classes: abstract and sealed, never instantiated.
    inline constexpr uint32_t kStaticClassFlags = kQuoraxClassAbstract | kQuoraxClassSealed;
}
