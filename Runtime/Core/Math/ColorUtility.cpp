/*
 * Converts single channels between gamma and linear, packs colours into shared-exponent pixels and
 * back, derives a colour from a temperature and parses colour texts. The functions keep no state
 * between calls; the only shared data are constants and the name table. Packing clamps the
 * channels, takes one exponent from the largest, then quantises all three with it, and unpacking
 * applies the same bias of 24 in reverse. Text parsing splits on a leading '#': digits are
 * decoded, other text is looked up by name.
 */
#include "Runtime/Core/Math/ColorUtility.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

// Negative input stays on the linear segment and keeps its sign, whereas LinearToGamma turns it
// into 0. NaN fails each test and comes out of the last powf as NaN.
float GammaToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return powf((c + 0.055f) / 1.055f, 2.4f);
    if (c == 1.0f)
        return 1.0f;
    return powf(c, 2.2f);
}

namespace
{
    // At this limit frexpf gives e = 16, so the exponent is 31 and the mantissa exactly 511: no
    // carry follows and the exponent always fits its five bits.
    constexpr float kRGB9e5Max = 511.0f * 128.0f;

    float ClampRGB9e5Channel(float c)
    {
        // NaN fails both tests and falls through to 0.
        if (c > 0.0f)
            return c < kRGB9e5Max ? c : kRGB9e5Max;
        return 0.0f;
    }
}

uint32_t FloatToRGB9e5(const ColorRGBAf& color)
{
    const float r = ClampRGB9e5Channel(color.r), g = ClampRGB9e5Channel(color.g), b = ClampRGB9e5Channel(color.b);
    float largest = r > g ? r : g;
    largest = largest > b ? largest : b;
    // Without this exit frexpf would report e = 0 for black, which would then pack as 15 << 27
    // instead of 0.
    if (largest <= 0.0f)
        return 0;
    // largest = f * 2^e with f in [0.5, 1): a 9-bit mantissa needs 2^(E - 24) = 2^(e - 9).
    int e;
    frexpf(largest, &e);
    // For 1.0, frexpf gives 0.5 * 2^1, so the exponent is 16, the scale 2^8 and the mantissa 256;
    // decoding yields 256 * 2^-8 = 1.
    int exponent = e + 15;
    // Below 2^-16 the exponent stays at 0 and the mantissas lose precision instead.
    if (exponent < 0)
        exponent = 0;
    float scale = ldexpf(1.0f, 24 - exponent);
    // For 0.9999 the scale is 512 and the mantissa rounds to 512; one exponent higher it becomes
    // 256.
    if (floorf(largest * scale + 0.5f) > 511.0f)
    {
        // Rounding carried into a tenth bit.
        ++exponent;
        scale *= 0.5f;
    }
    // Captures scale by value, so it has to be created after the carry adjustment.
    const auto mantissa = [scale](float c) {
        const float m = floorf(c * scale + 0.5f);
        return (uint32_t)(m > 511.0f ? 511.0f : m);
    };
    return mantissa(r) | (mantissa(g) << 9) | (mantissa(b) << 18) | ((uint32_t)exponent << 27);
}

ColorRGBAf RGB9e5ToFloat(uint32_t packed)
{
    const int exponent = (int)(packed >> 27) - 24;
    return ColorRGBAf(ldexpf((float)(packed & 511), exponent), ldexpf((float)((packed >> 9) & 511), exponent),
                      ldexpf((float)((packed >> 18) & 511), exponent), 1.0f);
}

float LinearToGamma(float c)
{
    if (c <= 0.0f)
        return 0.0f;
    if (c <= 0.0031308f)
        return c * 12.92f;
    if (c < 1.0f)
        return 1.055f * powf(c, 0.4166667f) - 0.055f;
    if (c == 1.0f)
        return 1.0f;
    return powf(c, 0.45454547f);
}

namespace
{
    float ClampChannel(float v)
    {
        if (v < 0.0f)
            return 0.0f;
        return v > 1.0f ? 1.0f : v;
    }
}

