/*
 * Accumulates lighting into 27 floats, nine per colour channel, and packs them for a shader. The
 * adding methods only increase what is there, so a fresh object needs SetZero first. Lights, flat
 * colour and other probes can then be added in any order, apart from rounding, before
 * GetShaderConstants reads the total.
 */
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

namespace
{
    const char* const kFieldNames[SphericalHarmonicsL2::kFloatCount] = {
        "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
        "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
        "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]",
    };
}

const char* SphericalHarmonicsL2::GetFieldName(int index)
{
    // An index outside 0..26 gives an empty string instead of reading past the table.
    return index >= 0 && index < kFloatCount ? kFieldNames[index] : "";
}

void SphericalHarmonicsL2::SetZero()
{
    for (float& v : sh)
        v = 0.0f;
}

void SphericalHarmonicsL2::Add(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i];
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL2::AddConstantColor(const ColorRGBAf& colour)
{
    for (int c = 0; c < kChannelCount; ++c)
        Get(c, 0) += colour[c];
}

// The direction must have unit length: the constant, linear and quadratic terms scale differently,
// so another length changes their balance and not just the brightness.
void SphericalHarmonicsL2::AddLightFromDirection(const Vector3f& direction, const ColorRGBAf& colour)
{
    const float x = direction.x, y = direction.y, z = direction.z;
    // Each term is basis constant x normalisation factor x 2.956793 (folded here) times the
    // basis polynomial, then times the channel's intensity.
    constexpr float kScale = 2.956793f;
    // Listed in coefficient order, as the loop below uses the position as k. White light from (0,
    // 0, 1) adds about 0.235 to coefficient 0, 0.471 to 2 and 0.147 to 6, and zero to the rest.
    const float term[kCoefficientCount] = {
        0.2820948f * 0.28209478f * kScale,
        (-0.48860252f * -0.32573497f * kScale) * y,
        (0.48860252f * 0.32573497f * kScale) * z,
        (-0.48860252f * -0.32573497f * kScale) * x,
        (1.0925485f * 0.2731371f * kScale) * (x * y),
        (-1.0925485f * -0.2731371f * kScale) * (y * z),
        (0.9461747f * 0.07884789f * kScale) * (z * z - 0.33333334f),
        (-1.0925485f * -0.2731371f * kScale) * (x * z),
        (0.54627424f * 0.13656855f * kScale) * (x * x - y * y),
    };
    // The channels side by side in one unrolled pass (the sums do not depend on each other).
    const float r = colour.r, g = colour.g, b = colour.b;
#pragma GCC unroll 9
    for (int k = 0; k < kCoefficientCount; ++k)
    {
        sh[k] += term[k] * r;
        sh[kCoefficientCount + k] += term[k] * g;
        sh[2 * kCoefficientCount + k] += term[k] * b;
    }
}

void SphericalHarmonicsL2::GetShaderConstants(Vector4f* out) const
{
    for (int c = 0; c < kChannelCount; ++c)
    {
        // Since (c0 - c6) + 3 * c6 * z^2 equals c0 + c6 * (3z^2 - 1), the constant part is folded
        // in here. With c0 = 0.5 and c6 = 0.1 the stored values are 0.4 and 0.3. out must have
        // room for seven vectors.
        out[c] = Vector4f(Get(c, 3), Get(c, 1), Get(c, 2), Get(c, 0) - Get(c, 6));
        out[3 + c] = Vector4f(Get(c, 4), Get(c, 5), 3.0f * Get(c, 6), Get(c, 7));
    }
    out[6] = Vector4f(Get(0, 8), Get(1, 8), Get(2, 8), 1.0f);
}
