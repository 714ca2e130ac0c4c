#pragma once
// [SECTION] ClubService: the client side of the club feature, one plain object for the whole
// run (made by the type's static constructor). It owns the user's club list (ClubListModel of
// ClubEntry), sends the club requests and handles the club replies the message router passes
// to Dispatch (the ids of lobby_texts::club::kServiceMask).
//   - Dispatch parses the body into the id's record, applies it, then raises messageReceived
//     (header, record) for every message: the record is null for 70008, 70024 and 70027 and
//     for a body that does not parse, which changes nothing. With a club screen alive it
//     then hides every registered panel.
//   - OnClubState (70024) is the change detector: each of the four versions that moved
//     brings its request (70015, 70005, 70004, 70009, in that order).
//   - Replies for a club not in the list change nothing; indices from replies (slot kinds)
//     are checked and the step is skipped with a log line.
//   - AskClubData asks the list and the counts for a screen opened without the entry's
//     return (the notice link), connecting first when the game connection is closed.
//   - PollClubState is the 70024 poll the club screen starts on itself (game time, 1 s).
// Main thread only: Dispatch runs in the session's hand-over of received messages.

#include "Game/GameImages.h"
#include "Game/Session/Pack/PackHead.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
    }
    namespace Collections::Generic
    {
        template<class T> class List;
    }
}

namespace game
{
    class ClubApplicationResult;
    class ClubApplicationsReply;
    class ClubCountsReply;
    class ClubEntry;
    class ClubLeaveReply;
    class ClubListModel;
    class ClubListReply;
    class ClubMemberReply;
    class ClubSlotReply;
    class ClubStateReply;
    class ClubTable;
    class ClubTableRecord;
    class ClubTablesReply;
    class IdValuePair;
    class Req70009;
    class RoomEntry;

    class ClubService final : public System::Object
    {
        QUORAX_CLASS(ClubService, "", "ClubService", System::Object)
        QUORAX_CCTOR(ClubService)

    public:
        using MessageHandler = System::Action<Ref<MsgHead>, Ref<System::Object>>;
        using Routine = Ref<System::Collections::IEnumerator>;
        using CounterList = System::Collections::Generic::List<Ref<IdValuePair>>;
        static constexpr float kPollSeconds = 1.0f;

        ClubService();
        static Ref<ClubService> get_Instance();

        // [SECTION] Requests
        void RequestTables(int32_t clubId);
        void RequestClubList();
        static void TransferToClub(int32_t clubId, int32_t amount);
        static void SendLogin(Ref<ClubTableRecord> table);
        void RequestMessages(int32_t clubId);
        void LeaveClub(int32_t clubId);
        void RequestCounts();
        static void RequestApplications(int32_t clubId);
        void RequestSlot(int32_t kind);
        void RequestClubState();
        static void EnterClubs();
        // The club screen's data (the list and the counts it waits for), asked on a road that
        // opens the screen itself: at once when connected, else once the server accepted.
        static void AskClubData();
        // The screen's requests: nothing is sent for a refused input (a notice says why).
        void CreateClub(Ref<System::String> name, Ref<System::String> secondText);
        void ChangeNotice(Ref<System::String> text);
        static void JoinClub(int32_t number);
        void RemoveMember(int32_t userId);
        static void ChangeMemberRemark(int32_t clubId, int32_t userId, Ref<System::String> text);
        static void RequestMembers(int32_t clubId, int32_t page);

        // [SECTION] Replies
        void Dispatch(Ref<MsgHead> header, Ref<System::String> bodyText);
        void OnClubState(Ref<ClubStateReply> reply);
        void OnClubList(Ref<ClubListReply> reply);
        void OnCounts(Ref<ClubCountsReply> reply);
        void OnTables(Ref<ClubTablesReply> reply);
        void OnMessages(Ref<Req70009> reply);
        void OnMemberChanged(Ref<ClubMemberReply> reply);
        void OnApplications(Ref<ClubApplicationsReply> reply);
        void OnApplicationHandled(Ref<ClubApplicationResult> reply);
        void OnSlot(Ref<ClubSlotReply> reply);
        void OnLeaveResult(Ref<ClubLeaveReply> reply);

        // [SECTION] State
        void ResetForUser();
        bool HasAnyFlag();
        int32_t GetCounter(int32_t key);
        void SetCounter(int32_t key, int32_t value);
        static int32_t get_SignedInUserId();
        static Ref<System::String> get_MyNickname();
        int32_t get_SelectedClubId();
        // The first room entry of this id that this client can enter (kind 1); null when none.
        static Ref<RoomEntry> FindGameEntry(int32_t id);
        static bool EnterTable(Ref<RoomEntry> room, Ref<ClubTable> table);
        Routine PollClubState();

        void add_messageReceived(Ref<MessageHandler> handler) { messageReceived.Add(handler); }
        void remove_messageReceived(Ref<MessageHandler> handler) { messageReceived.Remove(handler); }

        Ref<ClubListModel> clubModel;
        Event<MessageHandler> messageReceived;
        Ref<Array<bool>> flags;
        Ref<CounterList> counters;

        static inline Ref<ClubService> Instance;

    private:
        Ref<System::Object> Apply(int32_t id, Ref<System::String> bodyText);
    };
}
