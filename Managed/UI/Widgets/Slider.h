#pragma once
// [SECTION] MorvaEngine.UI.Slider (first cut): a selectable holding a value within its range
// ("m_MinValue" to "m_MaxValue", 0 to 1 by default), clamped on every set, and rounded when
// whole numbers are asked for. Not yet here: the fill and handle it moves, the direction, the
// value-changed event and dragging.

#include "Managed/UI/Widgets/Selectable.h"

namespace MorvaEngine::UI
{
    class Slider : public Selectable
    {
        QUORAX_CLASS(Slider, "MorvaEngine.UI", "Slider", Selectable)

    public:
        Slider() : m_MinValue(0.0f), m_MaxValue(1.0f), m_WholeNumbers(false), m_Value(0.0f) {}
        float get_value() { return m_Value; }
        void set_value(float value);
        float get_minValue() { return m_MinValue; }
        void set_minValue(float value);
        float get_maxValue() { return m_MaxValue; }
        void set_maxValue(float value);
        bool get_wholeNumbers() { return m_WholeNumbers; }
        void set_wholeNumbers(bool value);

    private:
        float Clamped(float value);

        float m_MinValue;
        float m_MaxValue;
        bool m_WholeNumbers;
        float m_Value;
    };
}
