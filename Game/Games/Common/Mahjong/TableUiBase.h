#pragma once
// [SECTION] The bases of a 136-tile table's UI hub and of its plug-ins.
//   - TablePanelHost: a panel host bound to the table it serves (owner). Init (the host's
//     bind) stores the owner and adds the host's three phase handlers, in slot order, to the
//     owner's onRestartPhase, onHandEndPhase and onRestorePhase (so a host bound twice hears
//     each phase twice); BindBase runs the base's Init whatever the host's class.
//     FindElement: the component of a type on the object at kHubPathPrefix + a relative path,
//     null when there is none; with a sibling index the found transform is moved there.
//   - TwoElementPanelHost: a host that finds its two elements (their transforms) on bind.
//   - TablePanelHost.PrepareResult, the variants' step before the result panel opens
//     (nothing in the base).
//   - TableResultPanel: the hand result panel the table opens at a hand's end; Display takes
//     the frozen seats, the round, the shown position's tiles, the winning tile, the dealer's
//     position, the view seat, whether nobody won, the table-tile counts and the result. The
//     base draws nothing: a variant's result panel overrides Display.
//   - TableUiPluginBase: the owning hub; get_Table is the hub's owner (null without a hub).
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

    class TablePanelHost : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TablePanelHost, "", "TablePanelHost", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kNoSibling = -1;

        TablePanelHost() {}
        virtual void Init(Ref<MahjongTable> value);
        virtual void OnRestartPhase(bool on) { (void)on; }
        virtual void OnHandEndPhase(bool on) { (void)on; }
        virtual void OnRestorePhase(bool on) { (void)on; }
        virtual void PrepareResult(mahjong136::TableResult& result) { (void)result; }
        void BindBase(Ref<MahjongTable> value) { TablePanelHost::Init(value); }

        template<class T>
        Ref<T> FindElement(const char* relativePath, int32_t sibling = kNoSibling)
        {
            Ref<MorvaEngine::Transform> found = FindTransform(relativePath, sibling);
            return MorvaEngine::Object::op_Implicit(found) ? found->GetComponent<T>() : Ref<T>();
        }

        Ref<MahjongTable> owner;

    private:
        Ref<MorvaEngine::Transform> FindTransform(const char* relativePath, int32_t sibling);
    };

    class TwoElementPanelHost : public TablePanelHost
    {
        QUORAX_CLASS(TwoElementPanelHost, "", "TwoElementPanelHost", TablePanelHost)

    public:
        static constexpr const char* kElementAPath = "PanelA";
        static constexpr const char* kElementBPath = "PanelB";

        TwoElementPanelHost() {}
        void Init(Ref<MahjongTable> value) override;

        Ref<MorvaEngine::Transform> elementA;
        Ref<MorvaEngine::Transform> elementB;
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

        Ref<TablePanelHost> hub;
    };

    class VariantTableSettings final : public System::Object
    {
        QUORAX_CLASS(VariantTableSettings, "", "VariantTableSettings", System::Object)

    public:
        VariantTableSettings() {}

        bool prefixedPaths;
    };
}
