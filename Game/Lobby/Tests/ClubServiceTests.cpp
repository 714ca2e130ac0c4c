// The club list model and the club service: routing of the club ids, the change detector
// (70024), the list merge, counts, messages, members and slots, and the requests the screen
// makes, against the loopback game server that records what the client sends; and a whole
// conversation with a scripted club server.
#include "Game/Lobby/Tests/Support/ClubFixture.h"

#include <algorithm>

#include "Managed/Api/Components/Components.h"

namespace
{
    using namespace club_test;

    // [SECTION] The model
    TEST_F(ClubTest, SelectionRunsTheCallbackOnlyOnChangeAndSearchesSkipEmptySlots)
    {
        static int s_calls;
        s_calls = 0;
        model->changed = System::Action<>::Create([] { ++s_calls; });
        AddClub(-1);
        AddClub(8);
        EXPECT_EQ(model->IndexOfClub(-1), -1);
        EXPECT_EQ(model->IndexOfClub(8), 1);
        model->SetSelectedIndex(1);
        model->SetSelectedIndex(1);
        EXPECT_EQ(s_calls, 1);
        model->ClearEntries();
        EXPECT_EQ(model->get_SelectedIndex(), -1);
        EXPECT_EQ(s_calls, 1);  // cleared without the callback
        EXPECT_EQ(model->clubs->get_Count(), 2);
        EXPECT_EQ(model->IndexOfClub(8), -1);
        // Club messages that walk the list before it is rebuilt.
        Deliver(club::kCounts, R"({"Version":2,"First":[{"ClubId":8,"Role":1}]})");
        Deliver(club::kMessages, R"({"Int1":8,"Long1":3,"Int2":4,"Messages":[{"Id":4,"State":1}]})");
        Deliver(club::kTables, R"({"TablesVersion":3,"ClubId":8,"Tables":[]})");
        Deliver(club::kClubState, R"({"ClubId":8,"CountsVersion":2})");
        EXPECT_TRUE(Logged(2, "counts for a club not in the list: 8"));
        model->Reset();
        EXPECT_EQ(s_calls, 1);  // already -1
        EXPECT_EQ(model->clubs.Get(), nullptr);
    }

    TEST_F(ClubTest, ReturnToTheClubsChangesNoSceneWhileAClubScreenLives)
    {
        Ref<MorvaEngine::GameObject> screen = New<MorvaEngine::GameObject>(S("ClubScreen"));
        game::ClubListModel::currentView = screen;
        Deliver(club::kEnterClubs, "");
        EXPECT_TRUE(Logged(0, club::kScreenOpen));
        EXPECT_FALSE(game::ClubListModel::returnPending);
    }

    // [SECTION] Routing and the event
    TEST_F(ClubTest, OnlyTheMaskedIdsReachTheServiceAndEachRaisesTheEventEvenUnparsed)
    {
        game::ClubListModel::currentView = New<MorvaEngine::GameObject>(S("ClubScreen"));  // 70027 stays put
        for (int32_t id = club::kFirstId; id <= club::kLastId; ++id)
            Deliver(id, "{not json");
        const std::vector<int32_t> expected = { 70001, 70003, 70004, 70005, 70006, 70007, 70008, 70009, 70011,
                                                70012, 70014, 70015, 70016, 70017, 70018, 70021, 70024, 70027 };
        std::vector<int32_t> ids;
        for (const auto& [id, hasRecord] : received)
        {
            ids.push_back(id);
            EXPECT_FALSE(hasRecord) << id;
        }
        EXPECT_EQ(ids, expected);
        EXPECT_EQ(model->clubs.Get(), nullptr);
        EXPECT_EQ(model->counts.Get(), nullptr);
        EXPECT_TRUE(Logged(2, std::string(club::kUnparsed) + "70005"));
    }

