#pragma once
// Colours: four floats, and four bytes in one 32-bit word (red in the lowest-addressed byte).

#include <stdint.h>

struct ColorRGBAf
{
    float r, g, b, a;

    ColorRGBAf() = default;  // trivial: arrays are not filled
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }
    float& operator[](int i) { return (&r)[i]; }
    const float& operator[](int i) const { return (&r)[i]; }

    ColorRGBAf& operator+=(const ColorRGBAf& c) { r += c.r; g += c.g; b += c.b; a += c.a; return *this; }
    ColorRGBAf& operator*=(float s) { r *= s; g *= s; b *= s; a *= s; return *this; }

    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
    static const char* GetTypeString() { return "ColorRGBA"; }
};

static_assert(sizeof(ColorRGBAf) == 16);

inline ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y) { return ColorRGBAf(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a); }
inline ColorRGBAf operator-(const ColorRGBAf& x, const ColorRGBAf& y) { return ColorRGBAf(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a); }
inline ColorRGBAf operator*(const ColorRGBAf& x, float s) { return ColorRGBAf(x.r * s, x.g * s, x.b * s, x.a * s); }
inline ColorRGBAf operator*(float s, const ColorRGBAf& x) { return ColorRGBAf(x.r * s, x.g * s, x.b * s, x.a * s); }

struct ColorRGBA32
{
    uint8_t r, g, b, a;

    ColorRGBA32() = default;  // trivial: arrays are not filled
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    // From the word as it sits in memory (red in the lowest-addressed byte).
    explicit ColorRGBA32(uint32_t word) { __builtin_memcpy(this, &word, 4); }

    // The four bytes as one word, in memory order.
    uint32_t AsUInt32() const
    {
        uint32_t word;
        __builtin_memcpy(&word, this, 4);
        return word;
    }

    // Each channel clamped to 0..1, times 255, plus 0.5, truncated.
    static ColorRGBA32 FromFloatColor(const ColorRGBAf& c)
    {
        const auto byte = [](float v) { return (uint8_t)((v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f) * 255.0f + 0.5f); };
        return ColorRGBA32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    }

    bool operator==(const ColorRGBA32& c) const { return AsUInt32() == c.AsUInt32(); }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }

    // Binary form: "ColorRGBA" version 2, the four bytes as one hidden word "rgba".
    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t rgba = AsUInt32();
        transfer.Transfer(rgba, "rgba", 1);
        if (transfer.IsReading())
            *this = ColorRGBA32(rgba);
    }
};

static_assert(sizeof(ColorRGBA32) == 4);
