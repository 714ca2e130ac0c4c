#pragma once
// [SECTION] MorvaEngine.Experimental.Director: managed handles of the engine's playable-graph
// nodes. Every node operation hands a reference to the object's own PlayableHandle (its first
// field) to an internal call, which validates it first and raises the engine's errors for a
// handle never created (version 0), a deleted node (an older version) or a null node. The
// managed layer adds only default arguments, the parameter lookup by index and the list
// check of the clip-info fills.
//
// Index: PlayableHandle | FrameData | animation node playables | AnimatorControllerPlayable |
// Playable, NodePlayable, ScriptPlayable.

#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Math/Geometry.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace MorvaEngine::Experimental::Director
{
    // [SECTION] PlayableHandle: a node and the version of it this handle was made for.
    struct PlayableHandle
    {
        QUORAX_STRUCT(PlayableHandle, "MorvaEngine.Experimental.Director", "PlayableHandle")
        void* m_Handle;     // the engine's node; null for a null handle
        int32_t m_Version;  // 0: never created

        // The node exists and is still at this version; never raises.
        bool IsValid() { return IsValidInternal(*this); }
        static bool IsValidInternal(PlayableHandle& playable);
        bool Equals(Ref<System::Object> p) const;  // only a boxed handle of the same node and version
        int32_t GetHashCode() const;
        static bool HandlesEqual(PlayableHandle lhs, PlayableHandle rhs);
    };
    static_assert(sizeof(PlayableHandle) == 16);

    // What the graph hands a script node's callbacks.
    struct FrameData
    {
        QUORAX_STRUCT(FrameData, "MorvaEngine.Experimental.Director", "FrameData")
        uint64_t m_FrameID;
        double m_DeltaTime;
        float m_Weight, m_EffectiveWeight, m_EffectiveSpeed;
        int32_t m_Flags;  // bit 0: an explicit evaluation; bit 1: the time jumped
    };
    static_assert(sizeof(FrameData) == 32);

    // [SECTION] Animation node playables
    class AnimationPlayable : public System::Object
    {
        QUORAX_CLASS(AnimationPlayable, "MorvaEngine.Experimental.Director", "AnimationPlayable", System::Object)

    public:
        PlayableHandle handle;  // 16: every operation passes its address
    };

    class AnimationClipPlayable final : public AnimationPlayable
    {
        QUORAX_CLASS(AnimationClipPlayable, "MorvaEngine.Experimental.Director", "AnimationClipPlayable", AnimationPlayable)

    public:
        Ref<AnimationClip> GetAnimationClip();
        float GetSpeed();
        void SetSpeed(float value);
        bool GetApplyFootIK();
        void SetApplyFootIK(bool value);
        bool GetRemoveStartOffset();
        void SetRemoveStartOffset(bool value);
    };

    class AnimationLayerMixerPlayable final : public AnimationPlayable
    {
        QUORAX_CLASS(AnimationLayerMixerPlayable, "MorvaEngine.Experimental.Director", "AnimationLayerMixerPlayable", AnimationPlayable)
    };

    class AnimationMixerPlayable final : public AnimationPlayable
    {
        QUORAX_CLASS(AnimationMixerPlayable, "MorvaEngine.Experimental.Director", "AnimationMixerPlayable", AnimationPlayable)
    };

    class AnimationOffsetPlayable final : public AnimationPlayable
    {
        QUORAX_CLASS(AnimationOffsetPlayable, "MorvaEngine.Experimental.Director", "AnimationOffsetPlayable", AnimationPlayable)

    public:
        // The getters start from a zero record that the engine fills.
        Vector3 GetPosition();
        void SetPosition(Vector3 value);
        Quaternion GetRotation();
        void SetRotation(Quaternion value);
    };

    // [SECTION] AnimatorControllerPlayable
    class AnimatorControllerPlayable final : public AnimationPlayable
    {
        QUORAX_CLASS(AnimatorControllerPlayable, "MorvaEngine.Experimental.Director", "AnimatorControllerPlayable", AnimationPlayable)

    public:
        using ClipInfos = Array<AnimatorClipInfo>;
        using ClipInfoList = System::Collections::Generic::List<AnimatorClipInfo>;
        static constexpr float kNoTime = -__builtin_inff();

        // Parameters, by name or by name hash.
        float GetFloat(Ref<System::String> name);
        float GetFloat(int32_t id);
        void SetFloat(Ref<System::String> name, float value);
        void SetFloat(int32_t id, float value);
        bool GetBool(Ref<System::String> name);
        bool GetBool(int32_t id);
        void SetBool(Ref<System::String> name, bool value);
        void SetBool(int32_t id, bool value);
        int32_t GetInteger(Ref<System::String> name);
        int32_t GetInteger(int32_t id);
        void SetInteger(Ref<System::String> name, int32_t value);
        void SetInteger(int32_t id, int32_t value);
        void SetTrigger(Ref<System::String> name);
        void SetTrigger(int32_t id);
        void ResetTrigger(Ref<System::String> name);
        void ResetTrigger(int32_t id);
        bool IsParameterControlledByCurve(Ref<System::String> name);
        bool IsParameterControlledByCurve(int32_t id);

        // Layers, states and parameter list.
        int32_t get_layerCount();
        Ref<System::String> GetLayerName(int32_t layerIndex);
        int32_t GetLayerIndex(Ref<System::String> layerName);
        float GetLayerWeight(int32_t layerIndex);
        void SetLayerWeight(int32_t layerIndex, float weight);
        AnimatorStateInfo GetCurrentAnimatorStateInfo(int32_t layerIndex);
        AnimatorStateInfo GetNextAnimatorStateInfo(int32_t layerIndex);
        AnimatorTransitionInfo GetAnimatorTransitionInfo(int32_t layerIndex);
        Ref<ClipInfos> GetCurrentAnimatorClipInfo(int32_t layerIndex);
        Ref<ClipInfos> GetNextAnimatorClipInfo(int32_t layerIndex);
        // Fill the caller's list (ArgumentNullException for null, before the handle's check).
        void GetCurrentAnimatorClipInfo(int32_t layerIndex, Ref<ClipInfoList> clips);
        void GetNextAnimatorClipInfo(int32_t layerIndex, Ref<ClipInfoList> clips);
        int32_t GetCurrentAnimatorClipInfoCount(int32_t layerIndex);
        int32_t GetNextAnimatorClipInfoCount(int32_t layerIndex);
        bool IsInTransition(int32_t layerIndex);
        Ref<System::String> ResolveHash(int32_t hash);
        bool HasState(int32_t layerIndex, int32_t stateID);
        int32_t get_parameterCount();
        // A new parameter object each call; IndexOutOfRangeException outside 0..count-1.
        Ref<AnimatorControllerParameter> GetParameter(int32_t index);
        static Ref<RuntimeAnimatorController> GetAnimatorControllerInternal(PlayableHandle& handle);
        static int32_t StringToHash(Ref<System::String> name);

        // Playing states. Names are hashed before the call. Defaults: layer -1; the fixed time
        // of CrossFadeInFixedTime 0, every other time minus infinity.
        void CrossFadeInFixedTime(Ref<System::String> stateName, float transitionDuration);
        void CrossFadeInFixedTime(Ref<System::String> stateName, float transitionDuration, int32_t layer);
        void CrossFadeInFixedTime(Ref<System::String> stateName, float transitionDuration, int32_t layer, float fixedTime);
        void CrossFadeInFixedTime(int32_t stateNameHash, float transitionDuration);
        void CrossFadeInFixedTime(int32_t stateNameHash, float transitionDuration, int32_t layer);
        void CrossFadeInFixedTime(int32_t stateNameHash, float transitionDuration, int32_t layer, float fixedTime);
        void CrossFade(Ref<System::String> stateName, float transitionDuration);
        void CrossFade(Ref<System::String> stateName, float transitionDuration, int32_t layer);
        void CrossFade(Ref<System::String> stateName, float transitionDuration, int32_t layer, float normalizedTime);
        void CrossFade(int32_t stateNameHash, float transitionDuration);
        void CrossFade(int32_t stateNameHash, float transitionDuration, int32_t layer);
        void CrossFade(int32_t stateNameHash, float transitionDuration, int32_t layer, float normalizedTime);
        void PlayInFixedTime(Ref<System::String> stateName);
        void PlayInFixedTime(Ref<System::String> stateName, int32_t layer);
        void PlayInFixedTime(Ref<System::String> stateName, int32_t layer, float fixedTime);
        void PlayInFixedTime(int32_t stateNameHash);
        void PlayInFixedTime(int32_t stateNameHash, int32_t layer);
        void PlayInFixedTime(int32_t stateNameHash, int32_t layer, float fixedTime);
        void Play(Ref<System::String> stateName);
        void Play(Ref<System::String> stateName, int32_t layer);
        void Play(Ref<System::String> stateName, int32_t layer, float normalizedTime);
        void Play(int32_t stateNameHash);
        void Play(int32_t stateNameHash, int32_t layer);
        void Play(int32_t stateNameHash, int32_t layer, float normalizedTime);

    private:
        void FillClipInfo(int32_t layerIndex, bool current, Ref<ClipInfoList> clips);
    };

    // [SECTION] Playable, NodePlayable, ScriptPlayable
    class Playable : public System::Object
    {
        QUORAX_CLASS(Playable, "MorvaEngine.Experimental.Director", "Playable", System::Object)

    public:
        PlayableHandle get_handle() const { return m_Handle; }

    protected:
        PlayableHandle m_Handle;  // 16
    };

    // A playable of a node kind that has no class of its own: its handle and nothing more.
    class NodePlayable final : public System::Object
    {
        QUORAX_CLASS(NodePlayable, "MorvaEngine.Experimental.Director", "NodePlayable", System::Object)

    public:
        PlayableHandle get_handle() const { return m_Handle; }

    private:
        PlayableHandle m_Handle;  // 16
    };

    // The base of nodes written in managed code. The graph finds these callbacks by name on
    // the node's class (searching up to this class) and calls those that a subclass has.
    class ScriptPlayable : public System::Object
    {
        QUORAX_CLASS(ScriptPlayable, "MorvaEngine.Experimental.Director", "ScriptPlayable", System::Object)

    public:
        virtual void PrepareFrame(FrameData) {}
        virtual void ProcessFrame(FrameData, Ref<System::Object>) {}
        virtual void OnDestroy() {}
        virtual void OnPlayStateChanged(FrameData, int32_t) {}
        virtual void OnGraphStart() {}
        virtual void OnGraphStop() {}
    };
}