    // [SECTION] The change detector
    TEST_F(ClubTest, ClubStateAsksExactlyForTheVersionsThatMoved)
    {
        Serve();
        struct Case
        {
            const char* name;
            int64_t counts, club, tables, messages;
            std::vector<int32_t> sent;
        };
        // Held: counts 5, club 6, tables 7, messages 8.
        const Case cases[] = {
            { "equal", 5, 6, 7, 8, {} },
            { "all four", 50, 60, 70, 80, { 70015, 70005, 70004, 70009 } },
            { "counts", 50, 6, 7, 8, { 70015 } },
            { "club", 5, 60, 7, 8, { 70005 } },
            { "tables", 5, 6, 70, 8, { 70004 } },
            { "messages", 5, 6, 7, 80, { 70009 } },
        };
        AddClub(9);
        model->counts = New<game::ClubCountsReply>();
        model->counts->Version = 5;
        Ref<game::ClubEntry> entry = model->clubs->get_Item(0);
        entry->ClubValue = 6;
        entry->CodeA = 7;
        entry->CodeB = 8;
        SentClubIds();
        for (const Case& c : cases)
        {
            Deliver(club::kClubState, "{\"ClubId\":9,\"CountsVersion\":" + std::to_string(c.counts) + ",\"ClubVersion\":" + std::to_string(c.club) +
                                          ",\"TablesVersion\":" + std::to_string(c.tables) + ",\"MessagesVersion\":" + std::to_string(c.messages) + "}");
            EXPECT_EQ(SentClubIds(), c.sent) << c.name;
        }
        EXPECT_EQ(LastBody(club::kTables), R"({"Long1":7,"Int1":9})");
    }

    // [SECTION] The club list
    TEST_F(ClubTest, AListForTheSameUserMergesAndOneForAnotherUserReplaces)
    {
        static int s_calls;
        s_calls = 0;
        Deliver(club::kClubList, ClubList({ 3, 4, 5 }));
        EXPECT_EQ(ClubIds(), (std::vector<int32_t>{ 3, 4, 5 }));
        EXPECT_EQ(model->clubs->get_Item(0)->CodeA, 0);  // the next club state asks for the tables
        model->changed = System::Action<>::Create([] { ++s_calls; });
        model->SetSelectedIndex(2);
        s_calls = 0;
        // Reordered, club 6 new: the client's order stays, the new club comes last.
        Deliver(club::kClubList, ClubList({ 6, 5, 4, 3 }));
        EXPECT_EQ(ClubIds(), (std::vector<int32_t>{ 3, 4, 5, 6 }));
        EXPECT_EQ(model->get_SelectedIndex(), 2);
        EXPECT_EQ(s_calls, 0);
        // The selected club is gone: removed, selection -1, one callback.
        Deliver(club::kClubList, ClubList({ 6, 3, 4 }));
        EXPECT_EQ(ClubIds(), (std::vector<int32_t>{ 3, 4, 6 }));
        EXPECT_EQ(model->get_SelectedIndex(), -1);
        EXPECT_EQ(s_calls, 1);
        // Another user: a new list in reply order; the selection is not touched.
        model->SetSelectedIndex(1);
        s_calls = 0;
        api->myPlayer->UserId = kUser + 1;
        Deliver(club::kClubList, ClubList({ 9, 7 }));
        EXPECT_EQ(ClubIds(), (std::vector<int32_t>{ 9, 7 }));
        EXPECT_EQ(model->get_SelectedIndex(), 1);
        EXPECT_EQ(s_calls, 0);
        EXPECT_EQ(model->ownerUserId, kUser + 1);
    }

    TEST_F(ClubTest, AListAfterClearEntriesRebuildsWithoutFailing)
    {
        Deliver(club::kClubList, ClubList({ 3, 4 }));
        model->ClearEntries();
        Deliver(club::kClubList, ClubList({ 4, 5 }));
        EXPECT_EQ(ClubIds(), (std::vector<int32_t>{ 4, 5 }));
        EXPECT_EQ(model->get_SelectedIndex(), -1);
    }

