/*
 * Forwards the file name to the engine's screenshot call; the 0 requests no enlargement.
 */
#include "Game/Common/ScreenCapture.h"

#include "Managed/Api/Application/Application.h"

namespace game
{
    void ScreenCapture::Capture(Ref<System::String> fileName) { MorvaEngine::Application::CaptureScreenshot(fileName, 0); }
}

QUORAX_REGISTER(game::ScreenCapture, game::kGameImage)
{
    QUORAX_METHOD(Capture);
}
