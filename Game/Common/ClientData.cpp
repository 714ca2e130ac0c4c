/*
 * Provides the shared client data object, passes integers on to the Changed handlers and forwards
 * sign-in requests. Reload does not sign in itself: it checks the code and calls the function
 * stored in autoSignIn.
 */
#include "Game/Common/ClientData.h"

#include "Game/Common/LobbyTexts.h"
#include "Game/Common/debug/LevelLog.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    Ref<ClientData> ClientData::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<ClientData>();
        return s_Instance;
    }

    void ClientData::Raise(int32_t value)
    {
        // The handlers are fetched once into a local, so the null test and the call use the same
        // delegate.
        if (Ref<System::Action<int32_t>> handlers = Changed.Get(); handlers.Get() != nullptr)
            handlers->Invoke(value);
    }

    void ClientData::Reload(int32_t code)
    {
        // The code is checked before the registration, so an unknown kind is logged as such even
        // when nothing is registered.
        if (code != lobby_texts::kWxSignIn && code != lobby_texts::kSecondSignIn)
        {
            LevelLog::Error(System::String::Concat(QUORAX_STR("ClientData: no sign-in kind "), System::ToString(code)));
            return;
        }
        if (autoSignIn == nullptr)
        {
            LevelLog::Error(System::String::Concat(QUORAX_STR("Nothing registered signs in again for kind "), System::ToString(code)));
            return;
        }
        autoSignIn(code);
    }
}

QUORAX_REGISTER(game::ClientData, game::kGameImage)
{
    QUORAX_FIELD(platform);
    QUORAX_FIELD(clientText);
    QUORAX_FIELD(Changed, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(add_Changed);
    QUORAX_METHOD(remove_Changed);
    QUORAX_METHOD(Raise);
    QUORAX_METHOD(Reload);
}
