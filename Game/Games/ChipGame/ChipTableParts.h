#pragma once
// [SECTION] The chip-betting table's two scene components that the rules drive by their fields:
//   - ChipCardFlight on each flying card: the deal step sets the slot, the target position and
//     mesh, the card text shown on arrival, the last-card flag and the start flag; the scene's
//     motion reads them.
//   - ChipToken on each pooled chip: the move flag (set when a reused chip is placed again and
//     when the chips are collected) and the view position the chip flies from.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class CardMesh;
}

namespace game::chipgame
{
    class ChipCardFlight final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ChipCardFlight, "", "ChipCardFlight", MorvaEngine::ManagedBehaviour)

    public:
        ChipCardFlight() {}
        int32_t cardSlot = 0;
        int32_t targetPosition = 0;
        Ref<CardMesh> targetMesh;
        Ref<System::String> cardText;
        bool lastCard = false;
        bool started = false;
    };

    class ChipToken final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ChipToken, "", "ChipToken", MorvaEngine::ManagedBehaviour)

    public:
        ChipToken() {}
        bool moving = false;
        int32_t sourcePosition = 0;
    };
}
