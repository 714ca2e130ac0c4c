#pragma once
// [SECTION] MorvaEngine.UI.ColorBlock: the tint colours of a selectable's four states, the
// factor applied to them and the cross-fade time (a value type, copied by value).
// defaultColorBlock is the block every selectable starts with. Equality: the colours by the
// engine's colour equality, multiplier and fade duration exactly.

#include "Managed/Api/Math/Color.h"
#include "Managed/UI/UICommon.h"

namespace MorvaEngine::UI
{
    struct ColorBlock
    {
        QUORAX_STRUCT(ColorBlock, "MorvaEngine.UI", "ColorBlock")

        Color get_normalColor() const { return m_NormalColor; }
        void set_normalColor(Color value) { m_NormalColor = value; }
        Color get_highlightedColor() const { return m_HighlightedColor; }
        void set_highlightedColor(Color value) { m_HighlightedColor = value; }
        Color get_pressedColor() const { return m_PressedColor; }
        void set_pressedColor(Color value) { m_PressedColor = value; }
        Color get_disabledColor() const { return m_DisabledColor; }
        void set_disabledColor(Color value) { m_DisabledColor = value; }
        float get_colorMultiplier() const { return m_ColorMultiplier; }
        void set_colorMultiplier(float value) { m_ColorMultiplier = value; }
        float get_fadeDuration() const { return m_FadeDuration; }
        void set_fadeDuration(float value) { m_FadeDuration = value; }

        static ColorBlock get_defaultColorBlock();

        bool Equals(const ColorBlock& other) const;
        bool Equals(Ref<System::Object> other) const;  // false for anything but a colour block
        int32_t GetHashCode() const;
        static bool op_Equality(ColorBlock point1, ColorBlock point2) { return point1.Equals(point2); }
        static bool op_Inequality(ColorBlock point1, ColorBlock point2) { return !point1.Equals(point2); }

        Color m_NormalColor;
        Color m_HighlightedColor;
        Color m_PressedColor;
        Color m_DisabledColor;
        float m_ColorMultiplier;
        float m_FadeDuration;
    };
}
