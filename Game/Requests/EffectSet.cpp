/*
 * Looks up one particle system by its index and starts it, keeping no record of what is playing.
 */
#include "Game/Requests/EffectSet.h"

#include "Managed/Api/Particles/ParticleSystem.h"

namespace game
{
    void EffectSet::Play(int32_t index) { systems->at(index)->Play(true); }
}

QUORAX_REGISTER(game::EffectSet, game::kGameImage)
{
    QUORAX_FIELD(systems);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Play);
}
