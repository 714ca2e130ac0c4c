#pragma once
// [SECTION] SpriteFrame, first cut: the sprite-frame component of the shared scene helpers,
// with its frame setter only; set_Frame keeps the index it is given. How a frame picks its
// sprite comes with the component itself.
// No filed issue completes the first cuts in this file.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class SpriteFrame : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SpriteFrame, "", "SpriteFrame", MorvaEngine::ManagedBehaviour)

    public:
        SpriteFrame() {}
        int32_t get_Frame() { return Frame; }
        void set_Frame(int32_t index) { Frame = index; }

        int32_t Frame;
    };
}