    TEST_F(ClubTest, CountsSetRolesAndLogUnknownClubs)
    {
        AddClub(3);
        AddClub(4);
        Deliver(club::kCounts, R"({"Version":2,"First":[{"ClubId":3,"Role":2}],"Second":[{"ClubId":11,"Role":1},{"ClubId":4,"Role":5}]})");
        EXPECT_EQ(model->clubs->get_Item(0)->get_MyRole(), 2);
        EXPECT_EQ(model->clubs->get_Item(1)->get_MyRole(), 5);
        EXPECT_EQ(model->clubs->get_Item(1)->get_CountsClubId(), 4);
        EXPECT_EQ(model->counts->Version, 2);
        EXPECT_TRUE(Logged(2, "not in the list: 11"));
    }

    // [SECTION] Messages, members, slots
    TEST_F(ClubTest, MessagesAppendOnlyNewerIdsAndKeepTheLastFifty)
    {
        Ref<game::ClubEntry> entry = AddClub(3);
        Deliver(club::kMessages, R"({"Int1":3,"Long1":9,"Int2":4,"Messages":[{"Id":4,"State":1},{"Id":2,"State":1}]})");
        ASSERT_EQ(entry->messages->get_Count(), 2);
        EXPECT_EQ(entry->messages->get_Item(0)->Id, 2);  // the reply walked from its last
        // Nothing newer than 4: nothing appended, page and version still stored.
        Deliver(club::kMessages, R"({"Int1":3,"Long1":10,"Int2":4,"Messages":[{"Id":4,"State":1},{"Id":3,"State":1}]})");
        EXPECT_EQ(entry->messages->get_Count(), 2);
        EXPECT_EQ(entry->CodeB, 10);
        // 53 new on a fresh club: the 50 appended last stay.
        Ref<game::ClubEntry> fresh = AddClub(5);
        std::string body = R"({"Int1":5,"Long1":1,"Int2":53,"Messages":[)";
        for (int id = 53; id >= 1; --id)
            body += "{\"Id\":" + std::to_string(id) + ",\"State\":1}" + (id > 1 ? "," : "");
        Deliver(club::kMessages, body + "]}");
        ASSERT_EQ(fresh->messages->get_Count(), 50);
        EXPECT_EQ(fresh->messages->get_Item(0)->Id, 4);
        EXPECT_EQ(fresh->messages->get_Item(49)->Id, 53);
        EXPECT_EQ(fresh->lastMessagesPage->Int2, 53);
    }

    TEST_F(ClubTest, MemberPagesAndRemarksChangeOnlyTheMemberNamed)
    {
        Ref<game::ClubEntry> entry = AddClub(3);
        Deliver(club::kMembers, R"({"ClubId":3,"Int2":0,"MemberCount":12,"Members":[{"UserId":7,"Nickname":"Ann","Info":{"Role":258,"Flag":1,"Number1":2.5}}]})");
        ASSERT_EQ(entry->members->get_Count(), 1);
        EXPECT_EQ(entry->ValueB, 12);
        Ref<game::ClubMember> member = game::ClubMember::FromRecord(entry->members->get_Item(0));
        EXPECT_EQ(member->role, 2);  // the lowest byte
        EXPECT_EQ(member->valueA, 2.5);
        EXPECT_EQ(Utf8(member->displayName), "Ann");
        // A remark for a member not on the page, one of another kind, one that failed: nothing.
        Deliver(club::kMemberChange, R"({"ClubId":3,"UserId":8,"Kind":3,"Value":"x","Result":1})");
        Deliver(club::kMemberChange, R"({"ClubId":3,"UserId":7,"Kind":2,"Value":"x","Result":1})");
        Deliver(club::kMemberChange, R"({"ClubId":3,"UserId":7,"Kind":3,"Value":"x","Result":0})");
        EXPECT_EQ(entry->members->get_Item(0)->Info->Remark.Get(), nullptr);
        Deliver(club::kMemberChange, R"({"ClubId":3,"UserId":7,"Kind":3,"Value":"Boss","Result":1})");
        member = game::ClubMember::FromRecord(entry->members->get_Item(0));
        EXPECT_EQ(Utf8(member->get_Remark()), "Boss");
        EXPECT_EQ(Utf8(member->displayName), "Ann(Boss)");
    }

