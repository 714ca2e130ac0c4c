#include "Managed/Api/Animation/AnimationEvent.h"

#include <stddef.h>

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Logging/Debug.h"

namespace MorvaEngine
{
    // [SECTION] AnimationEvent
    AnimationEvent::AnimationEvent()
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(AnimationEvent, m_Time) == 16 && offsetof(AnimationEvent, m_FunctionName) == 24 &&
                          offsetof(AnimationEvent, m_Source) == 60 && offsetof(AnimationEvent, m_StateSender) == 64 &&
                          offsetof(AnimationEvent, m_AnimatorStateInfo) == 72 && offsetof(AnimationEvent, m_AnimatorClipInfo) == 108,
                      "the engine fills the event through this layout");
#pragma GCC diagnostic pop
        m_FunctionName = QUORAX_STR("");
        m_StringParameter = QUORAX_STR("");
    }

    Ref<AnimationState> AnimationEvent::get_animationState()
    {
        if (m_Source != kSourceAnimationComponent)
            Debug::LogError(ApiTexts::NotSentByAnimationComponent());
        return m_StateSender;
    }

    AnimatorStateInfo AnimationEvent::get_animatorStateInfo()
    {
        if (m_Source != kSourceAnimator)
            Debug::LogError(ApiTexts::StateInfoWithoutAnimator());
        return m_AnimatorStateInfo;
    }

    AnimatorClipInfo AnimationEvent::get_animatorClipInfo()
    {
        if (m_Source != kSourceAnimator)
            Debug::LogError(ApiTexts::ClipInfoWithoutAnimator());
        return m_AnimatorClipInfo;
    }

    int32_t AnimationEvent::GetHash()
    {
        uint32_t timeBits;
        __builtin_memcpy(&timeBits, &m_Time, sizeof(timeBits));
        return (int32_t)(33u * (uint32_t)m_FunctionName->GetHashCode() + timeBits);
    }

    // [SECTION] AnimationCurve
    AnimationCurve::AnimationCurve(Ref<Array<Keyframe>> keys) { Init(keys); }

    AnimationCurve::AnimationCurve() { Init(nullptr); }

    void AnimationCurve::Init(Ref<Array<Keyframe>> keys)
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(AnimationCurve, m_Ptr) == 16, "the curve travels as its handle");
#pragma GCC diagnostic pop
        QUORAX_ICALL("MorvaEngine.AnimationCurve::Init(MorvaEngine.Keyframe[])", void (*)(QuoraxObject*, QuoraxObject*))(this,
                                                                                                                     keys.GetObject());
    }

    void AnimationCurve::Cleanup() { QUORAX_ICALL("MorvaEngine.AnimationCurve::Cleanup()", void (*)(QuoraxObject*))(this); }

    void AnimationCurve::Finalize()
    {
        try
        {
            Cleanup();
        }
        catch (const QuoraxExceptionWrapper&)
        {
            System::Object::Finalize();
            throw;
        }
        System::Object::Finalize();
    }
}

QUORAX_REGISTER(MorvaEngine::AnimationEvent, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Time, QUORAX_PRIVATE);
    QUORAX_FIELD(m_FunctionName, QUORAX_PRIVATE);
    QUORAX_FIELD(m_StringParameter, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ObjectReferenceParameter, QUORAX_PRIVATE);
    QUORAX_FIELD(m_FloatParameter, QUORAX_PRIVATE);
    QUORAX_FIELD(m_IntParameter, QUORAX_PRIVATE);
    QUORAX_FIELD(m_MessageOptions, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Source, QUORAX_PRIVATE);
    QUORAX_FIELD(m_StateSender, QUORAX_PRIVATE);
    QUORAX_FIELD(m_AnimatorStateInfo, QUORAX_PRIVATE);
    QUORAX_FIELD(m_AnimatorClipInfo, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_data);
    QUORAX_METHOD(set_data);
    QUORAX_METHOD(get_stringParameter);
    QUORAX_METHOD(set_stringParameter);
    QUORAX_METHOD(get_floatParameter);
    QUORAX_METHOD(set_floatParameter);
    QUORAX_METHOD(get_intParameter);
    QUORAX_METHOD(set_intParameter);
    QUORAX_METHOD(get_objectReferenceParameter);
    QUORAX_METHOD(set_objectReferenceParameter);
    QUORAX_METHOD(get_functionName);
    QUORAX_METHOD(set_functionName);
    QUORAX_METHOD(get_time);
    QUORAX_METHOD(set_time);
    QUORAX_METHOD(get_messageOptions);
    QUORAX_METHOD(set_messageOptions);
    QUORAX_METHOD(get_sentByAnimationComponent, QUORAX_PRIVATE);
    QUORAX_METHOD(get_sentByAnimator, QUORAX_PRIVATE);
    QUORAX_METHOD(get_animationState);
    QUORAX_METHOD(get_animatorStateInfo);
    QUORAX_METHOD(get_animatorClipInfo);
    QUORAX_METHOD(GetHash, QUORAX_PRIVATE);
}

QUORAX_REGISTER(MorvaEngine::AnimationCurve, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<quorax::Array<MorvaEngine::Keyframe>>);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Init, QUORAX_PRIVATE);
    QUORAX_METHOD(Cleanup, QUORAX_PRIVATE);
}
