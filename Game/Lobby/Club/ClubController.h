#pragma once
// [SECTION] ClubController: the club scene's component with the 49 references of the club
// screen's UI (assigned in the scene). Its Awake attaches the club screen (ClubScreen) and the
// two are linked both ways; the screen holds the logic and reads these references.
//   - ClubTableHints: the two hints shown beside the table list (no tables for a manager,
//     no tables for a high role).

#include "Game/Common/ControllerBase.h"

namespace MorvaEngine::UI
{
    class InputField;
    class Slider;
    class Text;
    class Toggle;
}

namespace game
{
    class KeyedPanel;
    class ListView;
    class SettingsMenu;
    class RowTemplates;

    class ClubTableHints : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ClubTableHints, "", "ClubTableHints", MorvaEngine::ManagedBehaviour)

    public:
        ClubTableHints() {}
        Ref<MorvaEngine::GameObject> first;
        Ref<MorvaEngine::GameObject> second;
    };

    class ClubController : public ControllerBase
    {
        QUORAX_CLASS(ClubController, "", "ClubController", ControllerBase)

    public:
        using GameObjectRef = Ref<MorvaEngine::GameObject>;
        using InputRef = Ref<MorvaEngine::UI::InputField>;
        using ToggleArray = Ref<Array<Ref<MorvaEngine::UI::Toggle>>>;

        ClubController();
        void Awake();

        GameObjectRef waitIndicator;
        Ref<System::String> countLabel;
        GameObjectRef homePanel;
        GameObjectRef joinPanel;
        GameObjectRef createPanel;
        GameObjectRef clubListPanel;
        GameObjectRef clubPanel;
        InputRef createNameInput;
        InputRef createSecondInput;
        InputRef joinNumberInput;
        Ref<ListView> clubListView;
        Ref<MorvaEngine::Object> spareRef1;
        Ref<ListView> tableListView;
        Ref<MorvaEngine::Transform> menuArrow;
        Ref<Array<GameObjectRef>> menuVariants;
        GameObjectRef tab2Panel;
        GameObjectRef tab1Panel;
        GameObjectRef tab3Panel;
        GameObjectRef gamePickerPanel;
        GameObjectRef closablePanelA;
        GameObjectRef tab4Panel;
        Ref<KeyedPanel> clubTabControl;
        Ref<ClubTableHints> tableStatusIcons;
        InputRef noticeInput;
        Ref<ListView> clubTablesView;
        Ref<ListView> gamePickerView;
        ToggleArray tabToggles;
        Ref<ListView> memberListView;
        Ref<ListView> applyListView;
        Ref<ListView> messageListView;
        GameObjectRef messageEmptyHint;
        GameObjectRef rankLimitedPanel;
        Ref<MorvaEngine::Object> spareRef2;
        GameObjectRef amountPanel;
        GameObjectRef memberTabExtras;
        ToggleArray settingsToggles;
        ToggleArray slotToggles;
        GameObjectRef slotEmptyHint;
        GameObjectRef slotNoRecordsHint;
        Ref<ListView> slotListView;
        Ref<SettingsMenu> settingsMenu;
        GameObjectRef addTableButton;
        GameObjectRef memberPanel;
        InputRef remarkInput;
        Ref<MorvaEngine::UI::Text> memberNameText;
        Ref<MorvaEngine::Object> spareRef3;
        Ref<MorvaEngine::UI::Slider> amountSlider;
        InputRef numberInputA;
        InputRef numberInputB;
        Ref<RowTemplates> rowTemplates;  // the table detail's rows
    };
}
