#include "Game/Games/CardGame5/RecordScreen.h"

#include "Game/Common/CallRecord.h"
#include "Game/Session/Pack/PackHead.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    Ref<RecordScreen> RecordScreen::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<RecordScreen>();
        return s_Instance;
    }

    void RecordScreen::OnMessage(Ref<MsgHead> header, Ref<System::String>)
    {
        CallRecord::Add(System::String::Concat(QUORAX_STR("RecordScreen.OnMessage("), System::ToString(header->MsgId), QUORAX_STR(")")));
    }
}

QUORAX_REGISTER(game::RecordScreen, game::kGameImage)
{
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(OnMessage);
    QUORAX_METHOD(EmptyHook);
}
