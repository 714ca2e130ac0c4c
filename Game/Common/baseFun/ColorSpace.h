#pragma once
// [SECTION] ColorSpace: RGB and HSV colours held in three-float vectors (hue in degrees,
// saturation and value 0..1).
//   - RgbToHsv: black is (-1, 0, 0); a grey has hue 0; a negative hue is raised by 360.
//   - HsvToRgb: saturation 0 is the grey (v, v, v); floor(h / 60) outside int32 raises
//     OverflowException; sector 0..4 by that number, any other (5, 360 and up, negative) the
//     last one.

#include "Game/GameImages.h"
#include "Managed/Api/Math/Vector.h"

namespace game
{
    class ColorSpace final : public System::Object
    {
        QUORAX_CLASS(ColorSpace, "", "ColorSpace", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)

        static MorvaEngine::Vector3 RgbToHsv(MorvaEngine::Vector3 rgb);
        static MorvaEngine::Vector3 HsvToRgb(float hue, float saturation, float value);
    };
}
