/*
 * Links a controller to the screen component it adds to its own object, and registers the class.
 */
#include "Game/Games/Mahjong136/ControllerBase.h"

#include "Game/Common/effect_param/ParamNode.h"
#include "Game/UI/PanelBase.h"

namespace game
{
    Ref<MorvaEngine::Component> ControllerBase::AttachView(Ref<System::Type> type)
    {
        Ref<MorvaEngine::Component> added = get_gameObject()->AddComponent(type);
        screen = As<ScreenBase>(added);
        // The cast gives null for a component of another type; that component is still returned,
        // only unlinked.
        if (screen.Get() != nullptr)
            screen->view = Ref<ControllerBase>(this);
        return added;
    }
}

QUORAX_REGISTER(game::ControllerBase, game::kGameImage)
{
    QUORAX_FIELD(screen);
    QUORAX_FIELD(holders);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(AttachView);
}
