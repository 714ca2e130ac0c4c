#pragma once
// [SECTION] ClientData: the client data object of the card game with the external card AI:
// the instance (made on first use), the platform number and client text the login sends, the
// integer event (Raise: nothing without handlers) and Reload (code), which re-reads the stored
// sign-in record for the sign-in kind the code names (100 the messaging app, 200 the second
// path) and signs in again with it (the lobby's saved sign-in, through autoSignIn, which the
// lobby fills at start-up: nothing registered, the reload is logged and skipped); any other
// code is logged and changes nothing. Main thread only.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class ClientData final : public System::Object
    {
        QUORAX_CLASS(ClientData, "", "ClientData", System::Object)

    public:
        static Ref<ClientData> get_Instance();
        void add_Changed(Ref<System::Action<int32_t>> handler) { Changed.Add(handler); }
        void remove_Changed(Ref<System::Action<int32_t>> handler) { Changed.Remove(handler); }
        void Raise(int32_t value);
        void Reload(int32_t code);

        static inline void (*autoSignIn)(int32_t code) = nullptr;  // null until the lobby registers

        int32_t platform;
        Ref<System::String> clientText;
        Event<System::Action<int32_t>> Changed;

    private:
        static inline Ref<ClientData> s_Instance;
    };
}
