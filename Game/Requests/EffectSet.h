#pragma once
// [SECTION] EffectSet: an indexed set of particle systems that a table plays by index. Play
// starts the system with its children; an index outside the set raises the index error.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class ParticleSystem;
}

namespace game
{
    class EffectSet : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(EffectSet, "", "EffectSet", MorvaEngine::ManagedBehaviour)

    public:
        EffectSet() {}
        void Play(int32_t index);

        Ref<Array<Ref<MorvaEngine::ParticleSystem>>> systems;
    };
}
