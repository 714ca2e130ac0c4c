#pragma once
// [SECTION] ValueText: a scene component that shows an integer in a UI text (decimal, a
// leading minus for negative values). Reached only through events wired in the scenes.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine::UI
{
    class Text;
}

namespace game
{
    class ValueText : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ValueText, "", "ValueText", MorvaEngine::ManagedBehaviour)

    public:
        ValueText() {}
        void SetValue(int32_t value);

        Ref<MorvaEngine::UI::Text> text;  // set in the scene
    };
}
