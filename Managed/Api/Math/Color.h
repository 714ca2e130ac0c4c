#pragma once
// [SECTION] MorvaEngine.Color (four floats r, g, b, a; nothing clamps them) and
// MorvaEngine.Color32 (four bytes; packed, red is bits 0..7). Single precision in the order
// written; the interpolations clamp only their factor; float channels convert to bytes by
// truncation (NaN gives 0).

#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    struct Color
    {
        QUORAX_STRUCT(Color, "MorvaEngine", "Color")
        QUORAX_CLASS_FLAGS(kQuoraxClassPointerFree)  // numbers only: arrays and boxes go unscanned
        float r, g, b, a;

        Color() = default;
        Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
        Color(float r_, float g_, float b_) : r(r_), g(g_), b(b_), a(1.0f) {}

        Ref<System::String> ToString() const;
        int32_t GetHashCode() const { return op_Implicit(*this).GetHashCode(); }
        bool Equals(const Color& other) const;  // per channel, NaN equal to NaN
        bool Equals(Ref<System::Object> other) const;
        static Color op_Multiply(Color c, float factor) { return Color(c.r * factor, c.g * factor, c.b * factor, c.a * factor); }
        static bool op_Equality(Color lhs, Color rhs) { return Vector4::op_Equality(op_Implicit(lhs), op_Implicit(rhs)); }
        static Color Lerp(Color a, Color b, float t);
        static Vector4 op_Implicit(Color c) { return Vector4(c.r, c.g, c.b, c.a); }

        static Color get_red() { return Color(1.0f, 0.0f, 0.0f, 1.0f); }
        static Color get_white() { return Color(1.0f, 1.0f, 1.0f, 1.0f); }
        static Color get_black() { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
        static Color get_yellow() { return Color(1.0f, 0.92156863f, 0.015686275f, 1.0f); }
        static Color get_cyan() { return Color(0.0f, 1.0f, 1.0f, 1.0f); }
        static Color get_grey() { return Color(0.5f, 0.5f, 0.5f, 1.0f); }
        static Color get_clear() { return Color(0.0f, 0.0f, 0.0f, 0.0f); }
    };
    static_assert(sizeof(Color) == 16);

    struct Color32
    {
        QUORAX_STRUCT(Color32, "MorvaEngine", "Color32")
        QUORAX_CLASS_FLAGS(kQuoraxClassPointerFree)  // numbers only: arrays and boxes go unscanned
        uint8_t r, g, b, a;

        Color32() = default;
        Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}

        static Color32 op_Implicit(Color c);   // each channel clamped, times 255, truncated
        static Color op_Implicit(Color32 c);   // each byte / 255
        static Color32 Lerp(Color32 a, Color32 b, float t);
        Ref<System::String> ToString() const;
    };
    static_assert(sizeof(Color32) == 4);

    inline Color operator*(Color c, float factor) { return Color::op_Multiply(c, factor); }
    inline bool operator==(Color lhs, Color rhs) { return Color::op_Equality(lhs, rhs); }
}
