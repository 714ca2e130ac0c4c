#pragma once
// [SECTION] GameUi: the game's UI service, the panel registry's host. Sections:
//   - The instance: get_Instance makes it once, runs Init (the UI framework's set-up, an
//     info line with the data path when the shared log level is above 0, the start-up
//     tables) and installs it as the registry's instance; Init again only logs. As the host
//     it loads a panel as the prefab kPanelFolder + its name under the UI root or, without
//     such a prefab, as the build's scene of its name, added to the loaded scenes (its root
//     bears the name and a PanelView; neither there: logged, the request abandoned); it
//     shows objects as SetShown does and answers the tree walk's commands (below). An
//     opened view without a screen takes the screen component of its object (a scene's
//     controller adds it at run time), whose OnOpen then runs.
//   - Message boxes: ShowMessageBox opens the first box panel (the second in mode 2), the
//     request name*name, through the registry with the Tag kBoxOpenTag and a MessageBoxArgs
//     Payload; ShowMessageBoxFor also records the asking item's screen, whose
//     numbered hook gets the answer. FillMessageBox fills the opened box and starts its
//     countdown.
//   - Sprites and texts: SetImageSprite and SetRendererSprite put a sprite loaded by name
//     (from the bundle when one is given, as its inner asset): a texture becomes a sprite over
//     the whole texture (pivot in the middle, 100 pixels per unit), a sprite is put as it is,
//     anything else leaves the old one. Empty names: hide-when-empty hides for null and ""; else
//     null hides and "" changes nothing. A missing asset answers false (the image form logs).
//     SetItemVisual answers 0 (nothing set), 1 (sprite set or already shown) or 2 (text set or
//     fixed); the image's cache compares names exactly as passed, the load is lower-cased.
//   - Panel actions: ApplyPanelAction walks the registry's panels in order (live ones only,
//     named in the filter when one is given): 2 closes (a message box's panel excepted: it
//     stays until its buttons or its countdown answer it), 1 runs the state operation on and
//     its follow-up, 0 the state operation off, other codes nothing. An exception ends the
//     walk, logged at level 2. ApplyPanelActionTo walks the given records instead (those still
//     registered).
//   - Showing and layout: IsShown/SetShown by the layer component (the canvas on the object),
//     by scale (only x collapses) or by the active flag; AnchorsToCorners moves the offsets
//     into the anchors so the rectangle stays and stretches with its parent; InstantiateUnder
//     clones under a parent at local scale 1; AdoptPanelRoot moves a panel out of its wrapper
//     under the UI root, or makes the wrapper the UI root when there is none (in modes up to
//     9 only a wrapper named kWrapperName).
//   - The UI export: ExportUiTree writes four files under the persistent data path from
//     walks with the dump command in modes 2, 0, 1 and 3 (dumpText is cleared once, before
//     the first walk); the other commands set a marked screen's caption, match the joined
//     open list or the path, clear the mark, or find an object named kFindName or one with a
//     missing component (a match stops the walk; mismatches and broken objects are logged).
//   - Component helpers: GetOrAddComponentByTypeName finds a type in the game's image first,
//     then by its full name anywhere; NotifyChildren refreshes every active
//     RefreshableComponent under an object.
// Main thread only.

#include "Game/Common/PanelBase.h"

namespace System::Collections
{
    class IEnumerable;
}

namespace MorvaEngine
{
    class Component;
    class GameObject;
    class RectTransform;
    class SpriteRenderer;
    class Transform;
    namespace UI
    {
        class Image;
    }
}

namespace game
{
    class MessageBoxArgs;
    class MessageBoxPanel;
    class UiItem;

    class GameUi final : public PanelRegistry
    {
        QUORAX_CLASS(GameUi, "", "GameUi", PanelRegistry)

    public:
        using ObjectArray = Ref<Array<Ref<System::Object>>>;
        static constexpr const char* kBoxPanel = "MessageBox";
        // The UI framework's resource set-up under a label, lent by the UI's resource service at
        // start-up; unset, Init logs and goes on without it.
        static inline void (*setupResources)(Ref<System::String> label) = nullptr;
        static constexpr const char* kSecondBoxPanel = "MessageBoxWide";
        static constexpr const char* kBoxOpenTag = "messagebox";
        static constexpr const char* kPanelFolder = "assets/ui/panels/";
        static constexpr const char* kDefaultSpriteMarker = "<default>";
        static constexpr const char* kWrapperName = "PanelWrapper";
        static constexpr const char* kUiRootName = "UiRoot";
        static constexpr const char* kFindName = "Missing";
        static constexpr const char* kNoScreenLog = "GameUi: no panel prefab or scene ";
        static constexpr const char* kExportFolder = "ui_export_";
        static constexpr const char* kDumpSeparator = "\n";
        // The tree walk's command words.
        static constexpr const char* kDumpCommand = "dump";
        static constexpr const char* kSetTextCommand = "settext";
        static constexpr const char* kMatchListCommand = "matchlist";
        static constexpr const char* kMatchPathCommand = "matchpath";
        static constexpr const char* kClearMarkCommand = "clearmark";
        static constexpr const char* kFindCommand = "find";
        static constexpr int32_t kExportModes[4] = { 2, 0, 1, 3 };
        static constexpr const char* kExportFiles[4] = { "texts.txt", "opens.txt", "screens.txt", "closes.txt" };

