#pragma once
// [SECTION] VariantTablePanel: the UI hub of a variant 136-tile table, which binds its panels by
// path. Its bind (Init) runs the panel host's own bind (the owner stored, its three phase
// handlers added; not the hub's bind), then looks up eight elements, each the component on
// the object at the hub's path prefix + the element's child name (TableTexts.h), in this
// order: the action panel, the chat panel, the effects plug-in, the per-seat number row (also
// kept in the variant's own field, seatNumbersOwn), the quick bar (moved to sibling index
// kQuickBarSibling), the object a new-hand reset hides, the marker-tile banner and the marker
// bonus settlement. An element that is not found leaves its field as it was. Main thread only.

#include "Game/Games/Common/Mahjong/TableUiHub.h"

namespace game
{
    class VariantTablePanel final : public TableUiHub
    {
        QUORAX_CLASS(VariantTablePanel, "", "VariantTablePanel", TableUiHub)

    public:
        static constexpr int32_t kQuickBarSibling = 7;

        VariantTablePanel() {}
        void Init(Ref<MahjongTable> value) override;

        Ref<NumberRow> seatNumbersOwn;
    };
}
