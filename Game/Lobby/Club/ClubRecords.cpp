/*
 * Turns club message records into the objects the club screen keeps and shows, and works out their
 * display texts. Tables and members are built once by static FromRecord copies, while a club entry
 * outlives its first record and takes later ones through Update. A table finds its game name and
 * rules text on demand through RequestApi, with RoomId as the key, so both depend on the room list
 * at the time of the call. ClubTableJoin then pairs a table with a room. The registration blocks
 * list members for the class system and mark fields that stay out of serialization.
 */
#include "Game/Lobby/Club/ClubRecords.h"

#include "Game/Common/GameText.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/RoomRules.h"
#include "Game/Session/Room/RoomSession.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    namespace club = lobby_texts::club;

    // [SECTION] ClubTable
    Ref<ClubTable> ClubTable::FromRecord(Ref<ClubTableRecord> record)
    {
        // The record must not be null. Both text caches start out empty on the new table, so the
        // first getter call does the lookup.
        Ref<ClubTable> table = New<ClubTable>();
        table->Text1 = record->Text1;
        table->ClubId = record->ClubId;
        table->RoomId = record->RoomId;
        table->Rules = record->Rules;
        table->Count = record->Count;
        table->Long1 = record->Long1;
        return table;
    }

    // A miss leaves gameName null, so the next call searches again and can pick up a room that
    // joined the list later. Once kept, the name does not follow a later change of the room's
    // Name.
    Ref<String> ClubTable::get_GameName()
    {
        if (gameName.Get() != nullptr)
            return gameName;
        Ref<RoomEntry> room = RequestApi::get_Instance()->FindRoomById(RoomId);
        if (room.Get() != nullptr)
            gameName = room->Name;
        return gameName;
    }

    // Only a text that was really made is kept. A missing room, a null description and a caught
    // failure all return null and lead to a new attempt on the next call.
    Ref<String> ClubTable::get_RulesText()
    {
        if (rulesText.Get() != nullptr)
            return rulesText;
        Ref<RoomEntry> room = RequestApi::get_Instance()->FindRoomById(RoomId);
        if (room.Get() == nullptr)
            return rulesText;
        Ref<String> separator = game::Text(club::kRulesLogSeparator);
        // A room Hall with gameId 7, kind 2 and RoomId 15 logs the prefix, then Hall, 7, 2 and 15
        // with the separator between them. It is written before the rules are read, so it precedes
        // an error logged below.
        LevelLog::Info(String::Concat(String::Concat(game::Text(club::kRulesLog), room->Name, separator, System::ToString(room->gameId)),
                                      String::Concat(separator, System::ToString(room->kind), separator, System::ToString(RoomId))));
        // CreateRules takes a RoomInfo, so the table's own rules travel in a new one, while the
        // game id comes from the room.
        Ref<RoomInfo> options = New<RoomInfo>();
        options->Rules = Rules;
        // A table whose options do not read shows no rules rather than failing the display.
        try
        {
            Ref<RoomRulesDescription> description = RoomSession::CreateRules(options, room->gameId);
            if (description.Get() != nullptr)
                rulesText = description->GetText();
        }
        catch (const QuoraxExceptionWrapper& failure)
        {
            LevelLog::Error(String::Concat(game::Text(club::kRulesUnreadable), failure.Exception()->get_Message()));
        }
        return rulesText;
    }

    // [SECTION] ClubEntry
    ClubEntry::ClubEntry()
    {
        // The lists are created here so that IndexOfMember can run on an entry that has received
        // no members yet; the record constructor delegates here first.
        lastMessagesPage = New<Req70009>();
        members = New<MemberList>();
        applications = New<ApplicationList>();
        slots = Array<Ref<ClubSlotReply>>::New(kSlotCount);
        tables = New<TableList>();
        extraNumbers = Array<int32_t>::New(3);
        messages = New<MessageList>();
    }

    ClubEntry::ClubEntry(Ref<ClubInfo> record) : ClubEntry()
    {
        Update(record);
        // Kept out of Update on purpose of reuse: refreshing an existing entry must leave its
        // CodeA as it is.
        CodeA = 0;
    }

    void ClubEntry::Update(Ref<ClubInfo> record)
    {
        ClubValue = record->ClubValue;
        ClubId = record->ClubId;
        Name = record->Name;
        TextB = record->TextB;
        TextC = record->TextC;
        ValueA = record->ValueA;
        ValueB = record->ValueB;
        Number = record->Number;
    }

    // The id goes to countsClubId, not to ClubId, so this call and Update never write the same
    // field.
    void ClubEntry::SetRoleAndId(Ref<ClubCountEntry> entry)
    {
        myRole = entry->Role;
        countsClubId = entry->ClubId;
    }

    // Linear search that skips null rows. It returns the first match, or -1 when the user is not
    // in the list.
    int32_t ClubEntry::IndexOfMember(int32_t userId)
    {
        for (int32_t i = 0; i < members->get_Count(); ++i)
        {
            Ref<ClubMemberRecord> member = members->get_Item(i);
            if (member.Get() != nullptr && member->UserId == userId)
                return i;
        }
        return -1;
    }

    // [SECTION] ClubMember
    Ref<ClubMember> ClubMember::FromRecord(Ref<ClubMemberRecord> record)
    {
        Ref<ClubMember> member = New<ClubMember>();
        member->userId = record->UserId;
        member->set_Nickname(record->Nickname);
        // Without Info the row keeps just the id and nickname, and the display name is the plain
        // nickname.
        if (Ref<ClubMemberInfo> info = record->Info; info.Get() != nullptr)
        {
            member->set_Remark(info->Remark);
            // The mask keeps the low eight bits: 258 becomes 2 and -1 becomes 255.
            member->role = (uint8_t)(info->Role & 0xFF);
            member->valueA = info->Number1;
            member->valueB = info->Number2;
            member->flag = (uint8_t)(info->Flag & 0xFF);
        }
        return member;
    }

    // Change the nickname through this setter; writing the field directly leaves displayName
    // stale.
    void ClubMember::set_Nickname(Ref<String> value)
    {
        nickname = value;
        UpdateDisplayName();
    }

    void ClubMember::set_Remark(Ref<String> value)
    {
        remark = value;
        UpdateDisplayName();
    }

    void ClubMember::UpdateDisplayName()
    {
        // Nickname Ann with remark boss gives Ann(boss), and a null nickname gives (boss). With a
        // null or empty remark the nickname is used as it is, even when null.
        displayName = String::IsNullOrEmpty(remark) ? nickname
            : String::Concat(nickname.Get() != nullptr ? nickname : String::Empty(), QUORAX_STR("("), remark, QUORAX_STR(")"));
    }

    // [SECTION] ClubTableJoin
    Ref<ClubTableJoin> ClubTableJoin::For(Ref<RoomEntry> room, Ref<ClubTable> table)
    {
        // The room must not be null, since its gameId is read unchecked; the table may be null.
        Ref<ClubTableJoin> join = New<ClubTableJoin>();
        const bool hasTable = table.Get() != nullptr;
        join->tableFlag = hasTable ? 0 : -1;
        join->gameId = room->gameId;
        // hasTable is tested first so that a null table is not dereferenced. Unlike tableData,
        // this text falls back to an empty string instead of null.
        join->tableText = hasTable && table->Text1.Get() != nullptr ? table->Text1 : String::Empty();
        join->room = room;
        join->tableData = hasTable ? table->Rules : Ref<RoomRule>();
        return join;
    }
}

