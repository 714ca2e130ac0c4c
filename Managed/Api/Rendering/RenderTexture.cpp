#include "Managed/Api/Rendering/RenderTexture.h"

QUORAX_REGISTER_TYPE(MorvaEngine::RenderTexture, MorvaEngine::kImage);
