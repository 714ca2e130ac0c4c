#pragma once
// [SECTION] MorvaEngine.StateMachineBehaviour: the base of scripts on animator states. The
// animator looks the callbacks up by name and parameter list; a subclass overrides those it
// needs, the rest do nothing.

#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Animation/Playables.h"

namespace MorvaEngine
{
    class StateMachineBehaviour : public ScriptableObject
    {
        QUORAX_CLASS(StateMachineBehaviour, "MorvaEngine", "StateMachineBehaviour", ScriptableObject)

    public:
        using Playable = Ref<Experimental::Director::AnimatorControllerPlayable>;

        virtual void OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t) {}
        virtual void OnStateUpdate(Ref<Animator>, AnimatorStateInfo, int32_t) {}
        virtual void OnStateExit(Ref<Animator>, AnimatorStateInfo, int32_t) {}
        virtual void OnStateMove(Ref<Animator>, AnimatorStateInfo, int32_t) {}
        virtual void OnStateIK(Ref<Animator>, AnimatorStateInfo, int32_t) {}
        virtual void OnStateMachineEnter(Ref<Animator>, int32_t) {}
        virtual void OnStateMachineExit(Ref<Animator>, int32_t) {}
        virtual void OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t, Playable) {}
        virtual void OnStateUpdate(Ref<Animator>, AnimatorStateInfo, int32_t, Playable) {}
        virtual void OnStateExit(Ref<Animator>, AnimatorStateInfo, int32_t, Playable) {}
        virtual void OnStateMove(Ref<Animator>, AnimatorStateInfo, int32_t, Playable) {}
        virtual void OnStateIK(Ref<Animator>, AnimatorStateInfo, int32_t, Playable) {}
        virtual void OnStateMachineEnter(Ref<Animator>, int32_t, Playable) {}
        virtual void OnStateMachineExit(Ref<Animator>, int32_t, Playable) {}
    };
}
