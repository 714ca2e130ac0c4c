#pragma once
// [SECTION] The bases of a 136-tile table scene's objects and a few small components:
//   - TableElement: a behaviour owned by the table's view (ownerView, the paired controller,
//     set when the scene is built); get_Table is that view's table, or null. Three hooks that
//     derived elements may override.
//   - TablePanelBase: a table element that is a panel; get_TableView is ownerView when it is
//     the table view class.
//   - SinglePieceGroup: a piece group of one piece showing the tile state's extraTileCode as a
//     signed byte (a code above 127 hides the face), after kShowState plays on layer 0 of its
//     animator; without pieces it does nothing.
//   - TableLayoutBase, EmptyTableBehaviour, HookBehaviour: behaviours the scenes carry or
//     other classes derive from, with nothing of their own.
// Main thread only.

#include "Game/Common/PieceGroup.h"

namespace MorvaEngine
{
    class Animator;
}

namespace game
{
    class ControllerBase;
    class MahjongTable;
    class TableController;

    class TableElement : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TableElement, "", "TableElement", MorvaEngine::ManagedBehaviour)

    public:
        TableElement() {}
        Ref<MahjongTable> get_Table();
        virtual void OnHookA() {}
        virtual void OnHookB() {}
        virtual void OnHookC() {}

        Ref<ControllerBase> ownerView;
    };

    class TablePanelBase : public TableElement
    {
        QUORAX_CLASS(TablePanelBase, "", "TablePanelBase", TableElement)

    public:
        TablePanelBase() {}
        Ref<TableController> get_TableView();
    };

    class SinglePieceGroup final : public PieceGroup
    {
        QUORAX_CLASS(SinglePieceGroup, "", "SinglePieceGroup", PieceGroup)

    public:
        static constexpr const char* kShowState = "single_show";
        static constexpr int32_t kShowLayer = 0;

        SinglePieceGroup() {}
        void SetPieces(Ref<System::Object> state) override;  // state: the MahjongRoundState
        void Refresh(Ref<System::Object>, int32_t) override {}
        void AfterLayout() override {}
        void EmptyHook() {}

        Ref<MorvaEngine::Animator> animator;
    };

    class TableLayoutBase : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TableLayoutBase, "", "TableLayoutBase", MorvaEngine::ManagedBehaviour)

    public:
        TableLayoutBase() {}
    };

    class EmptyTableBehaviour final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(EmptyTableBehaviour, "", "EmptyTableBehaviour", MorvaEngine::ManagedBehaviour)

    public:
        EmptyTableBehaviour() {}
    };

    class HookBehaviour final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(HookBehaviour, "", "HookBehaviour", MorvaEngine::ManagedBehaviour)

    public:
        HookBehaviour() {}
        void HookA() {}
        void HookB() {}
    };
}
