#include "Managed/Api/Animation/AnimationTypes.h"

QUORAX_REGISTER(MorvaEngine::Keyframe, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Time, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Value, QUORAX_PRIVATE);
    QUORAX_FIELD(m_InTangent, QUORAX_PRIVATE);
    QUORAX_FIELD(m_OutTangent, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(float, float);
    QUORAX_CONSTRUCTOR(float, float, float, float);
    QUORAX_METHOD(get_time);
    QUORAX_METHOD(set_time);
    QUORAX_METHOD(get_value);
    QUORAX_METHOD(set_value);
    QUORAX_METHOD(get_inSlope);
    QUORAX_METHOD(set_inSlope);
    QUORAX_METHOD(get_outSlope);
    QUORAX_METHOD(set_outSlope);
    QUORAX_METHOD(get_tangentMode);
    QUORAX_METHOD(set_tangentMode);
}

QUORAX_REGISTER(MorvaEngine::HumanLimit, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Min, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Max, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Center, QUORAX_PRIVATE);
    QUORAX_FIELD(m_AxisLength, QUORAX_PRIVATE);
    QUORAX_FIELD(m_UseDefaultValues, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Reserved, QUORAX_PRIVATE);
}

QUORAX_REGISTER(MorvaEngine::HumanBone, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_BoneName, QUORAX_PRIVATE);
    QUORAX_FIELD(m_HumanName, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Limit);
    QUORAX_METHOD(get_boneName);
    QUORAX_METHOD(set_boneName);
    QUORAX_METHOD(get_humanName);
    QUORAX_METHOD(set_humanName);
}
