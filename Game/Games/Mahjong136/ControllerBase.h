#pragma once
// [SECTION] ControllerBase: the base of the behaviours that hold a screen prefab's UI
// references. First cut: AttachView, which adds the paired screen component to the
// controller's object and links the two both ways (a component that is no screen clears the
// link), and the controller's value holders, whose first one its screen fills.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class ParamNode;
    class ScreenBase;

    class ControllerBase : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ControllerBase, "", "ControllerBase", MorvaEngine::ManagedBehaviour)

    public:
        ControllerBase() {}
        Ref<MorvaEngine::Component> AttachView(Ref<System::Type> type);

        Ref<ScreenBase> screen;
        Ref<Array<Ref<ParamNode>>> holders;
    };
}
