#pragma once
// What the lighting scenarios share: the data folder's native objects, the view camera's
// common settings, flat ambient light and the pixel-light count of the data folder; the
// camera's target (the player has no back buffer: a surfaceless context), one texel of it
// read back and its comparison with an expected colour within 2/255, printed when it
// differs.
#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <utility>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"

namespace litscenario
{
    // A game object of "level0" at a position with its components, the setter called with
    // userData.
    inline DataFolderNativeObject NativeObject(const char* path, const Vector3f& at, std::vector<core::string> components,
                                               DataFolderObjectSetter setter, void* userData = nullptr)
    {
        DataFolderNativeObject object;
        object.path = path;
        object.x = at.x;
        object.y = at.y;
        object.z = at.z;
        object.components = std::move(components);
        object.setFields = setter;
        object.userData = userData;
        return object;
    }

    // A size x size colour target for the view camera.
    inline RenderTexture* MakeTarget(int size)
    {
        RenderTexture* target = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
        target->AssignNewInstanceID();
        target->SetWidth(size);
        target->SetHeight(size);
        target->AwakeAfterLoad(0);
        return target;
    }

    // Cleared to black, on the forward path, drawn after the scene's own camera.
    inline void SetForwardView(Camera& camera)
    {
        camera.SetClearFlags(2);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera.SetRenderingPath(1);
        camera.SetDepth(10.0f);
        camera.SetHDR(false);
        camera.SetAllowMSAA(false);
    }

    inline void SetFlatAmbient(Object& settings, const ColorRGBAf& sky)
    {
        RenderSettings& s = static_cast<RenderSettings&>(settings);
        s.SetAmbientMode(kAmbientFlat);
        s.SetAmbientColors(sky, sky, sky);
    }

    // The current quality level's pixel-light count, when manager is the quality settings.
    inline void SetPixelLightCount(Object& manager, int count)
    {
        if (QualitySettings* quality = dynamic_cast<QualitySettings*>(&manager))
            quality->GetLevelsForEditing()[(size_t)quality->GetCurrentIndex()].pixelLightCount = count;
    }

    struct Rgb
    {
        int r, g, b;
    };

    inline Rgb PixelAt(RenderTexture& target, int x, int y)
    {
        uint8_t rgba[4] = {};
        ImageView view(1, 1, 4, kTexFormatRGBA32, rgba);
        RenderTexture::SetActive(&target);
        CHECK(GetGraphicsDevice().ReadbackImage(view, x, y, 1, 1, 0, 0));
        RenderTexture::SetActive(nullptr);
        return Rgb{rgba[0], rgba[1], rgba[2]};
    }

    inline bool Near(const Rgb& pixel, const Vector3f& expected)
    {
        const float e[3] = {expected.x, expected.y, expected.z};
        const int p[3] = {pixel.r, pixel.g, pixel.b};
        bool near = true;
        for (int c = 0; c < 3; ++c)
            near = near && fabsf((float)p[c] - fminf(fmaxf(e[c], 0.0f), 1.0f) * 255.0f) <= 2.0f;
        if (!near)
            printf("  texel (%d, %d, %d), expected (%.1f, %.1f, %.1f)\n", p[0], p[1], p[2], e[0] * 255.0f,
                   e[1] * 255.0f, e[2] * 255.0f);
        return near;
    }
}
