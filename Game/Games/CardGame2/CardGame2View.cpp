#include "Game/Games/CardGame2/CardGame2View.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/ItemList.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/UI/Widgets/Button.h"

namespace game::cardgame2
{
    CardGame2View::CardGame2View()
        : noTable(false), animFirstMarkDone(false), animCardsShown(false),
          playAnimHash(MorvaEngine::Animator::StringToHash(Ref<System::String>(QuoraxStringNew(kPlayAnimParameter)))),
          raiseHeightMine(kRaiseHeight), raiseHeightPartner(-kRaiseHeight), pickSpread(kPickSpread), pickSpread2(-kPickSpread),
          cardSpacing(kCardSpacing), pickedRankMine(0), pickedRankPartner(0)
    {
        cardDepth = kFirstCardDepth;
    }
}

QUORAX_REGISTER(game::cardgame2::CardGame2View, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(playSlots1);
    QUORAX_FIELD(playSlots2);
    QUORAX_FIELD(playSlots3);
    QUORAX_FIELD(playSlots4);
    QUORAX_FIELD(deckCards);
    QUORAX_FIELD(bonusPanels);
    QUORAX_FIELD(autoPlayOverlay);
    QUORAX_FIELD(noTable);
    QUORAX_FIELD(playAnimHash);
    QUORAX_FIELD(raiseHeightMine);
    QUORAX_FIELD(raiseHeightPartner);
    QUORAX_FIELD(pickSpread);
    QUORAX_FIELD(pickSpread2);
    QUORAX_FIELD(cardSpacing);
}
