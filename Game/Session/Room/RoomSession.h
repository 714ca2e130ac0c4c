#pragma once
// [SECTION] RoomSession: everything the client knows about the room the user is in and
// about the room it looked up last. One instance, made on first use and never replaced.
//   - CurrentRoom is replaced wholesale by the room messages; QueriedRoom is the room of the
//     last query reply (LastQuery.Room); OwnQuery is the query record of the current room.
//   - ApplyQueryReply parses LastQuery.Room.RoomNumber strictly (a text that is not a number
//     raises FormatException) and calls Callback with whether it is 0 or more.
//   - CreateRules builds the rules description of a game type (-1: the current one), storing
//     the type code of its table; an unknown type logs an error and gives null. It is defined
//     with the descriptions (RoomRules.cpp).
//   - IndexOfMember: the first index of the current room's members with that id; -1 when
//     none has it, and -1 with an error line without a current room.
//   - IsSeated: whether the user holds a seat at the table (GameBase.RefreshSeatedState).

#include "Game/GameImages.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class RoomInfo;
    class ReqG5020;
    class RoomRulesDescription;

    class RoomSession final : public System::Object
    {
        QUORAX_CLASS(RoomSession, "", "RoomSession", System::Object)

    public:
        static Ref<RoomSession> get_Instance();

        void ApplyQueryReply();
        // "" without a current room; the unknown-player text for an id no slot holds.
        Ref<System::String> GetMemberName(int32_t userId);
        void SendSeatRequest(Ref<System::String> roomKey, int32_t position);
        // Null: the current room's number. Up to 5 characters get pads to 6.
        Ref<System::String> PadRoomNumber(Ref<System::String> text);
        static Ref<RoomRulesDescription> CreateRules(Ref<RoomInfo> data, int32_t gameType);
        int32_t IndexOfMember(int32_t id);
        bool get_IsSeated() { return IsSeated; }
        void set_IsSeated(bool value) { IsSeated = value; }

        Ref<System::Action<bool>> Callback;
        Ref<RoomInfo> CurrentRoom;
        Ref<Array<int32_t>> MemberTotals;
        Ref<RoomInfo> QueriedRoom;
        Ref<ReqG5020> LastQuery;
        Ref<ReqG5020> OwnQuery;
        bool IsSeated;

    private:
        static inline Ref<RoomSession> s_Instance;
    };
}
