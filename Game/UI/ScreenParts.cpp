/*
 * Registers the classes the ScreenParts templates work on: TrackedPart, and OwnedPart with the
 * PartEvents lists its hooks join.
 */
#include "Game/UI/ScreenParts.h"

QUORAX_REGISTER(game::TrackedPart, game::kGameImage) { QUORAX_CONSTRUCTOR(); }

QUORAX_REGISTER(game::PartEvents, game::kGameImage)
{
    QUORAX_FIELD(first);
    QUORAX_FIELD(second);
    QUORAX_FIELD(third);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::OwnedPart, game::kGameImage)
{
    QUORAX_FIELD(owner);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnFirst);
    QUORAX_METHOD(OnSecond);
    QUORAX_METHOD(OnThird);
}
