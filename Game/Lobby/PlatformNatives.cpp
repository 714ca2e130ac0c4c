#include "Game/Lobby/PlatformNatives.h"

namespace game
{
    namespace
    {
        // Constant-initialised: empty until the program installs the shell's entries.
        PlatformNatives s_PlatformNatives = {};
    }

    void InstallPlatformNatives(const PlatformNatives& natives) { s_PlatformNatives = natives; }
    const PlatformNatives& GetPlatformNatives() { return s_PlatformNatives; }
}
