#pragma once
// [SECTION] MorvaEngine.UI.Graphic (first cut): the base of every UI element that draws on a
// canvas. Here only the type the graphic registry keys its sets by; drawing, dirtying and
// rebuilding come with the graphic base.

#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace MorvaEngine::UI
{
    class Graphic : public EventSystems::UIBehaviour
    {
        QUORAX_CLASS(Graphic, "MorvaEngine.UI", "Graphic", EventSystems::UIBehaviour)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
    };
}
