/*
 * Turns the mall's replies into stored data and signals. HandleMessage parses the body and stops
 * at an unreadable reply or a code other than 0; otherwise it stores the data, calls replyCallback
 * and then raises the event that belongs to the message id. GetWorn reads what an earlier reply
 * stored.
 */
#include "Game/Games/CardGame5/RecordScreen.h"

#include "Game/Common/RecordList.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Mahjong136/Ui/NoticeService.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    void RecordScreen::HandleMessage(Ref<MsgHead> header, Ref<String> body)
    {
        const int32_t id = header->MsgId;
        Ref<MallReply> reply = PackUtil::FromJson<MallReply>(body);
        if (reply.Get() == nullptr)
        {
            LevelLog::Error(String::Concat(QUORAX_STR("Mall reply that does not read: "), System::ToString(id)));
            return;
        }
        if (reply->code != 0)
        {
            NoticeService::get_Instance()->Show(reply->message != nullptr ? reply->message : String::Empty());
            return;
        }
        // A success without data keeps the earlier data and skips the callback, yet still reaches
        // the events below.
        if (reply->data.Get() != nullptr)
        {
            data = reply->data;
            if (replyCallback.Get() != nullptr)
                replyCallback->Invoke();
        }
        // Raised after the store above, so a handler that reads data finds this reply's values.
        if (id == 80003)
            PasswordChanged.Invoke();
        else if (id == 80005)
            ItemUsed.Invoke();
        else if (id == 80006)
            WornChanged.Invoke();
    }

    bool RecordScreen::CanUse(Ref<RecordListItem> part) { return part.Get() != nullptr; }

    Ref<Array<int32_t>> RecordScreen::GetWorn()
    {
        Ref<Array<int32_t>> worn = Array<int32_t>::New(4);
        // Needs a stored reply with a player record: data is read here without a test.
        Ref<Array<int32_t>> values = data->player->worn;
        // Worn values {7, 9} give {7, 9, -1, -1}; values past the fourth are left out.
        for (int32_t i = 0; i < 4; ++i)
            worn->at(i) = i < values->get_Length() ? values->at(i) : -1;
        return worn;
    }
}

QUORAX_REGISTER(game::RecordScreen, game::kGameImage)
{
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_FIELD(data);
    QUORAX_FIELD(replyCallback);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(set_Instance);
    QUORAX_METHOD(HandleMessage);
    QUORAX_METHOD(GetWorn);
    QUORAX_METHOD(CanUse);
    QUORAX_METHOD(EmptyHook);
    QUORAX_METHOD(add_PasswordChanged);
    QUORAX_METHOD(remove_PasswordChanged);
    QUORAX_METHOD(add_ItemUsed);
    QUORAX_METHOD(remove_ItemUsed);
    QUORAX_METHOD(add_WornChanged);
    QUORAX_METHOD(remove_WornChanged);
}
