#include "Managed/UI/Widgets/Slider.h"

#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Math/Mathf.h"

namespace MorvaEngine::UI
{
    float Slider::Clamped(float value)
    {
        const float low = m_MinValue < m_MaxValue ? m_MinValue : m_MaxValue;
        const float high = m_MinValue < m_MaxValue ? m_MaxValue : m_MinValue;
        float v = value < low ? low : value > high ? high : value;
        if (m_WholeNumbers)
            v = Mathf::Round(v);
        return v;
    }

    void Slider::set_value(float value) { m_Value = Clamped(value); }

    void Slider::set_minValue(float value)
    {
        m_MinValue = value;
        m_Value = Clamped(m_Value);
    }

    void Slider::set_maxValue(float value)
    {
        m_MaxValue = value;
        m_Value = Clamped(m_Value);
    }

    void Slider::set_wholeNumbers(bool value)
    {
        m_WholeNumbers = value;
        m_Value = Clamped(m_Value);
    }
}

QUORAX_REGISTER(MorvaEngine::UI::Slider, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_MinValue, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_MaxValue, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_WholeNumbers, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Value, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_value);
    QUORAX_METHOD(set_value);
    QUORAX_METHOD(get_minValue);
    QUORAX_METHOD(set_minValue);
    QUORAX_METHOD(get_maxValue);
    QUORAX_METHOD(set_maxValue);
    QUORAX_METHOD(get_wholeNumbers);
    QUORAX_METHOD(set_wholeNumbers);
}
