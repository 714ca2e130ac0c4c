/*
 * Forwards a controller's named call and its arguments unchanged to the panel registry, keeping no
 * state itself.
 */
#include "Game/Common/ScreenCalls.h"

#include "Game/Common/PanelBase.h"

namespace game
{
    void ScreenCalls::SendToPanel(Ref<MorvaEngine::GameObject> target, Ref<System::String> callName, ObjectArray arguments)
    {
        PanelRegistry::SendCall(target, callName, arguments);
    }
}

QUORAX_REGISTER(game::ScreenCalls, game::kGameImage) { QUORAX_METHOD(SendToPanel); }
