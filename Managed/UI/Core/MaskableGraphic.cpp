#include "Managed/UI/Core/MaskableGraphic.h"

QUORAX_REGISTER(MorvaEngine::UI::MaskableGraphic, MorvaEngine::UI::kUiImage) { QUORAX_CONSTRUCTOR(); }
