#pragma once
// [SECTION] SpriteNumber: a number display drawn with digit sprites. First cut: Show keeps
// the value shown (-1: every image hidden) until the display's images land.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class SpriteNumber final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SpriteNumber, "", "SpriteNumber", MorvaEngine::ManagedBehaviour)

    public:
        SpriteNumber() { shown = -1; }
        void Show(int32_t value) { shown = value; }

        int32_t shown;
    };
}
