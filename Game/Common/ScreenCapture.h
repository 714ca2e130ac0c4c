#pragma once
// [SECTION] ScreenCapture: the screenshot service of the shared scene helpers. First cut:
// Capture (file name) has the engine capture the screen at its own size into that file of
// the persistent data folder (MorvaEngine.Application.CaptureScreenshot).

#include "Game/GameImages.h"

namespace game
{
    class ScreenCapture final : public System::Object
    {
        QUORAX_CLASS(ScreenCapture, "", "ScreenCapture", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void Capture(Ref<System::String> fileName);
    };
}
