#pragma once
// [SECTION] SeatPanel: the seat panel of a card table: the seat status view bound to the
// player of `seat`, with the landlord mark, the card count label and a speech bubble.
//   - Refresh: binds and shows the player of `seat` (hidden when the seat is empty); the
//     active marker is the turn mark, shown exactly when the actor seat is `seat`.
//   - ShowBubble: shows the text in the bubble for its default time; nothing without one.

#include "Game/Requests/SeatStatusView.h"

namespace game
{
    class TipBubble;

    class SeatPanel : public SeatStatusView
    {
        QUORAX_CLASS(SeatPanel, "", "SeatPanel", SeatStatusView)

    public:
        SeatPanel() { seat = -1; }

        void Refresh(int32_t actorSeat);
        void ShowBubble(Ref<System::String> text);

        int32_t seat;
        Ref<MorvaEngine::GameObject> landlordMark;
        Ref<MorvaEngine::UI::Text> countLabel;
        Ref<TipBubble> bubble;
    };
}
