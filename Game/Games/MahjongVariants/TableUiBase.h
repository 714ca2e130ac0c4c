#pragma once
// [SECTION] The bases of a 136-tile table's UI hub and of its plug-ins, and the per-seat
// number row. First cut, with what the 136-tile table's hub and plug-ins use:
//   - TableUiHubBase: Init stores the table (the variants' table events come with them);
//     PrepareResult, the variants' step before the result panel opens (nothing here).
//   - TableResultPanel: the hand result panel; Display takes the frozen seats, the round,
//     the shown position's tiles, the winning tile, the dealer's position, the view seat,
//     whether nobody won, the table-tile counts and the result (nothing drawn here).
//   - TableUiPluginBase: the owning hub; get_Table is the hub's table (null without a hub).
//   - VariantTableSettings: a variant's table settings record; prefixedPaths says whether
//     the hub finds its seat panel under its path prefix.
// Main thread only.

#include "Game/Common/Records/Mahjong136Records.h"
#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class MahjongRoundState;
    class MahjongTable;
    class SeatTiles;
    class TileSeatBoard;

    class TableUiHubBase : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TableUiHubBase, "", "TableUiHubBase", MorvaEngine::ManagedBehaviour)

    public:
        TableUiHubBase() {}
        virtual void Init(Ref<MahjongTable> value) { table = value; }
        virtual void PrepareResult(mahjong136::TableResult& result) { (void)result; }

        Ref<MahjongTable> table;
    };

    class TableResultPanel : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TableResultPanel, "", "TableResultPanel", MorvaEngine::ManagedBehaviour)

    public:
        TableResultPanel() {}
        virtual void Display(Ref<TileSeatBoard> players, Ref<MahjongRoundState> round, Ref<SeatTiles> tiles, int8_t winTile,
                             int32_t basePosition, int32_t viewSeat, bool noWinner, Ref<Array<int32_t>> tableCounts,
                             mahjong136::TableResult& result)
        {
            (void)players, (void)round, (void)tiles, (void)winTile, (void)basePosition, (void)viewSeat, (void)noWinner, (void)tableCounts,
                (void)result;
        }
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
