#pragma once
// [SECTION] GameUi: the game's UI service. First cut: the message box, the panel action on
// every open panel and the item visual setter, which record their calls (CallRecord) until
// the panel registry lands:
//   "GameUi.ShowMessageBox(<mode>,<value>,<text>)", "GameUi.HideAllPanels()",
//   "GameUi.SetItemVisual(<text>,<mode>)".

#include "Game/GameImages.h"

namespace MorvaEngine
{
    class Component;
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
    };
}
