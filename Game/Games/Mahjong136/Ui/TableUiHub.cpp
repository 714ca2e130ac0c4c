/*
 * Switches on the second banner of a table's effects plug-in, and registers that plug-in and the
 * table's view set with their fields.
 */
#include "Game/Games/Mahjong136/Ui/TableUiHub.h"

#include "Game/Games/MahjongVariants/ActionPanel.h"
#include "Game/UI/TableChatPanel.h"

namespace game
{
    void TableEffects::ShowBannerB()
    {
        // An unset banner is skipped rather than called through. Nothing in this class hides it
        // again.
        if (MorvaEngine::Object::op_Implicit(bannerB))
            bannerB->SetActive(true);
    }
}

QUORAX_REGISTER(game::TableEffects, game::kGameImage)
{
    QUORAX_FIELD(bannerB);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ShowBannerB);
}

QUORAX_REGISTER(game::TableUiHub, game::kGameImage)
{
    QUORAX_FIELD(actionPanel);
    QUORAX_FIELD(seatViews);
    QUORAX_FIELD(newHandHidden);
    QUORAX_FIELD(resultPanel);
    QUORAX_FIELD(chatPanel);
    QUORAX_FIELD(bubbleFrames);
    QUORAX_FIELD(quickBar);
    QUORAX_FIELD(effects);
    QUORAX_CONSTRUCTOR();
}
