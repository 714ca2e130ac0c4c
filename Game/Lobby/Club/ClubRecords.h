#pragma once
// [SECTION] The club feature's client-side records, built from the message records:
//   - ClubEntry: a club of the user's list (the 70005 record ClubInfo: ClubValue is the
//     club's version, CodeA its tables version, CodeB its messages version, TextB its second
//     text, TextC its notice, ValueA its card balance, ValueB its member count) with what the
//     client keeps beside it: the member page asked, the last message page, members,
//     applications, the three record slots, the user's role, tables and the message log.
//     A new entry starts with tables version 0, so the next club state brings a table request.
//   - ClubTable: a table of the 70004 list with the game name and rules text it shows, each
//     looked up in the request API's room list and kept once found.
//   - ClubMember: the screen's member row; its display name joins the remark when there is one.
//   - ClubTableJoin: what a table entry hands to the session controller.

#include "Game/GameImages.h"
#include "Game/Session/Pack/PackRecords.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class RoomEntry;

    class ClubTable final : public ClubTableRecord
    {
        QUORAX_CLASS(ClubTable, "", "ClubTable", ClubTableRecord)

    public:
        ClubTable() {}
        static Ref<ClubTable> FromRecord(Ref<ClubTableRecord> record);
        // The room's name in the request API's room list, kept once found; null while the
        // list has no room of the table.
        Ref<System::String> get_GameName();
        // The text form of the room's rule description for the table's options, kept once
        // made; null without the room or when the options do not read.
        Ref<System::String> get_RulesText();

    private:
        Ref<System::String> gameName;
        Ref<System::String> rulesText;
    };

    class ClubEntry final : public ClubInfo
    {
        QUORAX_CLASS(ClubEntry, "", "ClubEntry", ClubInfo)

    public:
        using MemberList = System::Collections::Generic::List<Ref<ClubMemberRecord>>;
        using ApplicationList = System::Collections::Generic::List<Ref<PackRecordA>>;
        using TableList = System::Collections::Generic::List<Ref<ClubTable>>;
        using MessageList = System::Collections::Generic::List<Ref<ClubMessage>>;
        static constexpr int32_t kSlotCount = 3;

        ClubEntry();
        explicit ClubEntry(Ref<ClubInfo> record);
        // Copies what the server owns; the client's versions and lists stay.
        void Update(Ref<ClubInfo> record);
        void SetRoleAndId(Ref<ClubCountEntry> entry);
        int32_t IndexOfMember(int32_t userId);
        int32_t get_MyRole() { return myRole; }
        void set_MyRole(int32_t value) { myRole = value; }
        int32_t get_CountsClubId() { return countsClubId; }
        void set_CountsClubId(int32_t value) { countsClubId = value; }

        int32_t memberPage;
        Ref<Req70009> lastMessagesPage;
        Ref<MemberList> members;
        Ref<ApplicationList> applications;
        Ref<Array<Ref<ClubSlotReply>>> slots;
        int32_t myRole;
        int32_t countsClubId;
        Ref<TableList> tables;
        Ref<Array<int32_t>> extraNumbers;
        int64_t applicationsVersion;
        Ref<MessageList> messages;
    };

    class ClubMember final : public System::Object
    {
        QUORAX_CLASS(ClubMember, "", "ClubMember", System::Object)

    public:
        ClubMember() {}
        static Ref<ClubMember> FromRecord(Ref<ClubMemberRecord> record);
        Ref<System::String> get_Nickname() { return nickname; }
        void set_Nickname(Ref<System::String> value);
        Ref<System::String> get_Remark() { return remark; }
        void set_Remark(Ref<System::String> value);
        void UpdateDisplayName();

        int32_t userId;
        Ref<System::String> nickname;
        Ref<System::String> remark;
        uint8_t role;
        double valueA;
        double valueB;
        uint8_t flag;
        Ref<System::String> displayName;
    };

    class ClubTableJoin final : public System::Object
    {
        QUORAX_CLASS(ClubTableJoin, "", "ClubTableJoin", System::Object)

    public:
        ClubTableJoin() {}
        static Ref<ClubTableJoin> For(Ref<RoomEntry> room, Ref<ClubTable> table);

        int32_t tableFlag;
        int32_t gameId;
        Ref<System::String> tableText;
        Ref<RoomEntry> room;
        Ref<RoomRule> tableData;
    };
}