    TEST_F(ClubTest, SlotOneIsAskedEveryTimeSlotTwoUntilFilledAndRepliesAreTrimmed)
    {
        Serve();
        AddClub(3);
        model->SetSelectedIndex(0);
        SentClubIds();
        service->RequestSlot(1);
        service->RequestSlot(2);
        EXPECT_EQ(SentClubIds(), (std::vector<int32_t>{ 70021, 70021 }));
        Deliver(club::kSlot, R"({"ClubId":3,"Kind":2,"Records":[{"Id":1,"Text1":"  a b ","Text2":"\tc\n"}]})");
        Deliver(club::kSlot, R"({"ClubId":3,"Kind":4,"Records":[]})");
        EXPECT_TRUE(Logged(2, std::string(club::kSkippedSlot) + "4"));
        service->RequestSlot(1);
        service->RequestSlot(2);
        EXPECT_EQ(SentClubIds(), (std::vector<int32_t>{ 70021 }));
        Ref<game::ClubSlotRecord> record = model->clubs->get_Item(0)->slots->at(1)->Records->get_Item(0);
        EXPECT_EQ(Utf8(record->Text1), "a b");
        EXPECT_EQ(Utf8(record->Text2), "c");
    }

    // [SECTION] Requests the screen makes
    TEST_F(ClubTest, RefusedInputsSendNothingAndTheOwnerCannotLeave)
    {
        Serve();
        AddClub(3, 0);
        AddClub(4, 1);
        model->SetSelectedIndex(1);
        SentClubIds();
        service->CreateClub(S("a:b"), S("x"));
        service->CreateClub(S("it's"), S("x"));
        service->CreateClub(S(""), S("x"));
        service->ChangeNotice(S(""));
        service->LeaveClub(3);     // the owner
        service->RemoveMember(7);  // role 1 is no owner
        EXPECT_EQ(SentClubIds(), std::vector<int32_t>{});
        service->CreateClub(S("Club"), S("x"));
        service->LeaveClub(4);
        EXPECT_EQ(SentClubIds(), (std::vector<int32_t>{ 70001, 70012 }));
        EXPECT_EQ(LastBody(club::kLeave), "{\"Int1\":4,\"Int2\":" + std::to_string(kUser) + ",\"Int3\":1}");
    }

    TEST_F(ClubTest, FindGameEntrySkipsRoomsOfAnotherKind)
    {
        for (auto [id, kind] : { std::pair{ 5, 2 }, std::pair{ 6, 1 }, std::pair{ 5, 1 } })
        {
            Ref<game::RoomEntry> room = New<game::RoomEntry>();
            room->Id = id;
            room->kind = kind;
            api->rooms->Add(room);
        }
        Ref<game::RoomEntry> found = game::ClubService::FindGameEntry(5);
        ASSERT_NE(found.Get(), nullptr);
        EXPECT_EQ(found.Get(), api->rooms->get_Item(2).Get());
        EXPECT_EQ(game::ClubService::FindGameEntry(7).Get(), nullptr);
    }

