#include "Game/Common/Services/AppEvents.h"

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
}

QUORAX_REGISTER(game::AppEvents, game::kGameImage)
{
    QUORAX_FIELD(Reply50002Accepted, QUORAX_PRIVATE);
    QUORAX_FIELD(RecordListsReady, QUORAX_PRIVATE);
    QUORAX_FIELD(loginMark);
    QUORAX_METHOD(add_Reply50002Accepted);
    QUORAX_METHOD(remove_Reply50002Accepted);
    QUORAX_METHOD(add_RecordListsReady);
    QUORAX_METHOD(remove_RecordListsReady);
    QUORAX_METHOD(RaiseReply50002Accepted);
    QUORAX_METHOD(RaiseRecordListsReady);
}
