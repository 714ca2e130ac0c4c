#pragma once
// [SECTION] The game's assemblies: every game class names one of these in its registration.
// The game's C++ classes live in namespace game; their managed names are in the global
// namespace, as the game's own scripts are.

#include "Platform/Quorax/Quorax.h"

namespace game
{
    using namespace quorax;

    inline constexpr const char* kGameImage = "Assembly-CSharp.dll";  // the game's scripts
    inline constexpr const char* kPackImage = "GamePack.dll";         // message records and their helpers
    inline constexpr const char* kComDcImage = "nativeComDC.dll";     // the compressed-stream helper
    inline constexpr const char* kBaseFunImage = "baseFun.dll";       // the shared base services (Common/baseFun)
    inline constexpr const char* kBaseUiImage = "baseUI.dll";         // the panel registry (Common/PanelRegistry.h)

    // Static classes: abstract and sealed, never instantiated.
    inline constexpr uint32_t kStaticClassFlags = kQuoraxClassAbstract | kQuoraxClassSealed;
}
