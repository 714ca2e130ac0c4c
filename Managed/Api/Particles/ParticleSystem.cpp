/*
 * Starts particle systems, one or a whole tree of them, by handing a cached delegate to a walk
 * over the transforms. Play builds the delegate once, IterateParticleSystems applies it to this
 * system, and the recursive walk applies it to the systems below. The walk knows only the
 * delegate, and its bool answer decides whether a level goes on.
 */
#include "Managed/Api/Particles/ParticleSystem.h"

namespace MorvaEngine
{
    void ParticleSystem::Play() { Play(true); }

    void ParticleSystem::Play(bool withChildren)
    {
        // The delegate holds no instance, since Internal_Play is static and takes the system as
        // its argument, so one serves every system.
        if (s_PlayAction.Get() == nullptr)
            s_PlayAction = PlayAction::Bind<&ParticleSystem::Internal_Play>();
        IterateParticleSystems(withChildren, s_PlayAction);
    }

    bool ParticleSystem::Internal_Play(Ref<ParticleSystem> self)
    {
        return QUORAX_ICALL("MorvaEngine.ParticleSystem::Internal_Play(MorvaEngine.ParticleSystem)", bool (*)(QuoraxObject*))(
            self.GetObject());
    }

    bool ParticleSystem::IterateParticleSystems(bool recursive, Ref<PlayAction> action)
    {
        bool result = action->Invoke(Ref<ParticleSystem>(this));
        // The compound assignment does not short-circuit, so the children are walked even when
        // this system answered true.
        if (recursive)
            result |= IterateParticleSystemsRecursive(get_transform(), action);
        return result;
    }

    bool ParticleSystem::IterateParticleSystemsRecursive(Ref<Transform> transform, Ref<PlayAction> action)
    {
        bool result = false;
        const int32_t childCount = transform->get_childCount();
        for (int32_t i = 0; i < childCount; ++i)
        {
            Ref<Transform> child = transform->GetChild(i);
            Ref<ParticleSystem> system = child->get_gameObject()->GetComponent<ParticleSystem>();
            // With children A (system), B (none) and C (system), and an action answering false, A
            // and its subtree run, B's subtree is skipped, then C runs.
            if (Object::op_Inequality(system, nullptr))
            {
                result = action->Invoke(system);
                if (result)
                    break;
                IterateParticleSystemsRecursive(child, action);  // its answer is not looked at
            }
        }
        return result;
    }
}

using MorvaEngine::ParticleSystem;

QUORAX_REGISTER(MorvaEngine::ParticleSystem, MorvaEngine::kImage)
{
    QUORAX_OVERLOAD(Play, void());
    QUORAX_OVERLOAD(Play, void(bool));
    QUORAX_METHOD(Internal_Play, QUORAX_PRIVATE);
    QUORAX_METHOD(IterateParticleSystems, QUORAX_PRIVATE);
    QUORAX_METHOD(IterateParticleSystemsRecursive, QUORAX_PRIVATE);
    QUORAX_FIELD(s_PlayAction, QUORAX_PRIVATE);
}
