#pragma once
// [SECTION] MorvaEngine.UI.MaskableGraphic (first cut): the base of the graphics that masks
// can clip (image, raw image, text, the game's own graphics). So far it is the graphic base
// itself; stencil masking and rectangular clipping come with the masking components.

#include "Managed/UI/Core/Graphic.h"

namespace MorvaEngine::UI
{
    class MaskableGraphic : public Graphic
    {
        QUORAX_CLASS(MaskableGraphic, "MorvaEngine.UI", "MaskableGraphic", Graphic)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
        MaskableGraphic() {}
    };
}
