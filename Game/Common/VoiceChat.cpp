#include "Game/Common/VoiceChat.h"

#include "Game/Common/CallRecord.h"
#include "Game/Session/Pack/PackHead.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    Ref<VoiceChat> VoiceChat::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<VoiceChat>();
        return s_Instance;
    }

    void VoiceChat::OnMessage(Ref<MsgHead> header, Ref<System::String>)
    {
        CallRecord::Add(System::String::Concat(QUORAX_STR("VoiceChat.OnMessage("), System::ToString(header->MsgId), QUORAX_STR(")")));
    }
}

QUORAX_REGISTER(game::VoiceChat, game::kGameImage)
{
    QUORAX_FIELD(Changed, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(OnMessage);
    QUORAX_METHOD(add_Changed);
    QUORAX_METHOD(remove_Changed);
}
