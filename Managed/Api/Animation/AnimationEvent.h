#pragma once
// [SECTION] MorvaEngine.AnimationEvent, the record an animation clip delivers to the script
// method its function name names (the engine fills it first), and MorvaEngine.AnimationCurve,
// the managed handle of a native keyframe curve (made by the engine from keys, released by the
// finaliser on the runtime's finaliser thread).

#include "Managed/Api/Animation/AnimationTypes.h"
#include "Managed/Api/Animation/Animator.h"

namespace MorvaEngine
{
    class AnimationEvent final : public System::Object
    {
        QUORAX_CLASS(AnimationEvent, "MorvaEngine", "AnimationEvent", System::Object)

    public:
        enum Source : int32_t
        {
            kSourceNone = 0,
            kSourceAnimationComponent = 1,
            kSourceAnimator = 2,
        };

        AnimationEvent();  // time 0, empty function name and string parameter

        // data and stringParameter are the one string field.
        Ref<System::String> get_data() { return m_StringParameter; }
        void set_data(Ref<System::String> value) { m_StringParameter = value; }
        Ref<System::String> get_stringParameter() { return m_StringParameter; }
        void set_stringParameter(Ref<System::String> value) { m_StringParameter = value; }
        float get_floatParameter() { return m_FloatParameter; }
        void set_floatParameter(float value) { m_FloatParameter = value; }
        int32_t get_intParameter() { return m_IntParameter; }
        void set_intParameter(int32_t value) { m_IntParameter = value; }
        Ref<Object> get_objectReferenceParameter() { return m_ObjectReferenceParameter; }
        void set_objectReferenceParameter(Ref<Object> value) { m_ObjectReferenceParameter = value; }
        Ref<System::String> get_functionName() { return m_FunctionName; }
        void set_functionName(Ref<System::String> value) { m_FunctionName = value; }
        float get_time() { return m_Time; }
        void set_time(float value) { m_Time = value; }
        SendMessageOptions get_messageOptions() { return (SendMessageOptions)m_MessageOptions; }
        void set_messageOptions(SendMessageOptions value) { m_MessageOptions = (int32_t)value; }
        bool get_sentByAnimationComponent() { return m_Source == kSourceAnimationComponent; }
        bool get_sentByAnimator() { return m_Source == kSourceAnimator; }
        // Each logs an error when the sender does not fit, and answers what is stored.
        Ref<AnimationState> get_animationState();
        AnimatorStateInfo get_animatorStateInfo();
        AnimatorClipInfo get_animatorClipInfo();
        // 33 x the function name's hash + the time's bits (wrapping); NullReferenceException
        // without a function name.
        int32_t GetHash();

        float m_Time;                           // 16
        Ref<System::String> m_FunctionName;     // 24
        Ref<System::String> m_StringParameter;  // 32
        Ref<Object> m_ObjectReferenceParameter; // 40
        float m_FloatParameter;                 // 48
        int32_t m_IntParameter;                 // 52
        int32_t m_MessageOptions;               // 56
        int32_t m_Source;                       // 60
        Ref<AnimationState> m_StateSender;      // 64
        AnimatorStateInfo m_AnimatorStateInfo;  // 72
        AnimatorClipInfo m_AnimatorClipInfo;    // 108
    };

    class AnimationCurve final : public System::Object
    {
        QUORAX_CLASS(AnimationCurve, "MorvaEngine", "AnimationCurve", System::Object)

    public:
        explicit AnimationCurve(Ref<Array<Keyframe>> keys);
        AnimationCurve();  // no keys

        void* GetNativePtr() const { return m_Ptr; }

    protected:
        void Finalize() override;  // Cleanup, then the base finaliser (also when it raises)

    private:
        void Init(Ref<Array<Keyframe>> keys);
        void Cleanup();

        void* m_Ptr;  // 16: the native curve
    };
}
