#include "Game/Common/UiBroadcast.h"

#include "Platform/ClassLibrary/Action.h"

namespace game
{
    void UiBroadcast::add_Listeners(Ref<Handler> handler) { Listeners.Add(handler); }
    void UiBroadcast::remove_Listeners(Ref<Handler> handler) { Listeners.Remove(handler); }
    void UiBroadcast::Raise(Ref<System::String> text, bool value) { Listeners.Invoke(text, value); }

    int32_t UiBroadcast::get_ListenerCount()
    {
        Ref<Handler> handlers = Listeners.Get();
        return handlers.Get() != nullptr ? handlers->GetInvocationList()->get_Length() : 0;
    }
}

QUORAX_REGISTER(game::UiBroadcast, game::kGameImage)
{
    QUORAX_FIELD(Listeners, QUORAX_PRIVATE);
    QUORAX_METHOD(add_Listeners);
    QUORAX_METHOD(remove_Listeners);
    QUORAX_METHOD(Raise);
    QUORAX_METHOD(get_ListenerCount);
}
