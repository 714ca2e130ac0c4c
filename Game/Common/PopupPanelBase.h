#pragma once
// [SECTION] PopupPanelBase: the base of the game's popup panels: the virtual Init (argument),
// which does nothing in the base, and the panel's click hook (the pressed object), which
// answers false (not handled) unless a panel overrides it.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class PopupPanelBase : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PopupPanelBase, "", "PopupPanelBase", MorvaEngine::ManagedBehaviour)

    public:
        PopupPanelBase() {}
        virtual void Init(Ref<System::Object> argument) { (void)argument; }
        virtual bool OnPointerClick(Ref<MorvaEngine::GameObject> pressed)
        {
            (void)pressed;
            return false;
        }
    };
}