// Both fields are caches that can be rebuilt from RoomId and Rules, so they are not serialized.
QUORAX_REGISTER(game::ClubTable, game::kGameImage)
{
    QUORAX_FIELD(gameName, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(rulesText, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_GameName);
    QUORAX_METHOD(get_RulesText);
}

QUORAX_REGISTER(game::ClubEntry, game::kGameImage)
{
    QUORAX_FIELD(memberPage, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(lastMessagesPage, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(members, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(applications, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(slots, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(myRole, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(countsClubId, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(tables, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(extraNumbers, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(applicationsVersion, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(messages, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Update);
    QUORAX_METHOD(SetRoleAndId);
    QUORAX_METHOD(IndexOfMember);
    QUORAX_METHOD(get_MyRole);
    QUORAX_METHOD(set_MyRole);
    QUORAX_METHOD(get_CountsClubId);
    QUORAX_METHOD(set_CountsClubId);
}

QUORAX_REGISTER(game::ClubMember, game::kGameImage)
{
    QUORAX_FIELD(userId);
    QUORAX_FIELD(nickname);
    QUORAX_FIELD(remark);
    QUORAX_FIELD(role);
    QUORAX_FIELD(valueA);
    QUORAX_FIELD(valueB);
    QUORAX_FIELD(flag);
    QUORAX_FIELD(displayName);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(FromRecord);
    QUORAX_METHOD(get_Nickname);
    QUORAX_METHOD(set_Nickname);
    QUORAX_METHOD(get_Remark);
    QUORAX_METHOD(set_Remark);
    QUORAX_METHOD(UpdateDisplayName);
}

QUORAX_REGISTER(game::ClubTableJoin, game::kGameImage)
{
    QUORAX_FIELD(tableFlag);
    QUORAX_FIELD(gameId);
    QUORAX_FIELD(tableText);
    QUORAX_FIELD(room);
    QUORAX_FIELD(tableData);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(For);
}
