/*
 * Supplies the empty base Refresh and registers it by name.
 */
#include "Game/Common/RefreshableComponent.h"

namespace game
{
    void RefreshableComponent::Refresh() {}
}

QUORAX_REGISTER(game::RefreshableComponent, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Refresh);
}
