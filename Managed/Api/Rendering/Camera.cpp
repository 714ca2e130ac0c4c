/*
 * Registers the Camera type with the runtime, listing no members.
 */
#include "Managed/Api/Rendering/Camera.h"

QUORAX_REGISTER_TYPE(MorvaEngine::Camera, MorvaEngine::kImage);
