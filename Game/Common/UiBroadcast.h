#pragma once
// [SECTION] UiBroadcast: the game's static two-argument UI event (a text and a flag), with
// its listener count.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class UiBroadcast final : public System::Object
    {
        QUORAX_CLASS(UiBroadcast, "", "UiBroadcast", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using Handler = System::Action<Ref<System::String>, bool>;

        static void add_Listeners(Ref<Handler> handler);
        static void remove_Listeners(Ref<Handler> handler);
        static void Raise(Ref<System::String> text, bool value);  // nothing without listeners
        static int32_t get_ListenerCount();

        static inline Event<Handler> Listeners;
    };
}
