#pragma once
// [SECTION] TableItem: the table's loaded information item. Flag says the item is ready to
// finish the result display (the table view reads it before closing the result).
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class TableItem final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TableItem, "", "TableItem", MorvaEngine::ManagedBehaviour)

    public:
        TableItem() {}
        bool get_Flag() { return Flag; }

        bool Flag;
    };
}
