#pragma once
// [SECTION] VoiceChat: the voice-chat service. First cut: the instance (made on first use)
// and the message handler, which records "VoiceChat.OnMessage(<id>)".

#include "Game/GameImages.h"

namespace game
{
    class MsgHead;

    class VoiceChat final : public System::Object
    {
        QUORAX_CLASS(VoiceChat, "", "VoiceChat", System::Object)

    public:
        static Ref<VoiceChat> get_Instance();
        void OnMessage(Ref<MsgHead> header, Ref<System::String> body);

    private:
        static inline Ref<VoiceChat> s_Instance;
    };
}
