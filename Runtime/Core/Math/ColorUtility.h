#pragma once
// Colour helpers shared by lights, rich text and rendering: gamma/linear conversion of one
// channel, black-body colour and colour names or hexadecimal colour texts.
// Callers decide from the active colour space whether to convert at all.

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Utilities/CoreStringFwd.h"

// The sRGB curve with a power extension above 1: c <= 0.04045 linear, below 1 the 2.4 power
// segment, exactly 1 at 1, c^2.2 above.
float GammaToLinear(float c);
// Its inverse: 0 for c <= 0, linear up to 0.0031308, exactly 1 at 1, c^(1/2.2) above.
float LinearToGamma(float c);

// The colour of a black body at that temperature in kelvin (clamped to 1000..40000), each
// channel in [0, 1], alpha 1.
ColorRGBAf ColorFromTemperature(float kelvin);

// Shared-exponent pixel: 9-bit mantissas R (bits 0-8), G (9-17), B (18-26) and a 5-bit
// exponent E (27-31), each channel mantissa * 2^(E - 24). Rounds to nearest, clamps to the
// largest value (511 * 2^7); negatives and NaN become 0.
uint32_t FloatToRGB9e5(const ColorRGBAf& color);
ColorRGBAf RGB9e5ToFloat(uint32_t packed);  // alpha 1

// A colour name ("red", any ASCII case) or "#rgb", "#rgba", "#rrggbb", "#rrggbbaa". out is
// opaque white first, so a text that does not parse leaves opaque white and answers false.
bool ParseColorString(const core::string& text, ColorRGBA32& out);
