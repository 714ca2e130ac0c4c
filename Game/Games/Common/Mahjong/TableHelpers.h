#pragma once
// [SECTION] Small helpers of the 136-tile tables:
//   - WildTileDisplay: a hub plug-in showing a marker tile code and its follower as two sprite
//     numbers; a negative code hides the display and both numbers.
//   - TableStateButton: a state event button that, after its own transition, hands its
//     graphic to the table's style handler of the state (normal: the third, highlighted: the
//     first, pressed: the second; other states none).
//   - PlayerStatePanel: reflects the user's account state code (kStateLocked: the action
//     button is not interactable; kStateNotice and kStatePlain: the state text); SetActiveGuarded
//     leaves an object alone while s_Guarded is on and it holds a state event button.
//   - VariantViewController: the table controller companion of a variant: Awake takes the
//     table its object carries (a table scene's) as its view, else attaches the variant's view
//     type (GetViewType; the 136-tile table in the base); its sound player plays for it.
// Main thread only.

#include "Game/Common/Records/StateButtons.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Common/PanelBase.h"

namespace MorvaEngine::UI
{
    class Selectable;
    class Text;
}

namespace game
{
    class SpriteNumber;

    class WildTileDisplay : public TableUiPlugin
    {
        QUORAX_CLASS(WildTileDisplay, "", "WildTileDisplay", TableUiPlugin)

    public:
        WildTileDisplay() {}
        void Show(int32_t code);

        Ref<Array<Ref<SpriteNumber>>> numbers;
    };

    class TableStateButton : public StateEventButton
    {
        QUORAX_CLASS(TableStateButton, "", "TableStateButton", StateEventButton)

    public:
        TableStateButton() {}
        void DoStateTransition(SelectionState state, bool instant) override;
    };

    class PlayerStatePanel : public PanelBase
    {
        QUORAX_CLASS(PlayerStatePanel, "", "PlayerStatePanel", PanelBase)

    public:
        static constexpr int32_t kStateLocked = 110;
        static constexpr int32_t kStateNotice = 100;
        static constexpr int32_t kStatePlain = 0;

        PlayerStatePanel() {}
        void Refresh();
        static void SetActiveGuarded(Ref<MorvaEngine::GameObject> target, bool active);

        Ref<MorvaEngine::UI::Selectable> actionButton;
        Ref<MorvaEngine::UI::Text> stateText;

        static inline bool s_Guarded;
    };

    class VariantViewController : public TableController
    {
        QUORAX_CLASS(VariantViewController, "", "VariantViewController", TableController)

    public:
        VariantViewController() {}
        virtual Ref<System::Type> GetViewType();
        void Awake();  // engine message
    };
}
