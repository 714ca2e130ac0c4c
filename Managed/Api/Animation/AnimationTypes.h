#pragma once
// [SECTION] Small animation records: MorvaEngine.Keyframe (time, value and the two slopes, as
// the native keyframe), MorvaEngine.HumanBone with its MorvaEngine.HumanLimit (64 bytes on the
// native side: two UTF-8 name copies, then the 48-byte limit; see Marshalling.h).

#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    struct Keyframe
    {
        QUORAX_STRUCT(Keyframe, "MorvaEngine", "Keyframe")
        float m_Time, m_Value, m_InTangent, m_OutTangent;

        Keyframe() = default;
        Keyframe(float time, float value) : m_Time(time), m_Value(value), m_InTangent(0.0f), m_OutTangent(0.0f) {}
        Keyframe(float time, float value, float inTangent, float outTangent)
            : m_Time(time), m_Value(value), m_InTangent(inTangent), m_OutTangent(outTangent) {}

        float get_time() const { return m_Time; }
        void set_time(float value) { m_Time = value; }
        float get_value() const { return m_Value; }
        void set_value(float value) { m_Value = value; }
        float get_inSlope() const { return m_InTangent; }
        void set_inSlope(float value) { m_InTangent = value; }
        float get_outSlope() const { return m_OutTangent; }
        void set_outSlope(float value) { m_OutTangent = value; }
        int32_t get_tangentMode() const { return 0; }  // not kept
        void set_tangentMode(int32_t) {}
    };
    static_assert(sizeof(Keyframe) == 16);

    struct HumanLimit
    {
        QUORAX_STRUCT(HumanLimit, "MorvaEngine", "HumanLimit")
        Vector3 m_Min;
        Vector3 m_Max;
        Vector3 m_Center;
        float m_AxisLength;
        int32_t m_UseDefaultValues;
        int32_t m_Reserved;  // keeps the native record's 48 bytes
    };
    static_assert(sizeof(HumanLimit) == 48, "copied unchanged to the native bone record");

    struct HumanBone
    {
        QUORAX_STRUCT(HumanBone, "MorvaEngine", "HumanBone")
        Ref<System::String> m_BoneName;
        Ref<System::String> m_HumanName;
        HumanLimit m_Limit;

        Ref<System::String> get_boneName() const { return m_BoneName; }
        void set_boneName(Ref<System::String> value) { m_BoneName = value; }
        Ref<System::String> get_humanName() const { return m_HumanName; }
        void set_humanName(Ref<System::String> value) { m_HumanName = value; }
    };
    static_assert(sizeof(HumanBone) == 64);
}
