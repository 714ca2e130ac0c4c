#pragma once
// [SECTION] SpriteCardView: the table view of the sprite-card game, a five-seat table (first
// cut: its construction and its two count queries). The play animators' variant parameter is
// the one the two-deck view hashes; the seat animators start as five empty slots, an empty
// first slot meaning they are not bound yet; cards are made from depth 7.5.
// Main thread only.

#include "Game/Requests/TableViewBase.h"

namespace MorvaEngine
{
    class Animator;
}

namespace game::cardgame4
{
    class SpriteCardView : public TableViewBase
    {
        QUORAX_CLASS(SpriteCardView, "CardGame4", "SpriteCardView", TableViewBase)

    public:
        static constexpr int32_t kSeats = 5;
        static constexpr float kFirstCardDepth = 7.5f;
        static constexpr const char* kSeatStateParameter = "seat_state";

        SpriteCardView();
        int32_t PlayerCount() override { return kSeats; }
        int32_t SeatCount() override { return kSeats; }

        int32_t playAnimHash;
        int32_t seatStateHash;
        Ref<Array<Ref<MorvaEngine::Animator>>> seatAnimators;
    };
}
