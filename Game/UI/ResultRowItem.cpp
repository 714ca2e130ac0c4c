/*
 * Activates the row, then gives Show the amount rounded with halves away from zero: -2.5 becomes
 * -3.
 */
#include "Game/UI/ResultRowItem.h"

#include <math.h>

namespace game
{
    void ResultRowItem::Fill(int32_t seat, bool won, float amount)
    {
        get_gameObject()->SetActive(true);
        Show(seat, won, (int32_t)lroundf(amount));
    }
}

QUORAX_REGISTER(game::ResultRowItem, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Fill);
}
