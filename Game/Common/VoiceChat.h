#pragma once
// [SECTION] VoiceChat: the voice-chat service. First cut: the instance (made on first use)
// and the message handler, which records "VoiceChat.OnMessage(<id>)"; its event, which the
// room screen joins (raised by the service's playback once it lands).

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class MsgHead;

    class VoiceChat final : public System::Object
    {
        QUORAX_CLASS(VoiceChat, "", "VoiceChat", System::Object)

    public:
        static Ref<VoiceChat> get_Instance();
        void OnMessage(Ref<MsgHead> header, Ref<System::String> body);
        void add_Changed(Ref<System::Action<>> handler) { Changed.Add(handler); }
        void remove_Changed(Ref<System::Action<>> handler) { Changed.Remove(handler); }

        Event<System::Action<>> Changed;

    private:
        static inline Ref<VoiceChat> s_Instance;
    };
}
