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

// A colour name ("red", any ASCII case) or "#rgb", "#rgba", "#rrggbb", "#rrggbbaa". out is
// opaque white first, so a text that does not parse leaves opaque white and answers false.
bool ParseColorString(const core::string& text, ColorRGBA32& out);
