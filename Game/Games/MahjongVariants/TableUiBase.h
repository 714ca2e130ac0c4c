#pragma once
// [SECTION] The bases of a 136-tile table's UI hub and of its plug-ins, and the per-seat
// number row. First cut, with what the 136-tile table's hub and plug-ins use:
//   - TableUiHubBase: Init stores the table (the variants' table events come with them).
//   - TableUiPluginBase: the owning hub; get_Table is the hub's table (null without a hub).
//   - VariantTableSettings: a variant's table settings record; prefixedPaths says whether
//     the hub finds its seat panel under its path prefix.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class MahjongTable;

    class TableUiHubBase : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TableUiHubBase, "", "TableUiHubBase", MorvaEngine::ManagedBehaviour)

    public:
        TableUiHubBase() {}
        virtual void Init(Ref<MahjongTable> value) { table = value; }

        Ref<MahjongTable> table;
    };

    class TableUiPluginBase : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TableUiPluginBase, "", "TableUiPluginBase", MorvaEngine::ManagedBehaviour)

    public:
        TableUiPluginBase() {}
        Ref<MahjongTable> get_Table();

        Ref<TableUiHubBase> hub;
    };

    class VariantTableSettings final : public System::Object
    {
        QUORAX_CLASS(VariantTableSettings, "", "VariantTableSettings", System::Object)

    public:
        VariantTableSettings() {}

        bool prefixedPaths;
    };
}
