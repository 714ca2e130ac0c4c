#include "Game/Common/ControllerBase.h"

#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/PanelBase.h"

namespace game
{
    Ref<ScreenBase> ControllerBase::AttachView(Ref<System::Type> type)
    {
        Ref<MorvaEngine::Component> added = get_gameObject()->AddComponent(type);
        screen = As<ScreenBase>(added);
        // A type that is no view is the caller's mistake: the link stays clear and the call fails.
        screen->view = Ref<ControllerBase>(this);
        return screen;
    }
}

QUORAX_REGISTER(game::ControllerBase, game::kGameImage)
{
    QUORAX_FIELD(screen);
    QUORAX_FIELD(holders);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(AttachView);
    QUORAX_METHOD(Hook);
}
