#include "Game/Common/baseFun/ColorSpace.h"

#include "Managed/Api/Math/Mathf.h"

namespace game
{
    using MorvaEngine::Vector3;

    Vector3 ColorSpace::RgbToHsv(Vector3 rgb)
    {
        const float r = rgb.x, g = rgb.y, b = rgb.z;
        const float max = MorvaEngine::Mathf::Max(r, MorvaEngine::Mathf::Max(g, b));
        const float min = MorvaEngine::Mathf::Min(r, MorvaEngine::Mathf::Min(g, b));
        if (max == 0.0f)
            return Vector3(-1.0f, 0.0f, 0.0f);
        const float delta = max - min;
        float hue;
        if (delta == 0.0f)
            hue = 0.0f;
        else if (r == max)
            hue = (g - b) / delta;
        else if (g == max)
            hue = (b - r) / delta + 2.0f;
        else
            hue = (r - g) / delta + 4.0f;
        hue *= 60.0f;
        if (hue < 0.0f)
            hue += 360.0f;
        return Vector3(hue, delta / max, max);
    }

    Vector3 ColorSpace::HsvToRgb(float hue, float saturation, float value)
    {
        if (saturation == 0.0f)
            return Vector3(value, value, value);
        const float sector = hue / 60.0f;
        const int32_t i = CheckedFloatToInt<int32_t>(MorvaEngine::Mathf::Floor(sector));
        const float f = sector - (float)i;
        const float p = value * (1.0f - saturation);
        const float q = value * (1.0f - saturation * f);
        const float t = value * (1.0f - saturation * (1.0f - f));
        switch (i)
        {
            case 0: return Vector3(value, t, p);
            case 1: return Vector3(q, value, p);
            case 2: return Vector3(p, value, t);
            case 3: return Vector3(p, q, value);
            case 4: return Vector3(t, p, value);
            default: return Vector3(value, p, q);
        }
    }
}

QUORAX_REGISTER(game::ColorSpace, game::kBaseFunImage)
{
    QUORAX_METHOD(RgbToHsv);
    QUORAX_METHOD(HsvToRgb);
}
