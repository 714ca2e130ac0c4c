#pragma once
// [SECTION] MorvaEngine.ParticleSystem: the managed side of the particle component; scripts
// start it, with the systems below it.
//   Play(withChildren) applies the play action (the engine's Internal_Play, behind a delegate
//   made on first use and kept) to this system, then, when withChildren, walks the child
//   transforms in index order: a child with a particle system gets the action and, unless it
//   answered true (which ends that level's walk), its own children walked the same way; a
//   child without one is not entered. The engine's play always answers false.

#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Action.h"

namespace MorvaEngine
{
    class ParticleSystem final : public Component
    {
        QUORAX_CLASS(ParticleSystem, "MorvaEngine", "ParticleSystem", Component)

    public:
        using PlayAction = System::Func<Ref<ParticleSystem>, bool>;

        void Play();  // with the children
        void Play(bool withChildren);

        // Finishes the pending update and starts the system (nothing more for an inactive game
        // object); false.
        static bool Internal_Play(Ref<ParticleSystem> self);

    private:
        // The action on this system, then (when recursive) on the systems below it.
        bool IterateParticleSystems(bool recursive, Ref<PlayAction> action);
        static bool IterateParticleSystemsRecursive(Ref<Transform> transform, Ref<PlayAction> action);

        static inline Ref<PlayAction> s_PlayAction;  // the cached play action
    };
}
