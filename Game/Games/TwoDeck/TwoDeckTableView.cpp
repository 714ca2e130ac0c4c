#include "Game/Games/TwoDeck/TwoDeckTableView.h"

#include "Game/Common/CardMesh.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Game/Lobby/TextLabel.h"
#include "Platform/ClassLibrary/NumberFormat.h"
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

    void TwoDeckTableView::SetCardFace(StringRef imageNumber, Ref<MorvaEngine::Component> card, bool show)
    {
        card->get_gameObject()->SetActive(show);
        if (!show)
            return;
        int32_t number = 0;
        if (!System::TryParse<int32_t>(imageNumber, number))
            number = kCardBackImage + 1;
        if (Ref<CardMesh> mesh = card->GetComponent<CardMesh>(); MorvaEngine::Object::op_Implicit(mesh))
            mesh->SetCard(number - 1);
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
    QUORAX_FIELD(bidChoiceButtons);
    QUORAX_FIELD(bidLowerButton);
    QUORAX_FIELD(bonusHints);
    QUORAX_FIELD(tweenTarget);
    QUORAX_FIELD(tweenHome);
    QUORAX_FIELD(kittyToggleObject);
    QUORAX_FIELD(playedSlots);
    QUORAX_FIELD(playAnimHash);
    QUORAX_FIELD(cardLocalPositions);
    QUORAX_FIELD(cardLocalAngles);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(CardImageIndex);
    QUORAX_METHOD(OnHandEnd);
    QUORAX_METHOD(PlaceSeatCards);
    QUORAX_METHOD(SetNoTrumpMark);
    QUORAX_METHOD(ResetTableView);
    QUORAX_METHOD(SetCardFace);
    QUORAX_METHOD(ShowPlay);
    QUORAX_METHOD(ShowPointEffect);
    QUORAX_METHOD(ShowPlayEffect);
    QUORAX_METHOD(ShowSeatPopup);
    QUORAX_METHOD(ShowBidText);
    QUORAX_METHOD(ShowPointsPopup);
    QUORAX_METHOD(ResetSeatItemAnims);
    QUORAX_METHOD(SetSeatState);
    QUORAX_METHOD(ShowOutcome);
    QUORAX_METHOD(EndHandState);
    QUORAX_METHOD(ShowHandResult);
    QUORAX_METHOD(ToggleOwnSeatState);
}
