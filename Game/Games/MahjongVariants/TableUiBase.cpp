/*
 * Gives a table UI plug-in its table through the hub that owns it, and registers the UI base
 * classes.
 */
#include "Game/Games/MahjongVariants/TableUiBase.h"

#include "Game/Games/Mahjong136/Table/MahjongTable.h"

namespace game
{
    Ref<MahjongTable> TableUiPluginBase::get_Table()
    {
        // Read on each call, so a plug-in sees the table the hub holds at that moment.
        return hub.Get() != nullptr ? hub->table : Ref<MahjongTable>();
    }
}

QUORAX_REGISTER(game::TableUiHubBase, game::kGameImage)
{
    QUORAX_FIELD(table);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Init);
}

QUORAX_REGISTER(game::TableResultPanel, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::TableUiPluginBase, game::kGameImage)
{
    QUORAX_FIELD(hub);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Table);
}

QUORAX_REGISTER(game::VariantTableSettings, game::kGameImage)
{
    QUORAX_FIELD(prefixedPaths);
    QUORAX_CONSTRUCTOR();
}
