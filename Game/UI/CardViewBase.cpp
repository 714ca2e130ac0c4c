/*
 * Registers the seat data class and the abstract table view with the game image; the view's
 * operations are pure virtual, so their bodies belong to derived views.
 */
#include "Game/UI/CardViewBase.h"

#include "Game/Common/CardView.h"
#include "Game/UI/SeatPanel.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Collections/List.h"

QUORAX_REGISTER(game::SeatArea, game::kGameImage)
{
    // Stored with its controller in a table scene.
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(seat);
    QUORAX_FIELD(throwHeight);
    QUORAX_FIELD(cards);
    QUORAX_FIELD(anchor);
    QUORAX_CONSTRUCTOR();
}

// Unlike SeatArea, this entry names no constructor: the class is abstract and can't be created by
// itself.
QUORAX_REGISTER(game::CardViewBase, game::kGameImage)
{
    QUORAX_METHOD(SetAllActive);
    QUORAX_METHOD(CreateHand);
    QUORAX_METHOD(TakeBottomCards);
    QUORAX_METHOD(GetRaisedCards);
    QUORAX_METHOD(RemovePlayedCards);
    QUORAX_METHOD(LayoutRow);
    QUORAX_METHOD(FillRow);
    QUORAX_METHOD(AssignSeats);
    QUORAX_METHOD(RefreshSeatPanels);
    QUORAX_METHOD(CreateCard);
    QUORAX_METHOD(OnLeave);
}
