#include "Game/Games/TwoDeck/TwoDeckTableView.h"

#include "Game/Common/UiItem.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Game/Lobby/TextLabel.h"
#include "Game/UI/SeatViewGroup.h"

namespace game::twodeck
{
    int32_t TwoDeckTableView::CardImageIndex(Card card)
    {
        constexpr int32_t kFacesPerSuit = 13;
        constexpr int32_t kHighAce = 14;
        if (card.suit >= 1 && card.suit <= 4 && card.face >= 1 && card.face <= kHighAce)
        {
            const int32_t face = card.face == kHighAce ? 1 : card.face;
            return face - 1 + kFacesPerSuit * (card.suit - 1);
        }
        if (card.suit == TwoDeckRules::kJokerSuit && card.face == TwoDeckRules::kSmallJoker)
            return kSmallJokerImage;
        if (card.suit == TwoDeckRules::kJokerSuit && card.face == TwoDeckRules::kBigJoker)
            return kBigJokerImage;
        return kCardBackImage;
    }

    void TwoDeckTableView::ToggleOwnSeatState(bool compact)
    {
        if (seatGroup.Get() != nullptr)
            seatGroup->SetStateAt(0, compact ? 0 : 1);
    }
}

QUORAX_REGISTER(game::twodeck::TwoDeckTableView, game::kGameImage)
{
    QUORAX_FIELD(topView);
    QUORAX_FIELD(selectedBid);
    QUORAX_FIELD(bidValueText);
    QUORAX_FIELD(bidTierImage);
    QUORAX_FIELD(recordPanel);
    QUORAX_FIELD(seatResultObjects);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(CardImageIndex);
    QUORAX_METHOD(OnHandEnd);
    QUORAX_METHOD(PlaceSeatCards);
    QUORAX_METHOD(SetNoTrumpMark);
    QUORAX_METHOD(ResetTableView);
    QUORAX_METHOD(ToggleOwnSeatState);
}
