#pragma once
// [SECTION] MorvaEngine.Camera, as far as the render-pipeline hook needs it yet: the class the
// engine hands to a pipeline's Render.

#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class Camera final : public Behaviour
    {
        QUORAX_CLASS(Camera, "MorvaEngine", "Camera", Behaviour)
    };
}
