#include "Managed/Api/Animation/StateMachineBehaviour.h"

QUORAX_REGISTER(MorvaEngine::StateMachineBehaviour, MorvaEngine::kImage)
{
    using MorvaEngine::Animator;
    using MorvaEngine::AnimatorStateInfo;
    using Playable = MorvaEngine::StateMachineBehaviour::Playable;
    QUORAX_CONSTRUCTOR();
    QUORAX_OVERLOAD(OnStateEnter, void(Ref<Animator>, AnimatorStateInfo, int32_t));
    QUORAX_OVERLOAD(OnStateUpdate, void(Ref<Animator>, AnimatorStateInfo, int32_t));
    QUORAX_OVERLOAD(OnStateExit, void(Ref<Animator>, AnimatorStateInfo, int32_t));
    QUORAX_OVERLOAD(OnStateMove, void(Ref<Animator>, AnimatorStateInfo, int32_t));
    QUORAX_OVERLOAD(OnStateIK, void(Ref<Animator>, AnimatorStateInfo, int32_t));
    QUORAX_OVERLOAD(OnStateMachineEnter, void(Ref<Animator>, int32_t));
    QUORAX_OVERLOAD(OnStateMachineExit, void(Ref<Animator>, int32_t));
    QUORAX_OVERLOAD(OnStateEnter, void(Ref<Animator>, AnimatorStateInfo, int32_t, Playable));
    QUORAX_OVERLOAD(OnStateUpdate, void(Ref<Animator>, AnimatorStateInfo, int32_t, Playable));
    QUORAX_OVERLOAD(OnStateExit, void(Ref<Animator>, AnimatorStateInfo, int32_t, Playable));
    QUORAX_OVERLOAD(OnStateMove, void(Ref<Animator>, AnimatorStateInfo, int32_t, Playable));
    QUORAX_OVERLOAD(OnStateIK, void(Ref<Animator>, AnimatorStateInfo, int32_t, Playable));
    QUORAX_OVERLOAD(OnStateMachineEnter, void(Ref<Animator>, int32_t, Playable));
    QUORAX_OVERLOAD(OnStateMachineExit, void(Ref<Animator>, int32_t, Playable));
}
