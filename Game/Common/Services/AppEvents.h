#pragma once
// [SECTION] AppEvents: static events that decouple the replies arriving over HTTP from the
// screens reacting to them; subscribers add their handlers when they wake and remove them when
// they go (the compare-and-exchange loop of Event). First cut:
//   - Reply50002Accepted: a registration reply whose first code is 1 (MessageHub.Deliver).
//   - RecordListsReady (hasRecords, ok): the connection's result; RaiseRecordListsReady asks
//     the request API's kind-1 records, which no reply fills yet, so hasRecords is false.
//   - The hall's answers (MessageHub.Deliver, never for a failed request): Reply60041 with
//     the answer's header, Reply60050Texts with its text array, OperationResult (50011)
//     with its first two integers (an answer with fewer raises nothing), Reply50010Done.
//   - loginMark: the game time of the last sign-in submission (0 until the first).

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class PackHead;

    class AppEvents final : public System::Object
    {
        QUORAX_CLASS(AppEvents, "", "AppEvents", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using ListsHandler = System::Action<bool, bool>;
        using HeaderHandler = System::Action<Ref<PackHead>>;
        using TextsHandler = System::Action<Ref<Array<Ref<System::String>>>>;
        using ResultHandler = System::Action<int32_t, int32_t>;

        static void add_Reply50002Accepted(Ref<System::Action<>> handler);
        static void remove_Reply50002Accepted(Ref<System::Action<>> handler);
        static void add_RecordListsReady(Ref<ListsHandler> handler);
        static void remove_RecordListsReady(Ref<ListsHandler> handler);

        static void add_Reply60041(Ref<HeaderHandler> handler) { Reply60041.Add(handler); }
        static void remove_Reply60041(Ref<HeaderHandler> handler) { Reply60041.Remove(handler); }
        static void add_Reply60050Texts(Ref<TextsHandler> handler) { Reply60050Texts.Add(handler); }
        static void remove_Reply60050Texts(Ref<TextsHandler> handler) { Reply60050Texts.Remove(handler); }
        static void add_OperationResult(Ref<ResultHandler> handler) { OperationResult.Add(handler); }
        static void remove_OperationResult(Ref<ResultHandler> handler) { OperationResult.Remove(handler); }
        static void add_Reply50010Done(Ref<System::Action<>> handler) { Reply50010Done.Add(handler); }
        static void remove_Reply50010Done(Ref<System::Action<>> handler) { Reply50010Done.Remove(handler); }

        static void RaiseReply50002Accepted();
        static void RaiseRecordListsReady(bool ok);
        // The hall's answers by their header's id; false for another id.
        static bool RaiseHallReply(Ref<PackHead> header);

        static inline quorax::Event<System::Action<>> Reply50002Accepted;
        static inline quorax::Event<ListsHandler> RecordListsReady;
        static inline quorax::Event<HeaderHandler> Reply60041;
        static inline quorax::Event<TextsHandler> Reply60050Texts;
        static inline quorax::Event<ResultHandler> OperationResult;
        static inline quorax::Event<System::Action<>> Reply50010Done;
        static inline float loginMark;
    };
}
