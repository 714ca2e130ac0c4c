/*
 * Lists the switch's flag, shared instance and methods for the runtime's type registry.
 */
#include "Game/Common/DebugSwitch.h"

QUORAX_REGISTER(game::DebugSwitch, game::kGameImage)
{
    QUORAX_FIELD(on);
    QUORAX_FIELD(instance);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
    QUORAX_METHOD(OnDestroy, QUORAX_PRIVATE);
    QUORAX_METHOD(IsOn);
}
