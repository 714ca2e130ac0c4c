#pragma once
// [SECTION] ControllerBase: the base of the controllers, the behaviours that hold a screen's
// state and UI references beside its paired view (a ScreenBase) on the same object.
// AttachView adds a component of the given type and, when it is a view, links the two both
// ways (screen here, view there); another type leaves screen null and raises
// NullReferenceException, the added component staying on the object. A second call adds a
// second view and moves both links to it. Hook is a virtual with nothing to do in the base.
// holders: the controller's value holders, whose first one its screen fills.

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
        Ref<ScreenBase> AttachView(Ref<System::Type> type);
        virtual void Hook() {}

        Ref<ScreenBase> screen;
        Ref<Array<Ref<ParamNode>>> holders;
    };
}
