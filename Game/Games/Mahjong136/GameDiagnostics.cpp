/*
 * Registers the diagnostics component, with its two life-cycle methods, public in C++, marked
 * private.
 */
#include "Game/Games/Mahjong136/GameDiagnostics.h"

QUORAX_REGISTER(game::GameDiagnostics, game::kGameImage)
{
    QUORAX_FIELD(verbose);
    QUORAX_FIELD(Instance);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
    QUORAX_METHOD(OnDestroy, QUORAX_PRIVATE);
}
