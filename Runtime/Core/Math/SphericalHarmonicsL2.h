#pragma once
// Low-frequency lighting around a point: second-order (nine-coefficient) spherical
// harmonics per colour channel. Light probes store one each, the render settings build one
// for ambient light, and the renderer adds directional lights into one and packs it into
// seven shader vectors for per-object lighting.
//
// Coefficient k of a channel belongs to this basis term of a unit direction (x, y, z):
//   k:    0  1  2  3  4   5   6          7   8
//   term: 1  y  z  x  xy  yz  z^2 - 1/3  xz  x^2 - y^2

struct Vector3f;
struct Vector4f;
struct ColorRGBAf;

struct SphericalHarmonicsL2
{
    enum { kCoefficientCount = 9, kChannelCount = 3, kFloatCount = kCoefficientCount * kChannelCount, kShaderConstantCount = 7 };

    // Channel by channel: red 0..8, green 0..8, blue 0..8 (element channel * 9 + k).
    float sh[kFloatCount];

    float& Get(int channel, int k) { return sh[channel * kCoefficientCount + k]; }
    float Get(int channel, int k) const { return sh[channel * kCoefficientCount + k]; }

    void SetZero();
    // Element-wise sum.
    void Add(const SphericalHarmonicsL2& other);
    // this += other * weight, element-wise.
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    // Coefficient 0 of each channel += that channel's value, unscaled (alpha ignored).
    void AddConstantColor(const ColorRGBAf& colour);
    // A directional light arriving from the unit direction, of the given colour (alpha ignored).
    void AddLightFromDirection(const Vector3f& direction, const ColorRGBAf& colour);
    // The seven shader vectors: per channel (c3, c1, c2, c0 - c6), per channel
    // (c4, c5, 3 * c6, c7), then (red c8, green c8, blue c8, 1).
    void GetShaderConstants(Vector4f* out) const;

    // "sh[ 0]" .. "sh[26]", the index right-aligned in two characters.
    static const char* GetFieldName(int index);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        for (int i = 0; i < kFloatCount; ++i)
            transfer.Transfer(sh[i], GetFieldName(i));
    }
    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
};

static_assert(sizeof(SphericalHarmonicsL2) == 27 * 4);
