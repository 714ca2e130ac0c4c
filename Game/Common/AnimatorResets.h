#pragma once
// [SECTION] Behaviours on animator states that put parameters back to their rest values when
// the state is left, so a parameter that started a transition does not start it again.
//   - AnimatorIntReset: kActionParameter to 0.
//   - AnimatorParamReset: after the base exit, kBusyParameter to false, then the three
//     kIntParameters to 0, in that order.
// The names must match the parameters of the controllers the behaviours sit on.

#include "Game/GameImages.h"
#include "Managed/Api/Animation/StateMachineBehaviour.h"

namespace game
{
    class AnimatorIntReset final : public MorvaEngine::StateMachineBehaviour
    {
        QUORAX_CLASS(AnimatorIntReset, "", "AnimatorIntReset", MorvaEngine::StateMachineBehaviour)

    public:
        static constexpr const char* kActionParameter = "action";

        AnimatorIntReset() {}
        using StateMachineBehaviour::OnStateExit;
        void OnStateExit(Ref<MorvaEngine::Animator> animator, MorvaEngine::AnimatorStateInfo info, int32_t layer) override;
    };

    class AnimatorParamReset final : public MorvaEngine::StateMachineBehaviour
    {
        QUORAX_CLASS(AnimatorParamReset, "", "AnimatorParamReset", MorvaEngine::StateMachineBehaviour)

    public:
        static constexpr const char* kBusyParameter = "busy";
        static constexpr const char* kIntParameters[3] = { "action", "pose", "effect" };

        AnimatorParamReset() {}
        using StateMachineBehaviour::OnStateExit;
        void OnStateExit(Ref<MorvaEngine::Animator> animator, MorvaEngine::AnimatorStateInfo info, int32_t layer) override;
    };
}
