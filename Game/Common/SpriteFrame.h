#pragma once
// [SECTION] SpriteFrame: the sprite-frame component of the shared scene helpers: a frame
// index set through set_Frame, which keeps the index it is given.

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
