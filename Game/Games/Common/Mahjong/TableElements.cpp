/*
 * Resolves a table element's owner to its concrete table or view class, and shows the round's
 * extra tile on a one-piece group.
 */
#include "Game/Games/Common/Mahjong/TableElements.h"

#include "Game/Common/ControllerBase.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Common/MahjongRoundState.h"
#include "Game/Common/PanelBase.h"
#include "Managed/Api/Animation/Animator.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    Ref<MahjongTable> TableElement::get_Table()
    {
        // An element whose owner is not set gets null, so callers have to test the result.
        if (!MorvaEngine::Object::op_Implicit(ownerView))
            return Ref<MahjongTable>();
        // Also null when the owner's screen is some other kind of view.
        return As<MahjongTable>(ownerView->screen);
    }

    Ref<TableController> TablePanelBase::get_TableView() { return As<TableController>(ownerView); }

    void SinglePieceGroup::SetPieces(Ref<System::Object> state)
    {
        EmptyHook();
        // Returns before the state is looked at, so a group without pieces neither animates nor
        // reads the record.
        if (pieces.Get() == nullptr || pieces->get_Count() == 0)
            return;
        // The animator is optional: without one the piece still gets its value. Time 0 restarts
        // the state from its beginning at each call.
        if (MorvaEngine::Object::op_Implicit(animator))
            animator->Play(Ref<System::String>(QuoraxStringNew(kShowState)), kShowLayer, 0.0f);
        Ref<MahjongRoundState> round = Cast<MahjongRoundState>(state);
        // Only the first piece is set. The cast keeps the low eight bits as a signed value: 20
        // stays 20, 200 becomes -56.
        pieces->get_Item(0)->SetValue(static_cast<int8_t>(round->extraTileCode));
    }
}

QUORAX_REGISTER(game::TableElement, game::kGameImage)
{
    QUORAX_FIELD(ownerView);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Table);
    QUORAX_METHOD(OnHookA);
    QUORAX_METHOD(OnHookB);
    QUORAX_METHOD(OnHookC);
}

QUORAX_REGISTER(game::TablePanelBase, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_TableView);
}

QUORAX_REGISTER(game::SinglePieceGroup, game::kGameImage)
{
    QUORAX_FIELD(animator);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetPieces);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(AfterLayout);
}

// These two classes add no members, so only their constructors are registered.
QUORAX_REGISTER(game::TableLayoutBase, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::EmptyTableBehaviour, game::kGameImage) { QUORAX_CONSTRUCTOR(); }

QUORAX_REGISTER(game::HookBehaviour, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(HookA);
    QUORAX_METHOD(HookB);
}
