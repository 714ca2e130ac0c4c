/*
 * Lets an animator state put its own object away once it has played far enough, offers one-call
 * deactivation and a component-to-object lookup, and registers the small types of the header with
 * the game image.
 */
#include "Game/Common/Services/SmallShared.h"

namespace game
{
    void AnimHideOnEnd::OnStateUpdate(Ref<MorvaEngine::Animator> animator, MorvaEngine::AnimatorStateInfo, int32_t)
    {
        // Layer 0 is read whatever layer the call is for, and the state passed in goes unused.
        // With endTime 1, a normalized time of 0.95 returns here and 1.02 goes on.
        if (animator->GetCurrentAnimatorStateInfo(0).get_normalizedTime() < endTime)
            return;
        animator->set_enabled(false);
        animator->get_gameObject()->SetActive(false);
    }

    void SelfDeactivate::Deactivate() { get_gameObject()->SetActive(false); }

    Ref<MorvaEngine::GameObject> BridgeHelper::GameObjectOf(Ref<MorvaEngine::Component> component) { return component->get_gameObject(); }
}

QUORAX_REGISTER(game::IntEntry, game::kGameImage)
{
    QUORAX_FIELD(extra);
    QUORAX_FIELD(value);
    QUORAX_FIELD(key);
    QUORAX_CONSTRUCTOR(int32_t, int32_t);
    QUORAX_CONSTRUCTOR(int32_t, int32_t, int32_t);
}

QUORAX_REGISTER(game::AnimHideOnEnd, game::kGameImage)
{
    QUORAX_FIELD(endTime);
    QUORAX_CONSTRUCTOR();
    // The full signature picks this override out of the OnStateUpdate overloads the class also
    // takes in from its base.
    QUORAX_OVERLOAD(OnStateUpdate, void(Ref<MorvaEngine::Animator>, MorvaEngine::AnimatorStateInfo, int32_t));
}

QUORAX_REGISTER(game::SelfDeactivate, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Deactivate);
}

QUORAX_REGISTER(game::ParamMarker, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::BridgeHelper, game::kGameImage)
{
    QUORAX_FIELD(Instance);
    QUORAX_CONSTRUCTOR(Ref<MorvaEngine::GameObject>);
    QUORAX_METHOD(Prepare);
    QUORAX_METHOD(Release);
    QUORAX_METHOD(GameObjectOf);
}

QUORAX_REGISTER(game::PlainEntry, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::PlainComponent, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
}