ColorRGBAf ColorFromTemperature(float kelvin)
{
    // Kilokelvin, 1..40. Written so that NaN takes the low end too.
    const float t = kelvin >= 1000.0f ? (kelvin < 40000.0f ? kelvin : 40000.0f) / 1000.0f : 1.0f;
    const float t2 = t * t;
    float red, green, blue;
    // The upper fits divide by terms that reach zero near t = 3.53 (red) and 2.72 (green), so they
    // must not be used at low temperatures.
    if (t < 6.57f)
    {
        red = 1.0f;
        green = (414.271f * t - 399.809f + 111.543f * t2) / (164.143f * t + 2779.24f + 84.7356f * t2);
    }
    else
    {
        red = (0.216422f * t + 1.35651f + 0.000633715f * t2) / (0.918711f * t - 3.24223f);
        green = (734.616f * t + 1370.38f + 0.689955f * t2) / (1699.87f * t - 4625.69f);
    }
    if (t > 6.57f)
        blue = 1.0f;
    else
        blue = (348.963f - 523.53f * t + 183.62f * t2) / (2848.82f - 214.52f * t + 78.8614f * t2);
    // The fits can leave [0, 1]: at 1400 K blue comes out slightly negative and is clamped to 0.
    return ColorRGBAf(ClampChannel(red), ClampChannel(green), ClampChannel(blue), 1.0f);
}

namespace
{
    struct NamedColor
    {
        const char* name;
        ColorRGBA32 color;
    };

    // Searched in this order.
    const NamedColor kNamedColors[] = {
        {"red", ColorRGBA32(255, 0, 0, 255)},
        {"cyan", ColorRGBA32(0, 255, 255, 255)},
        {"blue", ColorRGBA32(0, 0, 255, 255)},
        {"darkblue", ColorRGBA32(0, 0, 160, 255)},
        {"lightblue", ColorRGBA32(173, 216, 230, 255)},
        {"purple", ColorRGBA32(128, 0, 128, 255)},
        {"yellow", ColorRGBA32(255, 255, 0, 255)},
        {"lime", ColorRGBA32(0, 255, 0, 255)},
        {"fuchsia", ColorRGBA32(255, 0, 255, 255)},
        {"white", ColorRGBA32(255, 255, 255, 255)},
        {"silver", ColorRGBA32(192, 192, 192, 255)},
        {"grey", ColorRGBA32(128, 128, 128, 255)},
        {"black", ColorRGBA32(0, 0, 0, 255)},
        {"orange", ColorRGBA32(255, 165, 0, 255)},
        {"brown", ColorRGBA32(165, 42, 42, 255)},
        {"maroon", ColorRGBA32(128, 0, 0, 255)},
        {"green", ColorRGBA32(0, 128, 0, 255)},
        {"olive", ColorRGBA32(128, 128, 0, 255)},
        {"navy", ColorRGBA32(0, 0, 128, 255)},
        {"teal", ColorRGBA32(0, 128, 128, 255)},
        {"aqua", ColorRGBA32(0, 255, 255, 255)},
        {"magenta", ColorRGBA32(255, 0, 255, 255)},
    };
    // Adding or removing a name requires changing this count, or the build fails.
    static_assert(sizeof(kNamedColors) / sizeof(kNamedColors[0]) == 22);

    int HexDigitValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }
}

bool ParseColorString(const core::string& text, ColorRGBA32& out)
{
    out = ColorRGBA32(255, 255, 255, 255);
    const char* s = text.c_str();
    const size_t length = text.size();

    if (length == 0 || s[0] != '#')
    {
        for (const NamedColor& named : kNamedColors)
        {
            // The length test stops a prefix such as "re" from matching "red".
            if (strlen(named.name) == length && StrNICmp(s, named.name, length) == 0)
            {
                out = named.color;
                return true;
            }
        }
        return false;
    }

    // '#' plus eight digits at most; this bound keeps the loop below inside digits.
    if (length > 9)
        return false;
    int digits[8];
    const size_t digitCount = length - 1;
    for (size_t i = 0; i < digitCount; ++i)
    {
        digits[i] = HexDigitValue(s[i + 1]);
        if (digits[i] < 0)
            return false;
    }

    // Alpha stays 255 when the text has only three or six digits.
    uint8_t channels[4] = {255, 255, 255, 255};
    if (digitCount == 3 || digitCount == 4)
    {
        // "#f80" gives 15 * 17 = 255, 8 * 17 = 136 and 0.
        for (size_t i = 0; i < digitCount; ++i)
            channels[i] = static_cast<uint8_t>(digits[i] * 17);  // "a" stands for "aa"
    }
    else if (digitCount == 6 || digitCount == 8)
    {
        for (size_t i = 0; i < digitCount / 2; ++i)
            channels[i] = static_cast<uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
    }
    else
    {
        // A lone "#" and texts of 1, 2, 5 or 7 digits end here, with out still white.
        return false;
    }
    out = ColorRGBA32(channels[0], channels[1], channels[2], channels[3]);
    return true;
}
