#pragma once
// [SECTION] Animator helpers:
//   - AnimStateEnter/Stay/ExitAttribute name an animator state by its full path ("Base.x");
//     AnimatorStateEvents finds the public instance methods without parameters that the
//     scripts on its game object declare themselves (in component, then declaration order)
//     with those attributes, and calls them as layer 0's current state of TargetAnimator
//     changes: exit of the previous state, enter of the new one, then stay, on each update
//     while Active and the animator's object is active itself. A handler that throws ends
//     the tick; the state is not taken, so enter runs again on the next update.
//   - HideWhenAnimationEnds deactivates its object once layer 0's state has played past its
//     end (normalised time above 1).
//   - ResetIntOnState sets one fixed integer parameter to 0 when its state is left.
//   - AnimatorTransformPlayer plays a state on every layer of its child animator after a
//     delay (real time from the first update after Play) and transform keyframes, and
//     reports the registered states' start, their points of normalised time (scaled) and
//     their layer's transition out, once each per request.

#include "Game/GameImages.h"
#include "Managed/Api/Animation/StateMachineBehaviour.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    namespace Reflection
    {
        class MethodInfo;
    }
    namespace Collections::Generic
    {
        template<class T> class List;
        template<class K, class V> class Dictionary;
    }
}

namespace MorvaEngine
{
    class Animator;
}

namespace game
{
    // [SECTION] State attributes
    class AnimStateAttribute : public System::Attribute
    {
        QUORAX_CLASS(AnimStateAttribute, "", "AnimStateAttribute", System::Attribute)

    public:
        AnimStateAttribute() {}
        explicit AnimStateAttribute(Ref<System::String> fullPath) { path = fullPath; }
        Ref<System::String> path;
    };
    class AnimStateEnterAttribute final : public AnimStateAttribute
    {
        QUORAX_CLASS(AnimStateEnterAttribute, "", "AnimStateEnterAttribute", AnimStateAttribute)
    };
    class AnimStateStayAttribute final : public AnimStateAttribute
    {
        QUORAX_CLASS(AnimStateStayAttribute, "", "AnimStateStayAttribute", AnimStateAttribute)
    };
    class AnimStateExitAttribute final : public AnimStateAttribute
    {
        QUORAX_CLASS(AnimStateExitAttribute, "", "AnimStateExitAttribute", AnimStateAttribute)
    };

    // One tagged method on one component.
    class AnimStateHandler final : public System::Object
    {
        QUORAX_CLASS(AnimStateHandler, "", "AnimStateHandler", System::Object)

    public:
        AnimStateHandler() {}
        void Invoke();
        int32_t hash;
        Ref<System::Reflection::MethodInfo> method;
        Ref<MorvaEngine::ManagedBehaviour> target;
    };

    class AnimatorStateEvents final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(AnimatorStateEvents, "", "AnimatorStateEvents", MorvaEngine::ManagedBehaviour)

    public:
        using HandlerList = System::Collections::Generic::List<Ref<AnimStateHandler>>;
        using Lookup = System::Collections::Generic::Dictionary<int32_t, Ref<HandlerList>>;

        AnimatorStateEvents() {}
        void Collect();
        void Update();
        void Tick();

        bool Active;
        Ref<MorvaEngine::Animator> TargetAnimator;
        Ref<Lookup> StayHandlers;
        Ref<Lookup> EnterHandlers;
        Ref<Lookup> ExitHandlers;
        Ref<System::Collections::Generic::Dictionary<int32_t, Ref<System::String>>> StateNames;
        int32_t LastState;

    private:
        static Ref<Lookup> Group(Ref<HandlerList> handlers);
        static void Run(const Ref<Lookup>& lookup, int32_t hash);
    };

    class HideWhenAnimationEnds final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(HideWhenAnimationEnds, "", "HideWhenAnimationEnds", MorvaEngine::ManagedBehaviour)

    public:
        HideWhenAnimationEnds() {}
        void Update();
        Ref<MorvaEngine::Animator> animator;  // its own object's when not set
    };

    class ResetIntOnState final : public MorvaEngine::StateMachineBehaviour
    {
        QUORAX_CLASS(ResetIntOnState, "", "ResetIntOnState", MorvaEngine::StateMachineBehaviour)

    public:
        ResetIntOnState() {}
        using StateMachineBehaviour::OnStateExit;
        void OnStateExit(Ref<MorvaEngine::Animator> animator, MorvaEngine::AnimatorStateInfo info, int32_t layer) override;
    };

    // [SECTION] The transform player
    struct TransformKeyframe
    {
        QUORAX_STRUCT(TransformKeyframe, "", "TransformKeyframe")
        int32_t kind;  // 0 position, 1 position added, 2 Euler angles (degrees)
        float x, y, z;
        bool local;
        bool onAnimator;  // the animator's object, else the player's
    };

    class PlayRequest final : public System::Object
    {
        QUORAX_CLASS(PlayRequest, "", "PlayRequest", System::Object)

    public:
        PlayRequest();
        Ref<System::String> stateName;
        float delay;
        Ref<Array<TransformKeyframe>> keyframes;
        float startTime;
        bool Timed;
        bool Started;
        Ref<System::Collections::Generic::Dictionary<int32_t, int32_t>> progress;
    };

    // (state hash) and (state hash, point) -> nothing.
    class AnimStateCallback final : public System::MulticastDelegate, public quorax::DelegateType<AnimStateCallback, void(int32_t)>
    {
        QUORAX_CLASS(AnimStateCallback, "", "AnimStateCallback", System::MulticastDelegate)
    };
    class AnimPointCallback final : public System::MulticastDelegate, public quorax::DelegateType<AnimPointCallback, void(int32_t, int32_t)>
    {
        QUORAX_CLASS(AnimPointCallback, "", "AnimPointCallback", System::MulticastDelegate)
    };

    class AnimatorTransformPlayer : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(AnimatorTransformPlayer, "", "AnimatorTransformPlayer", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kLeft = 100;  // a state's progress once its layer transitions out

        AnimatorTransformPlayer() {}
        void AddStateEvents(Ref<System::String> stateName, int32_t layer, int32_t scale, Ref<Array<int32_t>> points);
        void AddStateEvents(Ref<System::String> stateName, int32_t layer, int32_t scale) { AddStateEvents(stateName, layer, scale, nullptr); }
        void CapturePose();
        void Play(Ref<System::String> stateName, Ref<Array<TransformKeyframe>> keyframes, float delay);
        void Play(Ref<System::String> stateName) { Play(stateName, nullptr, 0.0f); }
        void Play(Ref<System::String> stateName, float delay) { Play(stateName, nullptr, delay); }
        void Play(Ref<System::String> stateName, Ref<Array<TransformKeyframe>> keyframes) { Play(stateName, keyframes, 0.0f); }
        void ResetPose();
        void Update();

        bool Captured;
        Ref<MorvaEngine::Animator> AnimatorChild;
        int32_t LayerCount;
        Ref<AnimStateCallback> OnStateStarted;
        Ref<AnimPointCallback> OnStatePoint;
        Ref<AnimStateCallback> OnStateLeaving;
        Ref<System::Collections::Generic::Dictionary<int32_t, Ref<Array<int32_t>>>> StateEvents;
        Ref<System::Collections::Generic::Dictionary<int32_t, Ref<System::String>>> StateNames;
        Ref<PlayRequest> Request;
        Ref<Array<MorvaEngine::Vector3>> RestPositions;
        Ref<Array<MorvaEngine::Quaternion>> RestRotations;

    private:
        void RestorePose();
        void Apply(const TransformKeyframe& keyframe);
        void Report(int32_t layer);
    };
}
