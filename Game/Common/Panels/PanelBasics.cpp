/*
 * Registers the small panel base types with the game image, listing the fields, constructors and
 * methods of each.
 */
#include "Game/Common/Panels/PanelBasics.h"

QUORAX_REGISTER(game::HookedPanelBase, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnOpened);
    QUORAX_METHOD(OnBound);
    QUORAX_METHOD(IsBusy);
    QUORAX_METHOD(IsLocked);
    QUORAX_METHOD(IsModal);
    QUORAX_METHOD(KeepsOpen);
    QUORAX_METHOD(WantsRefresh);
    QUORAX_METHOD(HasPending);
    QUORAX_METHOD(OnClosing);
}

QUORAX_REGISTER(game::FloatSpan, game::kGameImage)
{
    QUORAX_FIELD(upper);
    QUORAX_FIELD(lower);
    // The order is lower, then upper, the reverse of the fields above; both are floats and nothing
    // compares them, so a swapped pair goes unnoticed.
    QUORAX_CONSTRUCTOR(float, float);
}

QUORAX_REGISTER(game::IdleBehaviour, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
}

QUORAX_REGISTER(game::BlankBehaviour, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
}
