#pragma once
// [SECTION] AppEvents: static events that decouple the replies arriving over HTTP from the
// screens reacting to them; subscribers add their handlers when they wake and remove them when
// they go (the compare-and-exchange loop of Event). First cut:
//   - Reply50002Accepted: a registration reply whose first code is 1 (MessageHub.Deliver).
//   - RecordListsReady (hasRecords, ok): the connection's result; RaiseRecordListsReady asks
//     the request API's kind-1 records, which no reply fills yet, so hasRecords is false.
//   - loginMark: the game time of the last sign-in submission (0 until the first).

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class AppEvents final : public System::Object
    {
        QUORAX_CLASS(AppEvents, "", "AppEvents", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using ListsHandler = System::Action<bool, bool>;

        static void add_Reply50002Accepted(Ref<System::Action<>> handler);
        static void remove_Reply50002Accepted(Ref<System::Action<>> handler);
        static void add_RecordListsReady(Ref<ListsHandler> handler);
        static void remove_RecordListsReady(Ref<ListsHandler> handler);

        static void RaiseReply50002Accepted();
        static void RaiseRecordListsReady(bool ok);

        static inline quorax::Event<System::Action<>> Reply50002Accepted;
        static inline quorax::Event<ListsHandler> RecordListsReady;
        static inline float loginMark;
    };
}
