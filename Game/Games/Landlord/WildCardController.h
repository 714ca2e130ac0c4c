/*
 * Declares the component that links the scene with the table view: it stores references and
 * attaches the view when it wakes. The view reads these references back through its get_Table(),
 * some after a test and some directly.
 */
#pragma once
// [SECTION] WildCardController: the landlord table scene's controller. It holds the scene's
// references the table view works with and attaches the view (AttachTableView); it has no
// logic of its own.

#include "Game/Common/ControllerBase.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace MorvaEngine
{
    class Component;
    class GameObject;
    namespace UI
    {
        class Selectable;
    }
}

namespace game
{
    class CardView;
    class EffectPanel;
    class EffectSequencer;
    class SeatArea;
    class SeatPanel;
    class SettingsMenu;
    class TablePanel;
    class TextLabel;
}

namespace game::landlord
{
    class LandlordResultPanel;
    class WildComboPanel;

    class WildCardController : public ControllerBase
    {
        QUORAX_CLASS(WildCardController, "", "WildCardController", ControllerBase)

    public:
        using CardObjects = System::Collections::Generic::List<Ref<CardView>>;

        WildCardController() {}
        void Awake() { AttachTableView(); }
        void AttachTableView();

        Ref<SettingsMenu> settingsMenu;
        // Its statusFlag steers the view: while it is set, a second pointer press does not play
        // cards and a wild play takes its first option unasked.
        Ref<TablePanel> tablePanel;
        Ref<MorvaEngine::GameObject> cardPrefab;
        Ref<MorvaEngine::GameObject> cardRoot;
        Ref<Array<Ref<SeatPanel>>> seatPanels;
        Ref<Array<Ref<MorvaEngine::GameObject>>> actionButtons;
        Ref<Array<Ref<SeatArea>>> seatAreas;
        Ref<LandlordResultPanel> resultPanel;
        Ref<TextLabel> infoLabel;
        Ref<EffectPanel> effectPanel;
        // Used without a test when the game has wild cards, so such a table must have it set.
        Ref<WildComboPanel> comboPanel;
        Ref<EffectSequencer> sequencer;
        // Holds the last play while it lies in the middle; Restart hides these cards before the
        // next deal.
        Ref<CardObjects> centreRow;
        Ref<Array<Ref<MorvaEngine::UI::Selectable>>> bidButtons;
        Ref<MorvaEngine::UI::Selectable> hintButton;
        Ref<MorvaEngine::UI::Selectable> passButton;
        Ref<MorvaEngine::UI::Selectable> playButton;
        Ref<CardView> spinCard;
        Ref<MorvaEngine::GameObject> popupObject;
        Ref<MorvaEngine::Component> popupPanel;
    };
}
