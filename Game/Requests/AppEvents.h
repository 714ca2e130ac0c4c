#pragma once
// [SECTION] AppEvents: static events that decouple the replies arriving over HTTP from the
// screens reacting to them; subscribers add their handlers when they wake and remove them when
// they go (the compare-and-exchange loop of Event; a wrong delegate type is the invalid-cast
// error and leaves the slot as it was; a throwing handler stops the later ones).
//   - OnHttpReply: the default callback of HttpApi.Send, picking its action by the header's
//     id (the table in AppEvents.cpp); an id it does not know is logged as an error.
//   - Reply50002Accepted: a registration reply whose first code is 1.
//   - Reply70029 (header, page), Reply70030 (page), Reply70031 (user info): the private
//     chat's replies, raised with a null record when the body does not read.
//   - RecordListsReady (hasRecords, ok): raised only with a subscriber; hasRecords is whether
//     the request API holds kind-1 list records (TakeRecordLists stores them).
//   - TakeRecordLists: the sign-in's record-list text (a notice member and an object whose
//     member names pick the list: the entry fragment first, so a name with both is an entry).
//     Every failure ends in RecordListsReady(false) (true when only the object is missing)
//     and leaves the request API's lists as they were. Only the text's length is logged: it
//     carries session data.
//   - LogOut: the root's delayed action, scene 0, own state 0, the lobby countdown reset,
//     an ordinary close of the connection.
//   - What the lobby lends (lobbyHooks, set by the lobby at start-up): the countdown's reset,
//     the platform's join of a room and its copy of the sign-in's extra record, the club
//     list's reset for another user. Unset: logged, and that step skipped.
//   - Reply60041 with the answer's header, Reply60050Texts with its text array,
//     OperationResult (kind, ok) of replies 50010, 50011 and 50021, Reply50010Done.
//   - loginMark: the game time of the last sign-in submission (0 until the first).

#include "Game/GameImages.h"
#include "Game/Session/Pack/PackHead.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class ChatUserInfo;
    class ChatPageReply;

    class AppEvents final : public System::Object
    {
        QUORAX_CLASS(AppEvents, "", "AppEvents", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using ListsHandler = System::Action<bool, bool>;
        using HeaderHandler = System::Action<Ref<PackHead>>;
        using TextsHandler = System::Action<Ref<Array<Ref<System::String>>>>;
        using ResultHandler = System::Action<int32_t, bool>;
        using SendResultHandler = System::Action<Ref<PackHead>, Ref<ChatPageReply>>;
        using PageHandler = System::Action<Ref<ChatPageReply>>;
        using UserInfoHandler = System::Action<Ref<ChatUserInfo>>;
        // What the lobby lends the replies' handlers, set by the lobby at start-up; one left
        // unset is logged and skipped.
        struct LobbyHooks
        {
            void (*resetCountdown)();                           // the lobby view's, at log-out
            void (*joinRoom)(Ref<System::String> roomId);       // the platform's join of a listed room
            void (*keepSignInJson)(Ref<System::String> json);   // the platform's copy of the player's extra record
            void (*forgetClubs)();                              // another user signed in
        };
        static inline LobbyHooks lobbyHooks{};  // all null until the lobby registers

        static void add_Reply50002Accepted(Ref<System::Action<>> handler);
        static void remove_Reply50002Accepted(Ref<System::Action<>> handler);
        static void add_RecordListsReady(Ref<ListsHandler> handler);
        static void remove_RecordListsReady(Ref<ListsHandler> handler);

        static void add_Reply70029(Ref<SendResultHandler> handler);
        static void remove_Reply70029(Ref<SendResultHandler> handler);
        static void add_Reply70030(Ref<PageHandler> handler);
        static void remove_Reply70030(Ref<PageHandler> handler);
        static void add_Reply70031(Ref<UserInfoHandler> handler);
        static void remove_Reply70031(Ref<UserInfoHandler> handler);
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
        static void LogOut();
        static void TakeRecordLists(Ref<System::String> text);
        static void OnHttpReply(Ref<PackHead> header, Ref<System::String> body);
        static void ResetForTests();

        static inline quorax::Event<System::Action<>> Reply50002Accepted;
        static inline quorax::Event<ListsHandler> RecordListsReady;
        static inline quorax::Event<SendResultHandler> Reply70029;
        static inline quorax::Event<PageHandler> Reply70030;
        static inline quorax::Event<UserInfoHandler> Reply70031;
        static inline quorax::Event<HeaderHandler> Reply60041;
        static inline quorax::Event<TextsHandler> Reply60050Texts;
        static inline quorax::Event<ResultHandler> OperationResult;
        static inline quorax::Event<System::Action<>> Reply50010Done;
        static inline float loginReportInterval = 1.0f;  // seconds between two 50009 reports
        static inline float loginMark;
        static inline bool reply50001Seen;
    };
}
