/*
 * Sends the club requests over SocketClient and folds the server's replies into one shared
 * ClubListModel. A reply enters at Dispatch, Apply parses it by message id and runs the matching
 * handler, and only then do the subscribers of messageReceived hear of it, so they read a model
 * that has already taken the reply in. The requests leave the model alone; it changes when the
 * answers arrive. PollClubState keeps it fresh: its answer carries version numbers, and
 * OnClubState asks again for the parts whose number differs from the stored one.
 */
#include "Game/Lobby/Club/ClubService.h"

#include "Game/Common/GameUi.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Lobby/Club/ClubListModel.h"
#include "Game/Lobby/Club/ClubRecords.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    namespace club = lobby_texts::club;

    namespace
    {
        Ref<String> ClubText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }
        Ref<String> Number(int64_t value) { return System::ToString(value); }
        Ref<String> OrEmpty(Ref<String> text) { return text.Get() != nullptr ? text : String::Empty(); }

        void Send(int32_t id, Ref<System::Object> body) { SocketClient::get_Instance()->SendMessage(New<MsgHead>(id), body); }
        void Notice(Ref<String> text) { NoticeService::get_Instance()->Show(OrEmpty(text)); }

        // A reply without body text gives a null record, which makes Apply log the id and stop
        // before a handler runs.
        template<class T>
        Ref<System::Object> Parse(Ref<String> bodyText) { return bodyText.Get() != nullptr ? PackUtil::FromJson<T>(bodyText) : Ref<T>(); }

        Ref<PlayerInfo> MyPlayer() { return RequestApi::get_Instance()->get_MyPlayer(); }
    }

    void ClubService::StaticConstructor() { Instance = New<ClubService>(); }

    ClubService::ClubService()
    {
        clubModel = New<ClubListModel>();
        flags = Array<bool>::New(4);
        counters = New<CounterList>();
    }

    Ref<ClubService> ClubService::get_Instance()
    {
        // Instance is filled by StaticConstructor, so the type initialiser has to come before the
        // field is read.
        TypeInit<ClubService>();
        return Instance;
    }

    // [SECTION] Requests
    void ClubService::RequestTables(int32_t clubId)
    {
        // The club must already be in the model, because its stored CodeA goes along as the table
        // version held here. OnTables replaces CodeA with the version of the reply.
        Ref<ClubEntry> entry = clubModel->FindClub(clubId);
        if (entry.Get() == nullptr)
            return;
        LevelLog::Info(String::Concat(QUORAX_STR("Club tables asked for "), Number(clubId)));
        Ref<Req70004> body = New<Req70004>();
        body->Long1 = entry->CodeA;
        body->Int1 = clubId;
        Send(club::kTables, body);
    }

    void ClubService::RequestClubList()
    {
        LevelLog::Info(QUORAX_STR("Club list asked"));
        SocketClient::get_Instance()->SendText(New<MsgHead>(club::kClubList), nullptr);
    }

    // Nothing is deducted here. ValueD and ValueA move when the reply reaches Apply, by the amount
    // the reply names.
    void ClubService::TransferToClub(int32_t clubId, int32_t amount)
    {
        Ref<Req70007> body = New<Req70007>();
        body->Int1 = clubId;
        body->Int2 = amount;
        Send(club::kTransfer, body);
    }

    // The table must not be null, as its ClubId is read at once. The location is fetched anew for
    // each login, and the answer is merely logged by Apply.
    void ClubService::SendLogin(Ref<ClubTableRecord> table)
    {
        LevelLog::Info(String::Concat(QUORAX_STR("Club game login for club "), Number(table->ClubId)));
        Ref<Req70008> body = New<Req70008>();
        body->Int1 = table->ClubId;
        body->Long1 = table->Long1;
        body->LocationInfo = PlatformBridge::get_location();
        Send(club::kLogin, body);
    }

    void ClubService::RequestMessages(int32_t clubId)
    {
        Ref<ClubEntry> entry = clubModel->FindClub(clubId);
        if (entry.Get() == nullptr)
            return;
        // Marks how far the log has been read. With Int2 at 40 the request says 40, and OnMessages
        // later appends just the messages whose Id is above 40.
        const int32_t lastId = entry->lastMessagesPage->Int2;
        LevelLog::Info(String::Concat(QUORAX_STR("Club messages asked after "), Number(lastId)));
        Ref<Req70009> body = New<Req70009>();
        body->Int1 = clubId;
        body->Long1 = entry->CodeB;
        body->Int2 = lastId;
        Send(club::kMessages, body);
    }

    // Returns silently for an owner, as it does for a club that is not in the model. Leaving and
    // removing share the kLeave message; Int3 tells them apart, and Int2 is the player's own id
    // here.
    void ClubService::LeaveClub(int32_t clubId)
    {
        Ref<ClubEntry> entry = clubModel->FindClub(clubId);
        if (entry.Get() == nullptr || entry->myRole == club::kOwnerRole)
            return;
        LevelLog::Info(String::Concat(QUORAX_STR("Leaving club "), Number(clubId)));
        Ref<Req70012> body = New<Req70012>();
        body->Int1 = clubId;
        body->Int2 = MyPlayer()->UserId;
        body->Int3 = club::kLeaveKindSelf;
        Send(club::kLeave, body);
    }

    void ClubService::RequestCounts()
    {
        LevelLog::Info(QUORAX_STR("Club counts asked"));
        SocketClient::get_Instance()->SendText(New<MsgHead>(club::kCounts), nullptr);
    }

    void ClubService::RequestApplications(int32_t clubId)
    {
        LevelLog::Info(String::Concat(QUORAX_STR("Club applications asked for "), Number(clubId)));
        Ref<Req70017> body = New<Req70017>();
        body->Int1 = clubId;
        Send(club::kApplications, body);
    }

    void ClubService::RequestSlot(int32_t kind)
    {
        Ref<ClubEntry> entry = clubModel->SelectedClub();
        if (entry.Get() == nullptr)
            return;
        // Has to precede the slot test below, which uses kind - 1 as an array index.
        if (kind < club::kSlotKindFirst || kind > club::kSlotKindLast)
        {
            LevelLog::Error(String::Concat(ClubText(club::kSkippedSlot), Number(kind)));
            return;
        }
        // The first kind is asked for every time. Any later kind is asked for until OnSlot has
        // filled its place, after which the call ends here. A kind is one more than its index, so
        // kind 2 looks at slots[1].
        if (kind != club::kSlotKindFirst && entry->slots->at(kind - 1).Get() != nullptr)
            return;
        Ref<Req70021> body = New<Req70021>();
        body->Int1 = entry->ClubId;
        body->Int2 = kind;
        Send(club::kSlot, body);
    }

    // With no club selected the id sent is -1, the answer of get_SelectedClubId for none.
    void ClubService::RequestClubState()
    {
        Ref<Req70024> body = New<Req70024>();
        body->Int1 = get_SelectedClubId();
        Send(club::kClubState, body);
    }

    // The scene does not change here: Apply calls ReturnToLobbyScene once the server has answered
    // this message.
    void ClubService::EnterClubs()
    {
        LevelLog::Info(QUORAX_STR("Entering the clubs"));
        SocketClient::get_Instance()->SendMessage(New<MsgHead>(club::kEnterClubs), nullptr);
    }

    void ClubService::AskClubData()
    {
        Ref<SocketClient> client = SocketClient::get_Instance();
        if (!client->get_IsConnected())
        {
            // Registered before Connect, so the callback is already in place if the connection
            // comes up during that call. It runs this method again, which then takes the connected
            // path below.
            client->PendingCallback = System::Action<>::Bind<&ClubService::AskClubData>();
            client->Connect();
            // An unreachable server said so on screen; a later connection asks nothing of it.
            if (!client->get_IsConnected())
                client->PendingCallback = nullptr;
            return;
        }
        Ref<ClubService> service = get_Instance();
        // The list is asked for before the counts, because OnCounts can attach its items only to
        // clubs the model already holds and logs the others as unknown.
        service->RequestClubList();
        service->RequestCounts();
    }

    void ClubService::CreateClub(Ref<String> name, Ref<String> secondText)
    {
        if (String::IsNullOrEmpty(name))
        {
            Notice(ClubText(club::kNoName));
            return;
        }
        // IndexOf gives 0 for a match on the first character, hence >= 0 and not > 0. The second
        // text is passed on as given, null or empty included.
        if (name->IndexOf(u'\'') >= 0 || name->IndexOf(u':') >= 0)
        {
            Notice(ClubText(club::kBadName));
            return;
        }
        Send(club::kCreateClub, New<Req70001>(name, secondText));
    }

    void ClubService::ChangeNotice(Ref<String> text)
    {
        if (String::IsNullOrEmpty(text))
        {
            Notice(ClubText(club::kNoNotice));
            return;
        }
        // The text is checked before the club, so an empty notice is reported even when no club is
        // selected. A missing selection (-1) ends the call without a message.
        const int32_t clubId = get_SelectedClubId();
        if (clubId < 0)
            return;
        Ref<Req70006> body = New<Req70006>();
        body->Int1 = clubId;
        body->Text1 = text;
        Send(club::kNotice, body);
    }

    // The outcome comes back as Text1 of the kJoin reply, which Apply shows to the player whether
    // the request went through or not.
    void ClubService::JoinClub(int32_t number)
    {
        Ref<Req70011> body = New<Req70011>();
        body->Int1 = number;
        Send(club::kJoin, body);
    }

    // Counterpart of LeaveClub: here only the owner of the selected club gets a request out. The
    // member list stays as it is until OnLeaveResult sees the removal confirmed and reloads it.
    void ClubService::RemoveMember(int32_t userId)
    {
        Ref<ClubEntry> entry = clubModel->SelectedClub();
        if (entry.Get() == nullptr || entry->myRole != club::kOwnerRole)
            return;
        Ref<Req70012> body = New<Req70012>();
        body->Int1 = entry->ClubId;
        body->Int2 = userId;
        body->Int3 = club::kLeaveKindRemove;
        Send(club::kLeave, body);
    }

    // The stored remark keeps its old value until OnMemberChanged receives a successful reply of
    // this same kind.
    void ClubService::ChangeMemberRemark(int32_t clubId, int32_t userId, Ref<String> text)
    {
        Ref<Req70014> body = New<Req70014>();
        body->Int1 = clubId;
        body->Int2 = userId;
        body->Int3 = club::kMemberKindRemark;
        body->Text1 = text;
        Send(club::kMemberChange, body);
    }

    // The reply replaces the member list, so the model holds one page at a time. The entry's
    // memberPage is not set here; the reloads after a removal or a handled application read it, so
    // whoever turns the page has to keep it current.
    void ClubService::RequestMembers(int32_t clubId, int32_t page)
    {
        Ref<Req70016> body = New<Req70016>();
        body->Int1 = clubId;
        body->Int2 = page;
        body->Int3 = club::kMemberPageSize;
        Send(club::kMembers, body);
    }

    // [SECTION] Replies
    void ClubService::Dispatch(Ref<MsgHead> header, Ref<String> bodyText)
    {
        const int32_t id = header->MsgId;
        // The model is updated first, so that a subscriber reading it during the event sees the
        // new state.
        Ref<System::Object> record = Apply(id, bodyText);
        // Subscribers get the header alone for these ids. The line matters for kClubState, since
        // Apply already returns null for the other two; the versions in that reply have been acted
        // on by OnClubState at this point.
        if (id == club::kLogin || id == club::kClubState || id == club::kEnterClubs)
            record = nullptr;
        // Raised for each reply, also for an unknown id or a body that did not parse. The record
        // is null in those cases, so subscribers must expect a null body.
        messageReceived.Invoke(header, record);
        // Comes after the subscribers have run, and only while a club view exists. Answers to the
        // regular poll pass through here as well.
        if (MorvaEngine::Object::op_Implicit(ClubListModel::currentView))
            GameUi::HideAllPanels();
    }

    // Parses the body into the id's record and applies it; null when it does not parse.
    Ref<System::Object> ClubService::Apply(int32_t id, Ref<String> bodyText)
    {
        Ref<System::Object> record;
        // This switch fixes the record type for each id and the second one relies on it in its As
        // casts, so a new or changed id has to be handled in both.
        switch (id)
        {
        case club::kCreateClub: record = Parse<ClubCreated>(bodyText); break;
        case club::kTableCommand: record = Parse<ClubTableCreated>(bodyText); break;
        case club::kTables: record = Parse<ClubTablesReply>(bodyText); break;
        case club::kClubList: record = Parse<ClubListReply>(bodyText); break;
        case club::kNotice: record = Parse<ClubNoticeReply>(bodyText); break;
        case club::kTransfer: record = Parse<Req70007>(bodyText); break;
        case club::kMessages: record = Parse<Req70009>(bodyText); break;
        case club::kJoin: record = Parse<ClubJoinReply>(bodyText); break;
        case club::kLeave: record = Parse<ClubLeaveReply>(bodyText); break;
        case club::kMemberChange: record = Parse<ClubMemberReply>(bodyText); break;
        case club::kCounts: record = Parse<ClubCountsReply>(bodyText); break;
        case club::kMembers: record = Parse<ClubMembersReply>(bodyText); break;
        case club::kApplications: record = Parse<ClubApplicationsReply>(bodyText); break;
        case club::kApplicationHandled: record = Parse<ClubApplicationResult>(bodyText); break;
        case club::kSlot: record = Parse<ClubSlotReply>(bodyText); break;
        case club::kClubState: record = Parse<ClubStateReply>(bodyText); break;
        // The next two ids carry no record. They return from here so that the null check below
        // does not log them as unparsed.
        case club::kLogin:
            LevelLog::Info(QUORAX_STR("Club game login answered"));
            return nullptr;
        case club::kEnterClubs:
            ClubListModel::ReturnToLobbyScene();
            return nullptr;
        default:
            return nullptr;
        }
        if (record.Get() == nullptr)
        {
            LevelLog::Error(String::Concat(ClubText(club::kUnparsed), Number(id)));
            return nullptr;
        }
        switch (id)
        {
        case club::kCreateClub:
            // The cost is taken from the reply, not from anything remembered at the request. The
            // new club itself enters the model with the list that is asked for next.
            if (Ref<PlayerInfo> me = MyPlayer(); me.Get() != nullptr)
                me->ValueD -= As<ClubCreated>(record)->Amount;
            RequestClubList();
            break;
        case club::kTableCommand:
        {
            // The tables are asked for again whatever Result says, and RequestTables does nothing
            // if the club is not in the model.
            Ref<ClubTableCreated> created = As<ClubTableCreated>(record);
            LevelLog::Info(String::Concat(QUORAX_STR("Club table command answered: "), Number(created->Result), QUORAX_STR(" "), OrEmpty(created->Message)));
            RequestTables(created->ClubId);
            break;
        }
        case club::kTables: OnTables(As<ClubTablesReply>(record)); break;
        case club::kClubList: OnClubList(As<ClubListReply>(record)); break;
        case club::kNotice:
        {
            Ref<ClubNoticeReply> reply = As<ClubNoticeReply>(record);
            // A Result of 0 or less is a refusal: its reason is shown and the stored TextC keeps
            // the old notice. Any positive value counts as saved.
            if (reply->Result <= 0)
            {
                Notice(reply->Failure);
                break;
            }
            Notice(ClubText(club::kNoticeSaved));
            if (Ref<ClubEntry> entry = clubModel->FindClub(reply->ClubId); entry.Get() != nullptr)
                entry->TextC = reply->Notice;
            break;
        }
        case club::kTransfer:
        {
            // Moves the amount from the player to the club in the local copies. With Int2 at 200,
            // a ValueD of 1000 becomes 800 and a ValueA of 50 becomes 250. Each side is skipped on
            // its own if the player or the club is missing, and the notice needs a selected club.
            Ref<Req70007> reply = As<Req70007>(record);
            if (Ref<PlayerInfo> me = MyPlayer(); me.Get() != nullptr)
                me->ValueD -= reply->Int2;
            if (Ref<ClubEntry> entry = clubModel->FindClub(reply->Int1); entry.Get() != nullptr)
                entry->ValueA += reply->Int2;
            if (clubModel->get_SelectedIndex() >= 0)
                Notice(ClubText(club::kTransferDone));
            break;
        }
        case club::kMessages: OnMessages(As<Req70009>(record)); break;
        case club::kJoin:
        {
            // Kind 0 selects the log text for a sent request, any other value the one for a
            // failure. The player sees Text1 in both cases.
            Ref<ClubJoinReply> reply = As<ClubJoinReply>(record);
            LevelLog::Info(String::Concat(ClubText(reply->Kind == 0 ? club::kJoinSent : club::kJoinFailed), OrEmpty(reply->Text1)));
            Notice(reply->Text1);
            break;
        }
        case club::kLeave: OnLeaveResult(As<ClubLeaveReply>(record)); break;
        case club::kMemberChange: OnMemberChanged(As<ClubMemberReply>(record)); break;
        case club::kCounts: OnCounts(As<ClubCountsReply>(record)); break;
        case club::kMembers:
        {
            Ref<ClubMembersReply> reply = As<ClubMembersReply>(record);
            Ref<ClubEntry> entry = clubModel->FindClub(reply->ClubId);
            if (entry.Get() == nullptr)
                break;
            // A fresh list, so rows of the previous page do not mix with the new ones, and a reply
            // without rows leaves it empty. ValueB takes MemberCount from the reply, because the
            // list may hold just one page of the members.
            entry->members = New<ClubEntry::MemberList>();
            if (reply->Members.Get() != nullptr)
                entry->members->AddRange(reply->Members->ToArray());
            entry->ValueB = reply->MemberCount;
            LevelLog::Info(String::Concat(String::Concat(QUORAX_STR("Club members: page "), Number(reply->Int2), QUORAX_STR(", rows ")),
                                          Number(entry->members->get_Count()), QUORAX_STR(", members "), Number(reply->MemberCount)));
            break;
        }
        case club::kApplications: OnApplications(As<ClubApplicationsReply>(record)); break;
        case club::kApplicationHandled: OnApplicationHandled(As<ClubApplicationResult>(record)); break;
        case club::kSlot: OnSlot(As<ClubSlotReply>(record)); break;
        case club::kClubState: OnClubState(As<ClubStateReply>(record)); break;
        }
        return record;
    }

    void ClubService::OnClubState(Ref<ClubStateReply> reply)
    {
        if (clubModel.Get() == nullptr)
            return;
        // Counts do not belong to one club, so they are compared before the lookup and refreshed
        // even if the club is unknown. Until the first counts have arrived there is no version to
        // compare and none are asked for here.
        if (clubModel->counts.Get() != nullptr && clubModel->counts->Version != reply->CountsVersion)
            RequestCounts();
        Ref<ClubEntry> entry = clubModel->FindClub(reply->ClubId);
        if (entry.Get() == nullptr)
            return;
        // Any difference triggers a request, not just a higher number. With CodeA at 7 and
        // TablesVersion at 9 the tables are asked for; OnTables then stores the version it
        // received, and the next poll finds both equal. Until that answer lands, each further poll
        // asks again.
        if (entry->ClubValue != reply->ClubVersion)
            RequestClubList();
        if (entry->CodeA != reply->TablesVersion)
            RequestTables(reply->ClubId);
        if (entry->CodeB != reply->MessagesVersion)
            RequestMessages(reply->ClubId);
    }

    void ClubService::OnClubList(Ref<ClubListReply> reply)
    {
        Ref<ClubListModel> model = clubModel;
        Ref<System::Collections::Generic::List<Ref<ClubInfo>>> records = reply->Clubs;
        const int32_t count = records.Get() != nullptr ? records->get_Count() : 0;
        const int32_t userId = MyPlayer().Get() != nullptr ? MyPlayer()->UserId : 0;
        // The first list, or a list for another user, has nothing to merge with: all entries are
        // built anew, so nothing of the previous user's clubs is carried over. Without player data
        // the user id counts as 0.
        if (model->clubs.Get() == nullptr || model->ownerUserId != userId)
        {
            model->ownerUserId = userId;
            LevelLog::Info(String::Concat(ClubText(club::kNewOwner), Number(userId)));
            model->clubs = New<ClubListModel::ClubList>();
            for (int32_t i = 0; i < count; ++i)
            {
                if (Ref<ClubInfo> record = records->get_Item(i); record.Get() != nullptr)
                    model->clubs->Add(New<ClubEntry>(record));
            }
            return;
        }
        // The selection is an index and shifts when rows are removed, so the club's id is
        // remembered across the merge. With clubs 11, 12, 13 and index 2 selected, a reply without
        // 11 leaves 13 at index 1, and the last line of this method selects 1.
        Ref<ClubEntry> selected = model->SelectedClub();
        const int32_t selectedId = selected.Get() != nullptr ? selected->ClubId : -1;
        // Runs backwards so that RemoveAt does not shift a row that is still to be visited.
        for (int32_t i = model->clubs->get_Count() - 1; i >= 0; --i)
        {
            Ref<ClubEntry> entry = model->clubs->get_Item(i);
            Ref<ClubInfo> match;
            for (int32_t r = 0; entry.Get() != nullptr && r < count && match.Get() == nullptr; ++r)
            {
                Ref<ClubInfo> record = records->get_Item(r);
                if (record.Get() != nullptr && record->ClubId == entry->ClubId)
                    match = record;
            }
            if (match.Get() == nullptr)
            {
                model->clubs->RemoveAt(i);
                continue;
            }
            // The entry object stays in the list and is updated in place, so references to it
            // elsewhere still point at the club in the model.
            entry->Update(match);
            LevelLog::Info(String::Concat(QUORAX_STR("Club "), Number(entry->ClubId), QUORAX_STR(" last message "), Number(entry->lastMessagesPage->Int2)));
        }
        // New clubs go to the end. The rows already present keep their order, even if the reply
        // lists them differently.
        for (int32_t r = 0; r < count; ++r)
        {
            Ref<ClubInfo> record = records->get_Item(r);
            if (record.Get() != nullptr && model->IndexOfClub(record->ClubId) < 0)
                model->clubs->Add(New<ClubEntry>(record));
        }
        // If the selected club is gone, the lookup gives a negative index, which leaves no club
        // selected.
        model->SetSelectedIndex(model->IndexOfClub(selectedId));
    }

    void ClubService::OnCounts(Ref<ClubCountsReply> reply)
    {
        // The whole reply is kept because OnClubState compares its Version with the polled one.
        clubModel->counts = reply;
        // Both lists get the same treatment and either may be null. For a club found in both, the
        // item from Second is applied last.
        for (Ref<System::Collections::Generic::List<Ref<ClubCountEntry>>> list : { reply->First, reply->Second })
        {
            for (int32_t i = 0; list.Get() != nullptr && i < list->get_Count(); ++i)
            {
                Ref<ClubCountEntry> item = list->get_Item(i);
                if (item.Get() == nullptr)
                    continue;
                Ref<ClubEntry> entry = clubModel->FindClub(item->ClubId);
                if (entry.Get() == nullptr)
                {
                    LevelLog::Error(String::Concat(ClubText(club::kUnknownCountsClub), Number(item->ClubId)));
                    continue;
                }
                entry->SetRoleAndId(item);
            }
        }
    }

    void ClubService::OnTables(Ref<ClubTablesReply> reply)
    {
        Ref<ClubEntry> entry = clubModel->FindClub(reply->ClubId);
        if (entry.Get() == nullptr)
            return;
        // A missing list and an empty one differ: with null the stored tables stay, with an empty
        // list they are cleared. The version is taken over in both cases, which stops the poll
        // from asking again.
        if (reply->Tables.Get() != nullptr)
        {
            entry->tables = New<ClubEntry::TableList>();
            for (int32_t i = 0; i < reply->Tables->get_Count(); ++i)
            {
                Ref<ClubTableRecord> record = reply->Tables->get_Item(i);
                if (record.Get() == nullptr)
                    continue;
                entry->tables->Add(ClubTable::FromRecord(record));
                LevelLog::Info(String::Concat(QUORAX_STR("Club table in room "), Number(record->RoomId)));
            }
        }
        LevelLog::Info(String::Concat(QUORAX_STR("Club tables: "), Number(entry->tables->get_Count())));
        entry->CodeA = reply->TablesVersion;
    }

    void ClubService::OnMessages(Ref<Req70009> reply)
    {
        Ref<ClubEntry> entry = clubModel->FindClub(reply->Int1);
        if (entry.Get() == nullptr)
            return;
        // Read before the page is replaced below; afterwards the number would be that of the new
        // page and the filter would compare the messages with their own page.
        const int32_t old = entry->lastMessagesPage->Int2;
        entry->lastMessagesPage = reply;
        entry->CodeB = reply->Long1;
        LevelLog::Info(String::Concat(QUORAX_STR("Club messages up to "), Number(reply->Int2)));
        if (reply->Messages.Get() != nullptr)
        {
            // Walks the reply from its end to its start and skips what is already logged. With old
            // at 40 and a reply of 43, 42, 40, the log gains 42 and then 43.
            for (int32_t i = reply->Messages->get_Count() - 1; i >= 0; --i)
            {
                Ref<ClubMessage> message = reply->Messages->get_Item(i);
                if (message.Get() != nullptr && message->Id > old)
                    entry->messages->Add(message);
            }
        }
        // The log is cut from the front, where the entries added first are. Three messages over
        // the limit remove indices 0 to 2.
        const int32_t excess = entry->messages->get_Count() - club::kMessageLogLimit;
        if (excess > 0)
            entry->messages->RemoveRange(0, excess);
    }

    void ClubService::OnMemberChanged(Ref<ClubMemberReply> reply)
    {
        if (reply->Result != club::kResultDone)
            return;
        Ref<ClubEntry> entry = clubModel->FindClub(reply->ClubId);
        if (entry.Get() == nullptr)
            return;
        const int32_t index = entry->IndexOfMember(reply->UserId);
        // Only a changed remark is applied, and only to a member on the page held at the moment.
        // For anyone else there is no row to update, and the next members reply replaces the list
        // anyway.
        if (index < 0 || reply->Kind != club::kMemberKindRemark)
            return;
        Ref<ClubMemberRecord> member = entry->members->get_Item(index);
        // A member may have come without an Info record, so one is created to hold the remark.
        if (member->Info.Get() == nullptr)
            member->Info = New<ClubMemberInfo>();
        member->Info->Remark = reply->Value;
    }

    void ClubService::OnApplications(Ref<ClubApplicationsReply> reply)
    {
        const int32_t size = reply->Applications.Get() != nullptr ? reply->Applications->get_Count() : 0;
        LevelLog::Info(String::Concat(QUORAX_STR("Club applications, version "), Number(reply->Version), QUORAX_STR(", "), Number(size)));
        for (int32_t i = 0; i < size; ++i)
        {
            if (Ref<PackRecordA> application = reply->Applications->get_Item(i); application.Get() != nullptr)
                LevelLog::Info(OrEmpty(application->Text1));
        }
        Ref<ClubEntry> entry = clubModel->FindClub(reply->ClubId);
        if (entry.Get() == nullptr)
            return;
        entry->applicationsVersion = reply->Version;
        // Replaced as a whole, so a reply without applications empties the stored list.
        entry->applications = New<ClubEntry::ApplicationList>();
        if (size > 0)
            entry->applications->AddRange(reply->Applications->ToArray());
    }

    void ClubService::OnApplicationHandled(Ref<ClubApplicationResult> reply)
    {
        // Result 0 means the decision was not carried out: the reason is shown and the application
        // stays in the list.
        if (reply->Result == 0)
        {
            Notice(reply->Text1);
            return;
        }
        Ref<ClubEntry> entry = clubModel->SelectedClub();
        if (entry.Get() == nullptr)
            return;
        // Looks for the row by Int1, the value matched against the reply's Id. The loop stops
        // right after RemoveAt, so the shifted rows behind it do not matter.
        for (int32_t i = 0; i < entry->applications->get_Count(); ++i)
        {
            Ref<PackRecordA> application = entry->applications->get_Item(i);
            if (application.Get() != nullptr && application->Int1 == reply->Id)
            {
                entry->applications->RemoveAt(i);
                break;
            }
        }
        // An accepted applicant may now be a member, so the page of members on view is loaded
        // again.
        RequestMembers(entry->ClubId, entry->memberPage);
    }

    void ClubService::OnSlot(Ref<ClubSlotReply> reply)
    {
        Ref<ClubEntry> entry = clubModel->FindClub(reply->ClubId);
        if (entry.Get() == nullptr)
            return;
        // The server's kind is checked like the caller's in RequestSlot, since it becomes an array
        // index just below.
        if (reply->Kind < club::kSlotKindFirst || reply->Kind > club::kSlotKindLast)
        {
            LevelLog::Error(String::Concat(ClubText(club::kSkippedSlot), Number(reply->Kind)));
            return;
        }
        // Filling this place is what makes RequestSlot skip the kind next time, unless it is the
        // first kind.
        entry->slots->at(reply->Kind - 1) = reply;
        // The texts are trimmed inside the stored records themselves, so readers of the slot get
        // them without surrounding blanks.
        for (int32_t i = 0; reply->Records.Get() != nullptr && i < reply->Records->get_Count(); ++i)
        {
            Ref<ClubSlotRecord> record = reply->Records->get_Item(i);
            if (record.Get() == nullptr)
                continue;
            if (record->Text1.Get() != nullptr)
                record->Text1 = record->Text1->Trim();
            if (record->Text2.Get() != nullptr)
                record->Text2 = record->Text2->Trim();
        }
    }

    void ClubService::OnLeaveResult(Ref<ClubLeaveReply> reply)
    {
        if (reply->Result != club::kResultDone)
            return;
        // A removal changes only the members, so one page is reloaded. After leaving oneself, the
        // list and the counts are both asked for; the club disappears from the model when
        // OnClubList no longer finds it in the reply.
        if (reply->Kind == club::kLeaveKindRemove)
        {
            if (Ref<ClubEntry> entry = clubModel->SelectedClub(); entry.Get() != nullptr)
                RequestMembers(reply->ClubId, entry->memberPage);
        }
        else if (reply->Kind == club::kLeaveKindSelf)
        {
            Notice(ClubText(club::kLeftClub));
            RequestClubList();
            RequestCounts();
        }
    }

    // [SECTION] State
    void ClubService::ResetForUser()
    {
        // The selection is dropped before the entries are cleared, so the index does not point
        // into an emptied list. While resetUserId is still -1 the entries are kept; on later calls
        // they are cleared, even if the same user signed in again.
        clubModel->SetSelectedIndex(-1);
        if (clubModel->resetUserId != -1)
            clubModel->ClearEntries();
        clubModel->resetUserId = get_SignedInUserId();
    }

    bool ClubService::HasAnyFlag()
    {
        for (int32_t i = 0; i < flags->get_Length(); ++i)
        {
            if (flags->at(i))
                return true;
        }
        return false;
    }

    // A key that was never set reads as 0, so it cannot be told apart from one stored as 0.
    int32_t ClubService::GetCounter(int32_t key)
    {
        for (int32_t i = 0; i < counters->get_Count(); ++i)
        {
            if (counters->get_Item(i)->Id == key)
                return counters->get_Item(i)->Value;
        }
        return 0;
    }

    // An existing pair is changed in place and a new one is added only when the key is absent.
    // This keeps one pair per key, which GetCounter relies on by stopping at the first match.
    void ClubService::SetCounter(int32_t key, int32_t value)
    {
        for (int32_t i = 0; i < counters->get_Count(); ++i)
        {
            if (counters->get_Item(i)->Id == key)
            {
                counters->get_Item(i)->Value = value;
                return;
            }
        }
        counters->Add(New<IdValuePair>(key, value));
    }

    int32_t ClubService::get_SignedInUserId() { return RequestApi::get_Instance()->get_UserId(); }

    Ref<String> ClubService::get_MyNickname()
    {
        Ref<PlayerInfo> me = MyPlayer();
        return me.Get() != nullptr ? me->AvatarUrl : Ref<String>();
    }

    // Gives -1 when no club is selected; callers test for a negative value before they use it as
    // an id.
    int32_t ClubService::get_SelectedClubId()
    {
        Ref<ClubEntry> entry = clubModel->SelectedClub();
        return entry.Get() != nullptr ? entry->ClubId : -1;
    }

    // The id alone is not enough: an entry of another kind with the same id is passed over.
    // Returns null when there is no room list or no match, which EnterTable answers with false.
    Ref<RoomEntry> ClubService::FindGameEntry(int32_t id)
    {
        Ref<RequestApi::RoomEntryList> rooms = RequestApi::get_Instance()->rooms;
        for (int32_t i = 0; rooms.Get() != nullptr && i < rooms->get_Count(); ++i)
        {
            Ref<RoomEntry> room = rooms->get_Item(i);
            if (room.Get() != nullptr && room->Id == id && room->kind == club::kPlayableRoomKind)
                return room;
        }
        return nullptr;
    }

    bool ClubService::EnterTable(Ref<RoomEntry> room, Ref<ClubTable> table)
    {
        if (room.Get() == nullptr)
            return false;
        Ref<ClubTableJoin> join = ClubTableJoin::For(room, table);
        LevelLog::Info(QUORAX_STR("Club table entry, from a record: false"));
        Ref<RequestApi> api = RequestApi::get_Instance();
        // The room and its game id are set before the session is opened, so code run by
        // OpenWithArgs already finds the new values.
        api->currentRoom = room;
        api->gameId = room->gameId;
        // Order matters to the receiver: the boxed join mode comes first, the join record second.
        Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(2);
        args->at(0) = Box(club::kJoinMode);
        args->at(1) = join;
        SessionController::Instance->OpenWithArgs(args);
        return true;
    }

    // Waits before it asks, so the first request goes out one interval after the start. The loop
    // has no end of its own and runs until whoever started the coroutine stops it.
    ClubService::Routine ClubService::PollClubState()
    {
        for (;;)
        {
            co_yield New<MorvaEngine::WaitForSeconds>(kPollSeconds);
            RequestClubState();
        }
    }
}

