/*
 * Turns table and account state into small visual changes and joins a table controller to its
 * view. A marker code becomes two sprite numbers, a button's selection state becomes a style
 * handler call on its graphic, and the player's state code becomes a button or text change. These
 * parts act when called and store nothing themselves. VariantViewController acts on the engine's
 * Awake message instead: it settles which view it has, then gives that view to its sound player.
 */
#include "Game/Games/Common/Mahjong/TableHelpers.h"

#include "Game/Common/SpriteNumber.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/TableTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/SeatUtil.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"

namespace game
{
    using MorvaEngine::Object;
    using namespace table_texts;

    namespace table_helpers
    {
        Ref<System::String> HelperText(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }
    }
    using namespace table_helpers;

    // [SECTION] WildTileDisplay
    void WildTileDisplay::Show(int32_t code)
    {
        // Zero is a valid code and is shown. Visibility is set before the array check, so it
        // follows the code even when numbers is missing or has fewer than two elements.
        get_gameObject()->SetActive(code >= 0);
        if (numbers.Get() == nullptr || numbers->get_Length() < 2)
            return;
        if (Object::op_Implicit(numbers->at(0)))
            numbers->at(0)->Show(code < 0 ? SpriteNumber::kHidden : code);
        // NextTileCode is asked only for a code of zero or more, so it never receives the negative
        // hide value.
        if (Object::op_Implicit(numbers->at(1)))
            numbers->at(1)->Show(code < 0 ? SpriteNumber::kHidden : SeatUtil::NextTileCode(code));
    }

    // [SECTION] TableStateButton
    void TableStateButton::DoStateTransition(SelectionState state, bool instant)
    {
        StateEventButton::DoStateTransition(state, instant);
        Ref<MahjongTable::StyleHandler> handler;
        switch (state)
        {
            case SelectionState::Normal: handler = MahjongTable::s_StyleHandlerC; break;
            case SelectionState::Highlighted: handler = MahjongTable::s_StyleHandlerA; break;
            case SelectionState::Pressed: handler = MahjongTable::s_StyleHandlerB; break;
            // Any other state keeps the look the base transition gave it.
            default: return;
        }
        if (handler.Get() != nullptr)
            handler->Invoke(get_targetGraphic());
    }

    // [SECTION] PlayerStatePanel
    void PlayerStatePanel::Refresh()
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<PlayerInfo> player = api.Get() != nullptr ? api->get_MyPlayer() : Ref<PlayerInfo>();
        // Without the request API or a player the panel keeps what it showed before.
        if (player.Get() == nullptr)
            return;
        switch (player->State)
        {
            case kStateLocked:
                if (Object::op_Implicit(actionButton))
                    actionButton->set_interactable(false);
                break;
            case kStateNotice:
                if (Object::op_Implicit(stateText))
                    stateText->set_text(HelperText(kPlayerStateNoticeText));
                break;
            case kStatePlain:
                if (Object::op_Implicit(stateText))
                    stateText->set_text(HelperText(kPlayerStatePlainText));
                break;
            default:
                break;
        }
    }

    void PlayerStatePanel::SetActiveGuarded(Ref<MorvaEngine::GameObject> target, bool active)
    {
        if (!Object::op_Implicit(target))
            return;
        // While the guard is on, a state event button found here blocks hiding as well as showing.
        if (s_Guarded && Object::op_Implicit(target->GetComponentInChildren<StateEventButton>(true)))
            return;
        target->SetActive(active);
    }

    // [SECTION] VariantViewController
    Ref<System::Type> VariantViewController::GetViewType() { return TypeOf<MahjongTable>(); }

    // GetViewType is virtual, so a variant changes its view by overriding it; the override is not
    // consulted when the object already carries a table.
    void VariantViewController::Awake()
    {
        // A table scene carries the table beside its controller: that one is the view.
        if (Ref<MahjongTable> carried = GetComponent<MahjongTable>(); Object::op_Implicit(carried))
        {
            // The link is set in both directions, since no AttachView call follows on this path.
            screen = carried;
            carried->view = Ref<ControllerBase>(this);
        }
        else
            AttachView(GetViewType());
        // Stays after both branches, because screen is settled only there.
        sound->table = As<MahjongTable>(screen);
    }
}

QUORAX_REGISTER(game::WildTileDisplay, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(numbers);
    QUORAX_METHOD(Show);
}

QUORAX_REGISTER(game::TableStateButton, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(DoStateTransition);
}

QUORAX_REGISTER(game::PlayerStatePanel, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(actionButton);
    QUORAX_FIELD(stateText);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(SetActiveGuarded);
}

QUORAX_REGISTER(game::VariantViewController, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetViewType);
    QUORAX_METHOD(Awake);
}