    // [SECTION] A conversation with a scripted club server
    // The server answers the state poll with all four versions moved; each request the client
    // makes for them is answered with its record at the new version, so the next poll asks for
    // nothing. Replies for a club the client does not hold ride along and change nothing.
    std::vector<loopback::Script> ClubServerScripts()
    {
        using loopback::FrameSpec;
        using loopback::Script;
        using loopback::Step;
        std::string page = R"({"Int1":9,"Long1":2,"Int2":53,"Messages":[)";
        for (int id = 53; id >= 1; --id)
            page += "{\"Id\":" + std::to_string(id) + ",\"State\":1,\"Text1\":\"m" + std::to_string(id) + "\"}" + (id > 1 ? "," : "");
        page += "]}";
        return {
            Script::OnMessage(club::kClubState,
                              { Step::Send({ club::kClubState, R"({"ClubId":9,"CountsVersion":2,"ClubVersion":2,"TablesVersion":2,"MessagesVersion":2})" }) }),
            Script::OnMessage(club::kCounts, { Step::Send({ club::kCounts, R"({"Version":2})" }) }),
            Script::OnMessage(club::kClubList,
                              { Step::Send({ club::kClubList, R"({"Clubs":[{"ClubValue":3,"ClubId":4,"Name":"c4"},{"ClubValue":2,"CodeA":1,"CodeB":1,"ClubId":9,"Name":"c9"}]})" }) }),
            Script::OnMessage(club::kTables, { Step::SendAll({ { club::kTables, R"({"TablesVersion":5,"ClubId":77,"Tables":[{"ClubId":77,"RoomId":1}]})" },
                                                                { club::kTables, R"({"TablesVersion":2,"ClubId":9,"Tables":[{"ClubId":9,"RoomId":5}]})" } }) }),
            Script::OnMessage(club::kMessages, { Step::SendAll({ { club::kMessages, R"({"Int1":77,"Long1":5,"Int2":1,"Messages":[{"Id":99}]})" },
                                                                  { club::kMessages, page } }) }),
        };
    }

    TEST_F(ClubTest, AConversationAsksForWhatMovedMergesAndSettles)
    {
        Serve(ClubServerScripts());
        Ref<game::ClubEntry> held = AddClub(9);
        held->ClubValue = 1;
        held->CodeA = 1;
        held->CodeB = 1;
        model->counts = New<game::ClubCountsReply>();
        model->counts->Version = 1;
        model->SetSelectedIndex(0);
        SentClubIds();

        auto count = [this](int32_t id) {
            return std::count_if(received.begin(), received.end(), [id](const auto& r) { return r.first == id; });
        };
        service->RequestClubState();
        ASSERT_TRUE(Pump([&] { return count(club::kMessages) == 2 && count(club::kTables) == 2 && count(club::kClubList) == 1 && count(club::kCounts) == 1; }));
        EXPECT_EQ(SentClubIds(), (std::vector<int32_t>{ 70024, 70015, 70005, 70004, 70009 }));

        // The list merged: the client's order kept, the new club appended, the selection kept.
        EXPECT_EQ(ClubIds(), (std::vector<int32_t>{ 9, 4 }));
        EXPECT_EQ(model->get_SelectedIndex(), 0);
        Ref<game::ClubEntry> entry = model->FindClub(9);
        ASSERT_NE(entry.Get(), nullptr);
        EXPECT_EQ(model->counts->Version, 2);
        EXPECT_EQ(entry->ClubValue, 2);
        EXPECT_EQ(entry->CodeA, 2);
        EXPECT_EQ(entry->CodeB, 2);
        ASSERT_NE(entry->tables.Get(), nullptr);
        ASSERT_EQ(entry->tables->get_Count(), 1);
        // The log keeps the 50 appended last, oldest first.
        ASSERT_NE(entry->messages.Get(), nullptr);
        ASSERT_EQ(entry->messages->get_Count(), 50);
        EXPECT_EQ(entry->messages->get_Item(0)->Id, 4);
        EXPECT_EQ(entry->messages->get_Item(49)->Id, 53);
        // The replies for club 77 added no club and touched no other.
        EXPECT_EQ(model->FindClub(77).Get(), nullptr);
        Ref<game::ClubEntry> other = model->FindClub(4);
        ASSERT_NE(other.Get(), nullptr);
        EXPECT_TRUE(other->tables.Get() == nullptr || other->tables->get_Count() == 0);
        EXPECT_TRUE(other->messages.Get() == nullptr || other->messages->get_Count() == 0);

        // Settled: the next poll finds every version held and asks for nothing more.
        service->RequestClubState();
        ASSERT_TRUE(Pump([&] { return count(club::kClubState) == 2; }));
        EXPECT_EQ(SentClubIds(), std::vector<int32_t>{ 70024 });
        EXPECT_EQ(entry->messages->get_Count(), 50);
    }
}
