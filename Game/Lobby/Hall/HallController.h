#pragma once
// [SECTION] HallController: the lobby hall's controller and its scene pages.
//   - HallController: the hall scene's component with the 37 references of the hall's UI
//     (assigned in the scene, in the order of lobby_texts::hall::kReferenceNames); its Start
//     attaches the hall screen (HallScreen) and the two are linked both ways.
//     OpenScenePage sends the text page's call (its one argument the integer as text) to the
//     panel registered under the object's name, then loads the page's scene (mode 1, no
//     follow-up).
//   - HallHints, DailyRecordsView and JoinForm: the plain holders three of the references
//     point at (the hint objects; the daily records' two lists, toggles and list objects; the
//     form's two inputs and its two icons).
//   - ClientUi (Game/UI/ClientUi.h): the reward and number pages the hall's panels open.

#include "Game/Common/ControllerBase.h"

namespace MorvaEngine
{
    class CanvasGroup;
}

namespace MorvaEngine::UI
{
    class Image;
    class InputField;
    class Text;
    class Toggle;
}

namespace game
{
    class GameImage;
    class GuideHooks;
    class ItemPanel;
    class ListView;
    class SettingsMenu;
    class ToggleItem;

    class HallHints : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(HallHints, "", "HallHints", MorvaEngine::ManagedBehaviour)

    public:
        HallHints() {}
        Ref<Array<Ref<MorvaEngine::GameObject>>> hints;
    };

    class DailyRecordsView : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(DailyRecordsView, "", "DailyRecordsView", MorvaEngine::ManagedBehaviour)

    public:
        DailyRecordsView() {}
        Ref<ListView> dateList;
        Ref<ListView> detailList;
        Ref<Array<Ref<MorvaEngine::UI::Toggle>>> toggles;
        Ref<MorvaEngine::GameObject> dateObject;
        Ref<MorvaEngine::GameObject> detailObject;
    };

    class JoinForm : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(JoinForm, "", "JoinForm", MorvaEngine::ManagedBehaviour)

    public:
        JoinForm() {}
        Ref<MorvaEngine::UI::InputField> textInput;
        Ref<MorvaEngine::UI::InputField> numberInput;
        Ref<MorvaEngine::GameObject> offIcon;
        Ref<MorvaEngine::GameObject> onIcon;
    };

    class HallController : public ControllerBase
    {
        QUORAX_CLASS(HallController, "", "HallController", ControllerBase)

    public:
        using GameObjectRef = Ref<MorvaEngine::GameObject>;
        static constexpr const char* kScenePage = "HallTextPage";

        HallController() {}
        void Start();
        static void OpenScenePage(GameObjectRef target, int32_t argument);
        // The live hall controller (set at start; null outside the hall).
        static Ref<HallController> get_Instance() { return s_Instance; }
        static void set_Instance(Ref<HallController> value) { s_Instance = value; }
        // The hall's refresh of a list's item views: every UiItem under the object (inactive
        // ones too) is filled again, by the list view's own item binder when the object holds a
        // list view that has one, else by the hall screen's item display. A null or destroyed
        // object does nothing.
        void RefreshItems(GameObjectRef listObject);

        Ref<ListView> gameListView;
        GameObjectRef chooserAnchor;
        GameObjectRef variantChooser;
        GameObjectRef foldPanel;
        Ref<Array<Ref<MorvaEngine::UI::Toggle>>> soundToggles;
        Ref<Array<Ref<ToggleItem>>> badges;
        Ref<SettingsMenu> settingsMenu;
        GameObjectRef overlayMarker;
        GameObjectRef levelHeader;
        Ref<GameImage> avatarImage;
        Ref<MorvaEngine::CanvasGroup> entryBanner;
        Ref<ListView> roomListView;
        GameObjectRef mode0Root;
        GameObjectRef mode1Extra;
        GameObjectRef sharePanel;
        GameObjectRef auxObject;
        GameObjectRef badge6Target;
        Ref<MorvaEngine::CanvasGroup> fadeGroup;
        GameObjectRef levelRowTemplate;
        GameObjectRef blankRowTemplate;
        Ref<MorvaEngine::RectTransform> slidePanel;
        Ref<MorvaEngine::UI::InputField> formInputA;
        Ref<MorvaEngine::UI::InputField> formInputB;
        GameObjectRef specialPanel;
        Ref<Array<Ref<MorvaEngine::UI::Toggle>>> modeToggles;
        Ref<MorvaEngine::Transform> panelRoot;
        GameObjectRef unreadDot;
        GameObjectRef hallRoot;
        GameObjectRef mainRoot;
        GameObjectRef infoPanel;
        Ref<MorvaEngine::UI::Image> bannerImage;
        Ref<ItemPanel> itemPanel;
        Ref<MorvaEngine::UI::Text> locationLabel;
        Ref<GuideHooks> guide;
        Ref<HallHints> hintHolder;
        Ref<DailyRecordsView> recordsPanel;
        Ref<JoinForm> joinForm;

    private:
        static inline Ref<HallController> s_Instance;
    };
}
