/*
 * Builds the five-seat sprite table view: the constructor hashes the two animator parameter names
 * once, so later code can use the integers, and makes the seat slots.
 */
#include "Game/Games/CardGame4/SpriteCardView.h"

#include "Managed/Api/Animation/Animator.h"

namespace game::cardgame4
{
    SpriteCardView::SpriteCardView() : playAnimHash(0), seatStateHash(0)
    {
        playAnimHash = MorvaEngine::Animator::StringToHash(Ref<System::String>(QuoraxStringNew(kPlayAnimParameter)));
        seatStateHash = MorvaEngine::Animator::StringToHash(Ref<System::String>(QuoraxStringNew(kSeatStateParameter)));
        // This allocates the slots only; the five references stay null until animators are
        // assigned.
        seatAnimators = Array<Ref<MorvaEngine::Animator>>::New(kSeats);
        cardDepth = kFirstCardDepth;
    }
}

QUORAX_REGISTER(game::cardgame4::SpriteCardView, game::kGameImage)
{
    QUORAX_FIELD(playAnimHash);
    QUORAX_FIELD(seatStateHash);
    QUORAX_FIELD(seatAnimators);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(PlayerCount);
    QUORAX_METHOD(SeatCount);
}
