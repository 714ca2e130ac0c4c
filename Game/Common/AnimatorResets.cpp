/*
 * Resets animator parameters from the exit message of a state, each class writing through the
 * animator it is handed and keeping no state of its own.
 */
#include "Game/Common/AnimatorResets.h"
#include "Game/Common/GameText.h"

namespace game
{
    void AnimatorIntReset::OnStateExit(Ref<MorvaEngine::Animator> animator, MorvaEngine::AnimatorStateInfo, int32_t)
    {
        animator->SetIntegerString(Text(kActionParameter), 0);
    }

    void AnimatorParamReset::OnStateExit(Ref<MorvaEngine::Animator> animator, MorvaEngine::AnimatorStateInfo info, int32_t layer)
    {
        StateMachineBehaviour::OnStateExit(animator, info, layer);
        animator->SetBoolString(Text(kBusyParameter), false);
        // Parameters are addressed by name, so an integer parameter added to a controller needs
        // its name in kIntParameters to be reset here.
        for (const char* name : kIntParameters)
            animator->SetIntegerString(Text(name), 0);
    }
}

QUORAX_REGISTER(game::AnimatorIntReset, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_OVERLOAD(OnStateExit, void(Ref<MorvaEngine::Animator>, MorvaEngine::AnimatorStateInfo, int32_t));
}

QUORAX_REGISTER(game::AnimatorParamReset, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_OVERLOAD(OnStateExit, void(Ref<MorvaEngine::Animator>, MorvaEngine::AnimatorStateInfo, int32_t));
}
