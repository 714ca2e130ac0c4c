#include "Game/UI/SeatPanel.h"

#include "Game/UI/ScrollingTextList.h"
#include "Managed/UI/Widgets/Text.h"

namespace game
{
    void SeatPanel::Refresh(int32_t actorSeat)
    {
        // The status view binds by its own index; the card views set only `seat`.
        seatIndex = seat;
        SeatStatusView::Refresh(actorSeat);
    }

    void SeatPanel::ShowBubble(Ref<System::String> text)
    {
        if (bubble.Get() == nullptr)
            return;
        bubble->Show(text, TipBubble::kDefaultDuration);
    }
}

QUORAX_REGISTER(game::SeatPanel, game::kGameImage)
{
    QUORAX_FIELD(seat);
    QUORAX_FIELD(landlordMark);
    QUORAX_FIELD(countLabel);
    QUORAX_FIELD(bubble);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(ShowBubble);
}