        GameUi() {}

        // [SECTION] The instance
        static Ref<GameUi> get_Instance();
        void Init();
        void SetComponentShown(Ref<MorvaEngine::Component> component, bool shown, bool byScale, bool byLayer);
        void SetObjectShown(Ref<MorvaEngine::GameObject> gameObject, bool shown) override;
        void VisitObject(Ref<MorvaEngine::GameObject> gameObject, Ref<System::Object>& found, bool& stop, ObjectArray arguments) override;
        void OnPanelOpened(Ref<PanelView> view) override;
        void LoadPanel(Ref<System::String> sceneName, Ref<LoadResult> data, int32_t loadMode) override;

        // [SECTION] Message boxes
        static void ShowMessageBox(Ref<System::String> boxId, Ref<System::String> title, Ref<System::String> text, int32_t countdown,
                                   int32_t mode, ObjectArray arguments);
        static void ShowMessageBoxFor(Ref<UiItem> owner, Ref<System::String> boxId, Ref<System::String> title, Ref<System::String> text,
                                      int32_t countdown, int32_t mode, ObjectArray arguments);
        // A positive countdown takes its default button from the first argument
        // (InvalidCastException when it is no integer); 0 counts mode x 15 s.
        static void FillMessageBox(Ref<MessageBoxPanel> panel, Ref<MessageBoxArgs> args);

        // [SECTION] Sprites and texts
        static bool SetImageSprite(Ref<MorvaEngine::UI::Image> image, Ref<System::String> name, bool hideWhenEmpty, Ref<System::String> bundle,
                                   int32_t kind);
        static bool SetRendererSprite(Ref<MorvaEngine::SpriteRenderer> renderer, Ref<System::String> name, bool hideWhenEmpty,
                                      Ref<System::String> bundle, int32_t kind);
        static int32_t SetItemVisual(Ref<UiItem> item, Ref<System::String> name, Ref<System::String> text, bool useDefaults,
                                     Ref<System::String> bundle, int32_t kind);

        // [SECTION] Panel actions
        static void ApplyPanelAction(Ref<System::Collections::IEnumerable> filter, int32_t code, Ref<System::Object> argument);
        static void ApplyPanelActionTo(Ref<Array<Ref<PanelRecord>>> records, int32_t code, Ref<System::Object> argument);
        static void HideAllPanels();  // panel action 2 on every registered panel

        // [SECTION] Showing and layout
        static bool IsShown(Ref<MorvaEngine::Component> component, bool byScale, bool inHierarchy, bool byLayer);
        static void SetShown(Ref<MorvaEngine::GameObject> gameObject, bool shown, bool byScale, bool byLayer);
        static void AnchorsToCorners(Ref<MorvaEngine::RectTransform> rect, Ref<MorvaEngine::RectTransform> parent);
        static Ref<MorvaEngine::GameObject> InstantiateUnder(Ref<MorvaEngine::GameObject> prefab, Ref<MorvaEngine::Transform> parent);
        static void AdoptPanelRoot(Ref<MorvaEngine::Component> component);
        static Ref<MorvaEngine::GameObject> FindLayerObject();  // the first canvas's object, or null
        static void SetRotationFrom(Ref<MorvaEngine::Transform> transform, float fx, float fy, float fz, float ux, float uy, float uz);

        // [SECTION] Small services
        static Ref<System::String> GetText(Ref<System::String> key);  // table 181, column 1
        static void RegisterByKey(Ref<KeyedRecord> record);            // key: name + suffix
        // The scene of the bundle path of the kind; the option follows the name after '|'.
        static void LoadBundleScene(Ref<System::String> name, Ref<System::String> option, int32_t kind);
        static Ref<System::Object> ForwardToHub(Ref<System::Object> argument);  // null without a hub
        static void SendToReceiver(Ref<MorvaEngine::GameObject> gameObject, Ref<System::Object> argument);
        static void ExportUiTree(Ref<MorvaEngine::Component> root);

        // [SECTION] Component helpers
        // Null for an empty or unknown name (nothing logged); of several, the first and one
        // error line; of none, a new one added.
        static Ref<MorvaEngine::Component> GetOrAddComponentByTypeName(Ref<MorvaEngine::GameObject> gameObject,
                                                                     Ref<System::String> typeName);
        // NullReferenceException for a null object.
        static void NotifyChildren(Ref<MorvaEngine::GameObject> gameObject);

        static inline Ref<GameUi> Instance;
        static inline Ref<System::String> dumpText;
        // On: a UiItem's click also sends its second position text to the hub.
        static inline bool sendSecondPositionText = false;

    private:
        static Ref<MessageBoxArgs> OpenBox(Ref<System::String> boxId, Ref<System::String> title, Ref<System::String> text, int32_t countdown,
                                           int32_t mode, ObjectArray arguments);
        static void Dump(Ref<MorvaEngine::GameObject> gameObject, int32_t mode);
    };
}
