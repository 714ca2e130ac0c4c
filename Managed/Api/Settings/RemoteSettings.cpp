/*
 * Keeps the subscribers to remote-settings updates in one static event and invokes them when the
 * engine reports an update.
 */
#include "Managed/Api/Settings/RemoteSettings.h"

namespace MorvaEngine
{
    void RemoteSettings::add_updated(Ref<UpdateHandler> value) { updated.Add(value); }
    void RemoteSettings::remove_updated(Ref<UpdateHandler> value) { updated.Remove(value); }

    void RemoteSettings::CallOnUpdate()
    {
        // The delegate is read once, so a handler that subscribes or unsubscribes during the call
        // does not alter this round.
        Ref<UpdateHandler> handler = updated.Get();
        if (handler.Get() != nullptr)
            handler->Invoke();
    }
}

QUORAX_REGISTER(MorvaEngine::RemoteSettings::UpdateHandler, MorvaEngine::kImage)
{
    QUORAX_METHOD(Invoke);
}

QUORAX_REGISTER(MorvaEngine::RemoteSettings, MorvaEngine::kImage)
{
    QUORAX_FIELD(updated, QUORAX_PRIVATE);
    QUORAX_METHOD(add_updated);
    QUORAX_METHOD(remove_updated);
    QUORAX_METHOD(CallOnUpdate, QUORAX_PRIVATE);
    QUORAX_NESTED(MorvaEngine::RemoteSettings::UpdateHandler);
}
