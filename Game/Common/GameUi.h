#pragma once
// [SECTION] GameUi: the game's UI service. First cut: the message box, the panel action on
// every open panel and the item visual setter, which record their calls (CallRecord) until
// the panel registry lands:
//   "GameUi.ShowMessageBox(<mode>,<value>,<text>)", "GameUi.HideAllPanels()",
//   "GameUi.SetItemVisual(<text>,<mode>)", and with a sprite name
//   "GameUi.SetItemVisual(<sprite>,<text>,<mode>)" (null as "null").
// The component helpers are complete: GetOrAddComponentByTypeName finds a type in the
// game's image first, then by its full name anywhere; NotifyChildren refreshes every active
// RefreshableComponent under an object.
// Showing and layout: IsShown/SetShown by the layer component (the canvas on the object), by
// scale (only x collapses) or by the active flag; AnchorsToCorners moves the offsets into the
// anchors so the rectangle stays and stretches with its parent; InstantiateUnder clones under
// a parent at local scale 1; SetRotationFrom keeps the rotation when no look rotation exists.

#include "Game/GameImages.h"

namespace MorvaEngine
{
    class Component;
    class GameObject;
    class RectTransform;
    class Transform;
}

namespace game
{
    class MessageBoxArgs;
    class MessageBoxPanel;

    class GameUi final : public System::Object
    {
        QUORAX_CLASS(GameUi, "", "GameUi", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using ObjectArray = Ref<Array<Ref<System::Object>>>;

        static void ShowMessageBox(Ref<System::String> title, Ref<System::String> text, Ref<System::String> data, int32_t value,
                                   int32_t mode, ObjectArray args);
        // Fills the box from its arguments and starts its countdown routine on it. A positive
        // countdown takes its default button from the first argument (InvalidCastException
        // when it is no integer); 0 counts mode x 15 s.
        static void FillMessageBox(Ref<MessageBoxPanel> panel, Ref<MessageBoxArgs> args);
        static void HideAllPanels();  // panel action 2 on every registered panel
        static void SetItemVisual(Ref<MorvaEngine::Component> item, Ref<System::String> text, int32_t mode);
        static void SetItemVisual(Ref<MorvaEngine::Component> item, Ref<System::String> spriteName, Ref<System::String> text, int32_t mode);

        // Null for an empty or unknown name (nothing logged); of several, the first and one
        // error line; of none, a new one added.
        static Ref<MorvaEngine::Component> GetOrAddComponentByTypeName(Ref<MorvaEngine::GameObject> gameObject,
                                                                     Ref<System::String> typeName);
        // NullReferenceException for a null object.
        static void NotifyChildren(Ref<MorvaEngine::GameObject> gameObject);

        static bool IsShown(Ref<MorvaEngine::Component> component, bool byScale, bool inHierarchy, bool byLayer);
        static void SetShown(Ref<MorvaEngine::GameObject> gameObject, bool shown, bool byScale, bool byLayer);
        static void AnchorsToCorners(Ref<MorvaEngine::RectTransform> rect, Ref<MorvaEngine::RectTransform> parent);
        static Ref<MorvaEngine::GameObject> InstantiateUnder(Ref<MorvaEngine::GameObject> prefab, Ref<MorvaEngine::Transform> parent);
        static void SetRotationFrom(Ref<MorvaEngine::Transform> transform, float fx, float fy, float fz, float ux, float uy, float uz);
        static Ref<System::Object> ForwardToHub(Ref<System::Object> argument);  // null without a hub
        static void SendToReceiver(Ref<MorvaEngine::GameObject> gameObject, Ref<System::Object> argument);
        static Ref<System::String> GetText(Ref<System::String> key);  // table 181, column 1

        // On: a UiItem's click also sends its second position text to the hub.
        static inline bool sendSecondPositionText = false;
    };
}
