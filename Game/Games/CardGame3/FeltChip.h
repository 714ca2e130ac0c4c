#pragma once
// [SECTION] FeltChip: a placed bet chip lying on the felt of its area. The rules put a chip
// at the chip bar's side with its area (BetChip.value) and its kind (ChipVisual's shown
// index); once a frame, after them, the chip moves to its area's spot (the chip parent's
// child "Spot<area>"), spread round it by its place among the parent's children, at the
// felt's chip size, its face the kind's cell of the chip grid. A reused chip is placed anew.
//   - The spread is a sunflower: the n-th chip at golden-angle steps, its distance growing
//     with the square root of n within a pile of kPileSize, so a stack of bets looks heaped
//     and the same bets always lie the same way (goldens).
//   - A chip without a known area (0 or outside 1..4) or without its spot stays where it is.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class CardMesh;
}

namespace game::cardgame3
{
    class FeltChip : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(FeltChip, "CardGame3", "FeltChip", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kAreas = 4;
        static constexpr float kChipSize = 30.0f;  // pixels across (the table camera's units)
        static constexpr float kSpreadRadius = 38.0f;
        static constexpr int32_t kKinds = 6;
        // ChipVisual's shown index (kind - 1) to its cell in chipgrid.json's row.
        static constexpr int32_t kCellOfKind[kKinds] = { 6, 0, 1, 2, 3, 5 };
        static constexpr int32_t kPileSize = 24;
        static constexpr float kGoldenAngle = 2.39996323f;
        static constexpr float kStackDepthStep = 0.001f;  // later chips nearer the camera

        FeltChip() {}
        void LateUpdate();
        // The spot's offset for the chip at index n among its parent's children.
        static MorvaEngine::Vector3 SpreadOffset(int32_t n);

        Ref<CardMesh> face;
        int32_t placedArea = 0;
        int32_t placedKind = -1;
    };
}