// Lists the members made known by name to the managed side. The reply handlers that Apply calls,
// such as OnTables and OnSlot, are not among them, so they are reached through Dispatch.
QUORAX_REGISTER(game::ClubService, game::kGameImage)
{
    QUORAX_FIELD(clubModel);
    QUORAX_FIELD(messageReceived);
    QUORAX_FIELD(flags);
    QUORAX_FIELD(counters);
    QUORAX_FIELD(Instance);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(RequestTables);
    QUORAX_METHOD(RequestClubList);
    QUORAX_METHOD(TransferToClub);
    QUORAX_METHOD(SendLogin);
    QUORAX_METHOD(RequestMessages);
    QUORAX_METHOD(LeaveClub);
    QUORAX_METHOD(RequestCounts);
    QUORAX_METHOD(RequestApplications);
    QUORAX_METHOD(RequestSlot);
    QUORAX_METHOD(RequestClubState);
    QUORAX_METHOD(EnterClubs);
    QUORAX_METHOD(AskClubData);
    QUORAX_METHOD(CreateClub);
    QUORAX_METHOD(ChangeNotice);
    QUORAX_METHOD(JoinClub);
    QUORAX_METHOD(RemoveMember);
    QUORAX_METHOD(ChangeMemberRemark);
    QUORAX_METHOD(RequestMembers);
    QUORAX_METHOD(Dispatch);
    QUORAX_METHOD(ResetForUser);
    QUORAX_METHOD(HasAnyFlag);
    QUORAX_METHOD(GetCounter);
    QUORAX_METHOD(SetCounter);
    QUORAX_METHOD(get_SignedInUserId);
    QUORAX_METHOD(get_MyNickname);
    QUORAX_METHOD(get_SelectedClubId);
    QUORAX_METHOD(FindGameEntry);
    QUORAX_METHOD(EnterTable);
    QUORAX_METHOD(PollClubState);
}
