#include "Game/Lobby/LobbySignIn.h"

#include "Game/Lobby/LobbyServices.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Logging/Debug.h"

namespace game
{
    void LobbySignIn::OnTableJoined()
    {
        Ref<LobbyView> hall = LobbyView::get_Instance();
        if (!MorvaEngine::Object::op_Implicit(hall))
        {
            MorvaEngine::Debug::Log(Ref<System::String>(QuoraxStringNew(kNoHallLog)));
            return;
        }
        hall->get_gameObject()->SetActive(true);
    }
}

QUORAX_REGISTER(game::LobbySignIn, game::kGameImage)
{
    QUORAX_METHOD(OnTableJoined);
}
