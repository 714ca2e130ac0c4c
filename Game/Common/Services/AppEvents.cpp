#include "Game/Common/Services/AppEvents.h"

#include "Game/Common/LobbyTexts.h"
#include "Game/Session/Pack/PackHead.h"
#include "Platform/ClassLibrary/Action.h"

namespace game
{
    void AppEvents::add_Reply50002Accepted(Ref<System::Action<>> handler) { Reply50002Accepted.Add(handler); }
    void AppEvents::remove_Reply50002Accepted(Ref<System::Action<>> handler) { Reply50002Accepted.Remove(handler); }
    void AppEvents::add_RecordListsReady(Ref<ListsHandler> handler) { RecordListsReady.Add(handler); }
    void AppEvents::remove_RecordListsReady(Ref<ListsHandler> handler) { RecordListsReady.Remove(handler); }

    void AppEvents::RaiseReply50002Accepted() { Reply50002Accepted.Invoke(); }

    void AppEvents::RaiseRecordListsReady(bool ok)
    {
        if (!RecordListsReady)
            return;
        RecordListsReady.Invoke(false, ok);
    }

    bool AppEvents::RaiseHallReply(Ref<PackHead> header)
    {
        namespace hall = lobby_texts::hall;
        switch (header->MsgId)
        {
            case hall::kFormRequestId: Reply60041.Invoke(header); return true;
            case hall::kDailyRecordsId: Reply60050Texts.Invoke(header->Texts); return true;
            case hall::kUserQueryId:
                if (header->Args.Get() != nullptr && header->Args->get_Length() >= 2)
                    OperationResult.Invoke(header->Args->at(0), header->Args->at(1));
                return true;
            case hall::kClubFormId: Reply50010Done.Invoke(); return true;
            default: return false;
        }
    }
}

QUORAX_REGISTER(game::AppEvents, game::kGameImage)
{
    QUORAX_FIELD(Reply50002Accepted, QUORAX_PRIVATE);
    QUORAX_FIELD(RecordListsReady, QUORAX_PRIVATE);
    QUORAX_FIELD(Reply60041, QUORAX_PRIVATE);
    QUORAX_FIELD(Reply60050Texts, QUORAX_PRIVATE);
    QUORAX_FIELD(OperationResult, QUORAX_PRIVATE);
    QUORAX_FIELD(Reply50010Done, QUORAX_PRIVATE);
    QUORAX_FIELD(loginMark);
    QUORAX_METHOD(add_Reply50002Accepted);
    QUORAX_METHOD(remove_Reply50002Accepted);
    QUORAX_METHOD(add_RecordListsReady);
    QUORAX_METHOD(remove_RecordListsReady);
    QUORAX_METHOD(RaiseReply50002Accepted);
    QUORAX_METHOD(RaiseRecordListsReady);
    QUORAX_METHOD(add_Reply60041);
    QUORAX_METHOD(remove_Reply60041);
    QUORAX_METHOD(add_Reply60050Texts);
    QUORAX_METHOD(remove_Reply60050Texts);
    QUORAX_METHOD(add_OperationResult);
    QUORAX_METHOD(remove_OperationResult);
    QUORAX_METHOD(add_Reply50010Done);
    QUORAX_METHOD(remove_Reply50010Done);
    QUORAX_METHOD(RaiseHallReply);
}
