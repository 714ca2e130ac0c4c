#pragma once
// [SECTION] GameUi: the game's UI service. First cut: the message box, the panel action on
// every open panel and the item visual setter, which record their calls (CallRecord) until
// the panel registry lands:
//   "GameUi.ShowMessageBox(<mode>,<value>,<text>)", "GameUi.HideAllPanels()",
//   "GameUi.SetItemVisual(<text>,<mode>)".
// The component helpers are complete: GetOrAddComponentByTypeName finds a type in the
// game's image first, then by its full name anywhere; NotifyChildren refreshes every active
// RefreshableComponent under an object.

#include "Game/GameImages.h"

namespace MorvaEngine
{
    class Component;
    class GameObject;
}

namespace game
{
    class GameUi final : public System::Object
    {
        QUORAX_CLASS(GameUi, "", "GameUi", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using ObjectArray = Ref<Array<Ref<System::Object>>>;

        static void ShowMessageBox(Ref<System::String> title, Ref<System::String> text, Ref<System::String> data, int32_t value,
                                   int32_t mode, ObjectArray args);
        static void HideAllPanels();  // panel action 2 on every registered panel
        static void SetItemVisual(Ref<MorvaEngine::Component> item, Ref<System::String> text, int32_t mode);

        // Null for an empty or unknown name (nothing logged); of several, the first and one
        // error line; of none, a new one added.
        static Ref<MorvaEngine::Component> GetOrAddComponentByTypeName(Ref<MorvaEngine::GameObject> gameObject,
                                                                     Ref<System::String> typeName);
        // NullReferenceException for a null object.
        static void NotifyChildren(Ref<MorvaEngine::GameObject> gameObject);

        // On: a UiItem's click also sends its second position text to the hub.
        static inline bool sendSecondPositionText = false;
    };
}
