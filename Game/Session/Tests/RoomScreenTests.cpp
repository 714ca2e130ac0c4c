// The room screen's session state: the room records' holder, the room queries, the score
// boards and the saved room file, the controller's small state operations, the status item,
// expiry, the room-end timer and the vote prompt, and the room-message dispatcher.
#include "Game/Session/Tests/Support/RoomFixture.h"

#include "Game/Session/GameBase.h"
#include "Game/Common/RoomTexts.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/UiBroadcast.h"
#include "Managed/Api/UI/Canvas.h"
#include "Game/Requests/SettingsStore.h"
#include "Game/Common/SessionTexts.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"

QUORAX_REGISTER(room_test::SeatView, "GameSessionTests.dll")
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(room_test::TestRoomPanel, "GameSessionTests.dll")
{
    QUORAX_CONSTRUCTOR();
}

namespace
{
    using namespace room_test;
    using game::MsgHead;
    using game::ReqG5020;
    using game::SeatScore;
    using System::DateTime;

    // The callback is made from a lambda that captures nothing, so its results go into a static.
    // They outlast a test, which is why the test clears them first.
    std::vector<bool>& CallbackResults()
    {
        static std::vector<bool> results;
        return results;
    }

    // [SECTION] RoomSession
    TEST_F(RoomTest, MemberNamesComeFromTheCurrentRoom)
    {
        Ref<RoomSession> session = RoomSession::get_Instance();
        // With no current room the name is empty, while an id that the room does not hold gives
        // the unknown-player text.
        EXPECT_EQ(Utf8(session->GetMemberName(700)), "");
        UseRoom(FourRoom());
        EXPECT_EQ(Utf8(session->GetMemberName(700)), "Ann");
        EXPECT_EQ(Utf8(session->GetMemberName(999)), Utf8(game::session_texts::UnknownPlayer()));
        // Padding fills up to six digits and does not cut: seven digits stay as they are. A null
        // number gives "123456", which looks like a real room number.
        EXPECT_EQ(Utf8(session->PadRoomNumber(Str("1234"))), "001234");
        EXPECT_EQ(Utf8(session->PadRoomNumber(Str("1234567"))), "1234567");
        EXPECT_EQ(Utf8(session->PadRoomNumber(nullptr)), "123456");
    }

    TEST_F(RoomTest, QueryRepliesCallBackByTheSignOfTheRoomNumber)
    {
        Ref<RoomSession> session = RoomSession::get_Instance();
        session->Callback = System::Action<bool>::Create([](bool ok) { CallbackResults().push_back(ok); });
        CallbackResults().clear();
        session->LastQuery = New<ReqG5020>();
        session->LastQuery->Room = MakeRoom("-1", {});
        // The reply's room becomes the queried room as the same object, and the callback receives
        // whether its number is not negative: -1 reports false and 12 reports true.
        session->ApplyQueryReply();
        EXPECT_EQ(session->QueriedRoom.Get(), session->LastQuery->Room.Get());
        session->LastQuery->Room = MakeRoom("12", {});
        session->ApplyQueryReply();
        session->LastQuery->Room = MakeRoom("x", {});
        // The number is parsed before the callback runs, so an unreadable one raises and adds no
        // third result.
        EXPECT_TRUE(Raises<System::FormatException>([&] { session->ApplyQueryReply(); }));
        EXPECT_EQ(CallbackResults(), (std::vector<bool>{ false, true }));
    }

    // [SECTION] Room queries
    TEST_F(RoomTest, QueriesOfMembersSeatsAndTotals)
    {
        Ref<RoomInfo> room = UseRoom(MakeRoom("123456", { { 700, "Ann" }, { kMe, "Me" }, { -1, "" } }, { 2, 0, 1 }));
        // An unknown id gives 0, the same value as the first member, so the logged error is the
        // one sign that nothing was found.
        EXPECT_EQ(SessionController::IndexOfMember(999, room), 0);
        EXPECT_TRUE(Logged(2, "999"));
        EXPECT_EQ(SessionController::IndexOfMember(kMe, room), 1);
        // Without rounds every seat in range totals 0, even one no member sits on.
        room->MemberSeats = Ints({ 2, 0, 2 });
        EXPECT_EQ(SessionController::TotalForSeat(1), 0);
        // Seats outside the room's three give -1, so -1 can mean no such seat as well as a real
        // score.
        EXPECT_EQ(SessionController::TotalForSeat(3), -1);
        EXPECT_EQ(SessionController::TotalForSeat(-1), -1);
        // Borrows the rounds of another made room. Scores are kept by member slot, not by seat.
        room->Rounds = MakeRoom("1", {}, {}, { { 3, -1, -2 }, { 5, 1, -6 } })->Rounds;
        // Once rounds exist, a seat that no member holds gives -1 instead of 0.
        EXPECT_EQ(SessionController::TotalForSeat(1), -1);
        EXPECT_EQ(SessionController::TotalForSeat(0), 0);
        // Slots 0 and 2 both claim seat 2, and the first one wins: 3 + 5 = 8. Slot 2 would have
        // given -8.
        EXPECT_EQ(SessionController::TotalForSeat(2), 8);
        // The argument here is a member slot: slot 2 scored -6 in the last round, while seat 2,
        // held by slot 0, would have given 5.
        EXPECT_EQ(SessionController::LastRoundScore(2), -6);
        // A null room is accepted. The totals array is then held to show that the next call
        // refills it in place, so code that keeps the array sees the new totals.
        SessionController::RecomputeTotals(nullptr);
        Ref<Array<int32_t>> totals = RoomSession::get_Instance()->MemberTotals;
        SessionController::RecomputeTotals(room);
        EXPECT_EQ(RoomSession::get_Instance()->MemberTotals.Get(), totals.Get());
        EXPECT_EQ(Values(totals), (std::vector<int32_t>{ 8, 0, -8 }));
        // With fewer seats than members even slot 0 gets -1, although its own seat entry is there.
        // The mismatch is logged with both counts.
        room->MemberSeats = Ints({ 0, 1 });
        EXPECT_EQ(SessionController::MemberSeat(0, room), -1);
        EXPECT_TRUE(Logged(2, "3 members, seats 2"));
        // An empty slot and a slot past the end both give an empty name, so the name alone does
        // not tell them apart.
        EXPECT_EQ(Utf8(SessionController::MemberNameAt(2, room)), "");
        EXPECT_EQ(Utf8(SessionController::MemberNameAt(3, room)), "");
        EXPECT_EQ(SessionController::IndexOf(Ints({ 4, 5, 5 }), 5), 1);
    }

    TEST_F(RoomTest, FindNewMemberGivesTheFirstSlotThatFilled)
    {
        Ref<RoomInfo> before = MakeRoom("123456", { { kMe, "Me" }, { -1, "" }, { -1, "" } });
        Ref<RoomInfo> after = MakeRoom("123456", { { kMe, "Me" }, { -1, "" }, { 77, "New" } });
        // Slot 1 is empty in both rooms and is passed over; slot 2 went from empty to user 77.
        EXPECT_EQ(SessionController::FindNewMember(before, after), 2);
        // No change gives 0 and a log line, which as a return value looks like slot 0. Rooms of
        // different sizes are not compared and give -1.
        EXPECT_EQ(SessionController::FindNewMember(before, before), 0);
        EXPECT_TRUE(Logged(2, "No new member"));
        EXPECT_EQ(SessionController::FindNewMember(MakeRoom("123456", { { 9, "Other" } }), after), -1);
    }

    TEST_F(RoomTest, MemberNameAtSeatNeedsTheUserInTheRoom)
    {
        Ref<RoomInfo> room = UseRoom(MakeRoom("123456", { { 700, "Ann" }, { kMe, "Me" } }, { 1, 0 }));
        // Seats are looked up through MemberSeats: seat 1 belongs to slot 0, so the name is Ann's
        // and not that of slot 1.
        EXPECT_EQ(Utf8(SessionController::MemberNameAtSeat(1)), "Ann");
        EXPECT_EQ(SessionController::MemberNameAtSeat(2).Get(), nullptr);
        EXPECT_TRUE(Logged(2, "No member at seat 2"));
        // Takes the user out of the room. Ann still sits at seat 1, yet the lookup now gives null.
        room->Members->at(1)->UserId = 9;
        EXPECT_EQ(SessionController::MemberNameAtSeat(1).Get(), nullptr);
    }

    TEST_F(RoomTest, RoundRowsPlaceScoresOnTheUsersViewSlots)
    {
        UseRoom(MakeRoom("123456", { { 700, "Ann" }, { kMe, "Me" }, { 702, "Bo" } }, { 0, 1, 2 }, { { 4, -1, -3 }, { 0, 2, -2 } }));
        Ref<Array<Ref<game::RoundRow>>> rows;
        // The user's own query wraps the current room itself, not a copy, so changes made to one
        // show in the other.
        Ref<ReqG5020> own = controller->GetRoomQuery();
        EXPECT_EQ(own->Kind, 0);
        EXPECT_EQ(own->GameId, 1200);
        EXPECT_EQ(own->Room.Get(), RoomSession::get_Instance()->CurrentRoom.Get());
        // Gives one row a round, with Index counting from 0 and the cells in member-slot order.
        // ViewSlot tells where a cell is shown, so a reader must not take the cell's position for
        // its place on screen.
        rows = controller->BuildRoundRows();
        ASSERT_EQ(rows->get_Length(), 2);
        EXPECT_EQ(rows->at(1)->Index, 1);
        EXPECT_TRUE(rows->at(0)->ShowAction);
        EXPECT_TRUE(rows->at(0)->ActionEnabled);
        ASSERT_EQ(rows->at(0)->Cells->get_Length(), 3);
        // The user (slot 1, seat 1) sits on view slot 0; the others follow round the table.
        EXPECT_EQ(rows->at(0)->Cells->at(1)->ViewSlot, 0);
        EXPECT_EQ(rows->at(0)->Cells->at(2)->ViewSlot, 1);
        // Slot 0 comes last in the turn that starts at the user's slot 1: (0 - 1 + 3) % 3 = 2.
        EXPECT_EQ(rows->at(0)->Cells->at(0)->ViewSlot, 2);
        EXPECT_EQ(rows->at(1)->Cells->at(2)->Score, -2);
        // A table in play switches off the row action but leaves it shown.
        game::RequestApi::get_Instance()->currentTable = New<game::GameBase>();
        EXPECT_FALSE(controller->BuildRoundRows()->at(0)->ActionEnabled);
        controller->FillRoundList();
        EXPECT_EQ(controller->RoundList->items->get_Count(), 2);
    }

    // [SECTION] Boards and the saved room
    TEST_F(RoomTest, BoardEntriesFollowTheMemberSlots)
    {
        // Slot 2 has user id 0 and so counts as empty, while its seat and its score column stay in
        // place.
        Ref<RoomInfo> room = UseRoom(MakeRoom("123456", { { 700, "Ann" }, { kMe, "Me" }, { 0, "" }, { 703, "Cy" } }, { 0, 1, 2, 3 },
                                              { { 1, 2, 0, -3 }, { 2, 2, 0, -4 } }));
        room->OwnerId = kMe;
        controller->BuildCurrentBoard(false);
        Ref<Array<Ref<SeatScore>>> board = controller->CurrentScores;
        ASSERT_EQ(board->get_Length(), 4);
        EXPECT_EQ(board->at(2)->UserId, 0);
        // An empty slot still gets a board entry, marked by its state, with total 0 and no avatar,
        // so board positions keep matching member slots.
        EXPECT_EQ(board->at(2)->SlotState, -2);
        EXPECT_EQ(board->at(2)->Total, 0);
        EXPECT_EQ(board->at(2)->AvatarUrl.Get(), nullptr);
        // Totals add the slot's scores over the rounds: -3 - 4 = -7 here and 2 + 2 = 4 for the
        // user.
        EXPECT_EQ(board->at(3)->Total, -7);
        EXPECT_TRUE(board->at(1)->IsOwner);
        EXPECT_EQ(board->at(1)->Filled, 1);
        EXPECT_NE(Utf8(board->at(1)->ToString()).find("Total: 4\nViewIndex: 1"), std::string::npos);
        // The same key refills in place: an unchanged id keeps its name, a new id takes its own.
        Ref<RoomInfo> next = MakeRoom("123456", { { 700, "Renamed" }, { kMe, "Me" }, { 0, "" }, { 704, "Dee" } });
        // The room number is the same, so the key is too. Slot 0 keeps id 700 and therefore the
        // old name "Ann", not "Renamed"; slot 3 changes from 703 to 704 and takes "Dee".
        UseRoom(next);
        controller->BuildCurrentBoard(false);
        EXPECT_EQ(controller->CurrentScores.Get(), board.Get());
        EXPECT_EQ(Utf8(board->at(0)->Name), "Ann");
        EXPECT_EQ(Utf8(board->at(3)->Name), "Dee");
        // Passing true makes a new array although the key has not changed.
        controller->BuildCurrentBoard(true);
        EXPECT_NE(controller->CurrentScores.Get(), board.Get());
        // Equal keys make one array of both boards.
        RoomSession::get_Instance()->QueriedRoom = next;
        // The queried room has the current room's key, so the two boards become one array and a
        // change to either is seen in both.
        controller->BuildQueriedBoard();
        EXPECT_EQ(controller->QueriedScores.Get(), controller->CurrentScores.Get());
        // Another room number gives another key, and with it a board of its own with two entries.
        RoomSession::get_Instance()->QueriedRoom = MakeRoom("654321", { { 9, "X" }, { 8, "Y" } });
        controller->BuildQueriedBoard();
        EXPECT_NE(controller->QueriedScores.Get(), controller->CurrentScores.Get());
        EXPECT_EQ(controller->QueriedScores->get_Length(), 2);
        // The key joins 12, the room number and the user's id 501, so the same room seen by
        // another user would have a different key.
        EXPECT_EQ(Utf8(controller->QueriedRoomKey), "12_654321_501");
    }

    TEST_F(RoomTest, SeatMapsLeaveOutTheSlotsASeatCountDoesNotUse)
    {
        struct Case
        {
            int32_t seats, first;
            std::vector<int32_t> map;
        };
        // The map has five view places, and -1 marks one that this seat count leaves empty. Four
        // seats from seat 2 run 2, 3, 0 and 1, wrapping after 3 and skipping place 3; three seats
        // leave out places 2 and 3, and two seats use places 0 and 2.
        const Case cases[] = {
            { 4, 2, { 2, 3, 0, -1, 1 } },
            { 3, 1, { 1, 2, -1, -1, 0 } },
            { 5, 0, { 0, 1, 2, 3, 4 } },
            { 2, 0, { 0, -1, 1, -1, -1 } },
        };
        for (const Case& c : cases)
            EXPECT_EQ(Values(SessionController::SeatMap(c.seats, c.first)), c.map) << c.seats << " from " << c.first;
        EXPECT_EQ(Values(SessionController::EmptySeatMap()), (std::vector<int32_t>{ -1, -1, -1, -1, -1 }));
    }

    TEST_F(RoomTest, TheSavedRoomFileStartsWithVersionSevenAndLoadsBack)
    {
        FolderHost host;
        Ref<RoomInfo> room = UseRoom(FourRoom());
        room->Rules->TotalRounds = 16;
        room->Rules->Settings = Array<Ref<System::String>>::New(2);
        // Entry 0 stays null, so saving also has to cope with a Settings entry that was not
        // filled.
        room->Rules->Settings->at(1) = Str("1.5");
        controller->SaveRoom();
        const std::string path = host.Folder() + "/saved_room_12";
        std::vector<uint8_t> bytes = host.Read(path);
        ASSERT_GT(bytes.size(), 4u);
        // The file opens with the number 7 as four bytes, lowest byte first. A reader has to skip
        // exactly these before the text begins.
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{ 7, 0, 0, 0 }));
        // The rest is plain text without a zero byte, so no terminator is written after it.
        EXPECT_EQ(std::string(bytes.begin() + 4, bytes.end()).find('\0'), std::string::npos);
        // Clears the current room so that what is found afterwards can have come only from the
        // file.
        RoomSession::get_Instance()->CurrentRoom = nullptr;
        controller->LoadSavedRoom();
        Ref<RoomInfo> loaded = RoomSession::get_Instance()->CurrentRoom;
        ASSERT_NE(loaded.Get(), nullptr);
        EXPECT_EQ(loaded->Rules->TotalRounds, 16);
        // The file holds the rules but not the members, so a loaded room has a null member list
        // and code using it must allow for that.
        EXPECT_EQ(loaded->Members.Get(), nullptr);
        EXPECT_EQ(controller->LoadedGameType, kGame);
    }

    TEST_F(RoomTest, ASavedRoomOfAnotherVersionOrBadJsonLoadsNothing)
    {
        FolderHost host;
        const std::string path = host.Folder() + "/saved_room_12";
        const std::string json = "{\"TotalRounds\":4}";
        // The first file has good text under version 6, the second has bad text under version 7.
        // Either fault alone is enough to load nothing, and both give the same log line.
        for (const std::vector<uint8_t>& head : { std::vector<uint8_t>{ 6, 0, 0, 0 }, std::vector<uint8_t>{ 7, 0, 0, 0 } })
        {
            std::vector<uint8_t> bytes = head;
            const std::string text = head[0] == 6 ? json : "{not json";
            bytes.insert(bytes.end(), text.begin(), text.end());
            host.Write(path, bytes);
            // Empties the log so that the second pass cannot succeed on the first one's line.
            LevelLines().clear();
            controller->LoadSavedRoom();
            EXPECT_EQ(RoomSession::get_Instance()->CurrentRoom.Get(), nullptr);
            EXPECT_TRUE(Logged(0, "another version or unreadable"));
        }
        host.Write(path, { 7, 0 });  // shorter than the version: caught and logged
        controller->LoadSavedRoom();
        EXPECT_TRUE(Logged(2, "could not be loaded"));
        // Game type -1 tells that no saved room is held; a load that works sets it to the room's
        // game.
        EXPECT_EQ(controller->LoadedGameType, -1);
    }

    TEST_F(RoomTest, AFailedQueryShowsTheErrorTextOfItsCode)
    {
        controller->RequestedRoomView = 1;
        RoomSession::get_Instance()->QueriedRoom = MakeRoom("-1", {});
        // In a failed reply the owner id carries the error code, here the index 3 into the error
        // texts.
        RoomSession::get_Instance()->QueriedRoom->OwnerId = 3;
        controller->OnQueryResult(false);
        ASSERT_EQ(Notices().size(), 1u);
        EXPECT_EQ(Notices()[0], Utf8(game::session_texts::QueryFailedPrefix()) + Utf8(game::RoomTexts::get_Errors()->at(3)));
        // Code 31 has no text. It is logged instead, and the notice count stays at 1.
        RoomSession::get_Instance()->QueriedRoom->OwnerId = 31;
        controller->OnQueryResult(false);
        EXPECT_EQ(Notices().size(), 1u);
        EXPECT_TRUE(Logged(2, "unknown code: 31"));
    }

    TEST_F(RoomTest, ASuccessfulQueryShowsTheQueriedRoomOnPageTwo)
    {
        UseRoom(FourRoom());
        Ref<ReqG5020> query = New<ReqG5020>();
        // The rounds given here feed both the round list and the result checked further down: 1
        // for the first member and -1 for the second.
        query->Room = MakeRoom("654321", { { 9, "X" }, { 8, "Y" } }, {}, { { 1, -1 } });
        RoomSession::get_Instance()->LastQuery = query;
        RoomSession::get_Instance()->QueriedRoom = query->Room;
        controller->RequestedRoomView = 1;
        controller->OnQueryResult(true);
        EXPECT_EQ(controller->ShownRoomView, 1);
        // The queried room is shown on page 2, the same page as the user's own room; ShownRoomView
        // tells which of the two is on view.
        EXPECT_EQ(controller->CurrentPage, 2);
        EXPECT_EQ(controller->QueriedScores->get_Length(), 2);
        EXPECT_EQ(controller->RoundList->items->get_Count(), 1);
        query->Room->Rules->Settings = Array<Ref<System::String>>::New(2);
        // Entry 1 is the multiplier, which the result panel applies to the totals.
        query->Room->Rules->Settings->at(1) = Str("2");
        // This flag makes the same call open the result panel as well.
        controller->OpenedFromRecord = true;
        controller->OnQueryResult(true);
        // The result of a room opened from a record: the two members' layout and its rows.
        Ref<game::ResultPanel> result = controller->EndResultPanel;
        EXPECT_TRUE(result->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(result->Layouts->at(0)->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(result->Layouts->at(1)->get_gameObject()->get_activeSelf());
        EXPECT_EQ(Utf8(result->Layouts->at(0)->Rows->at(0)->ScoreText->get_text()), "1 x 2");
        // The first row shows the sum as text, while the final score is kept in the label's tag:
        // -1 times 2 is -2.
        EXPECT_EQ(Utf8(result->Layouts->at(0)->Rows->at(1)->FinalLabel->tag), "-2");
        // A reply of no end time (the room-end timer asks before the room is closed) is shown
        // as ended when the result opens; a stamped one keeps its time.
        EXPECT_NE(query->Room->EndTime.get_Ticks(), 0);
        const DateTime stamped(2024, 3, 1, 12, 30, 0);
        query->Room->EndTime = stamped;
        controller->OnQueryResult(true);
        EXPECT_EQ(query->Room->EndTime.get_Ticks(), stamped.get_Ticks());
    }

    // [SECTION] Controller state
    TEST_F(RoomTest, TheUserIsInARoomOnlyWithANumberNoEndAndASlot)
    {
        struct Case
        {
            const char* number;
            int32_t endHour;
            bool in;
        };
        // The first two numbers do not count as a room: zero, and text that is no number. Neither
        // raises an exception.
        const Case cases[] = { { "000000", 0, false }, { "abcdef", 0, false }, { "123456", 5, false }, { "123456", 0, true } };
        for (const Case& c : cases)
        {
            // The user sits in slot 2 behind an empty slot, so the search must not stop at the
            // first gap.
            Ref<RoomInfo> room = MakeRoom(c.number, { { 700, "Ann" }, { 0, "" }, { kMe, "Me" } });
            // The hour alone separates the cases: 0:30 counts as a room that has not ended and
            // 5:30 as one that has, on the same date.
            room->EndTime = DateTime(2024, 3, 1, c.endHour, 30, 0);
            EXPECT_EQ(SessionController::IsUserInRoom(room), c.in) << c.number << " " << c.endHour;
        }
        EXPECT_FALSE(SessionController::IsUserInRoom(nullptr));
    }

    TEST_F(RoomTest, PageStatesFlagsAndCounts)
    {
        controller->SetPageState(5);
        EXPECT_EQ(controller->get_PageState(), 5);
        EXPECT_TRUE(controller->PageObject->get_activeSelf());
        controller->SetPageState(-3);
        // State -1 hides the page object and also switches off the seat views, so a seat view does
        // not need to be turned off separately.
        controller->SetPageState(-1);
        EXPECT_FALSE(controller->PageObject->get_activeSelf());
        for (int32_t i = 0; i < controller->SeatViews->get_Length(); ++i)
            EXPECT_FALSE(controller->SeatViews->at(i)->get_enabled());

        // The handlers capture nothing, so they count in statics. These are set to zero by hand
        // because they would keep their values if the test ran again in the same process.
        static int s_true, s_false;
        s_true = s_false = 0;
        controller->FlagChangedToTrue = System::Action<>::Create([] { ++s_true; });
        controller->FlagChangedToFalse = System::Action<>::Create([] { ++s_false; });
        // Setting the flag raises the handler for its new value and leaves the other one alone.
        controller->SetPanelFlag(true);
        EXPECT_EQ(s_true, 1);
        EXPECT_EQ(s_false, 0);
        EXPECT_TRUE(controller->get_PanelFlag());

        controller->PlayMode = 1;
        // In play mode 1 the count comes from a club, and with none selected it is 0.
        EXPECT_EQ(controller->CardCount(), 0);
        // Club mode: the selected club's card balance.
        Ref<game::ClubListModel> clubs = game::ClubService::get_Instance()->clubModel;
        clubs->clubs = New<game::ClubListModel::ClubList>();
        Ref<game::ClubEntry> club = New<game::ClubEntry>();
        club->ValueA = 33;
        clubs->clubs->Add(club);
        clubs->SetSelectedIndex(0);
        EXPECT_EQ(controller->CardCount(), 33);
        // Back in mode 0 the player's own 9 cards count again, whatever club is selected.
        controller->PlayMode = 0;
        EXPECT_EQ(controller->CardCount(), 9);

        controller->SetKindText(Str("7"));
        EXPECT_EQ(game::PlatformBridge::get_location()->Kind, 7);
        // Text that is no number is kept as the field's text, but the location keeps its last good
        // value of 7. The text and the location can therefore differ.
        controller->SetKindText(Str("seven"));
        EXPECT_EQ(Utf8(controller->get_KindText()), "seven");
        EXPECT_EQ(game::PlatformBridge::get_location()->Kind, 7);
        SessionController::SetCoordXText(Str("2.5"));
        // Follows the same rule: "north" leaves the coordinate at 2.5.
        SessionController::SetCoordXText(Str("north"));
        EXPECT_EQ(game::PlatformBridge::get_location()->X, 2.5);
    }

    // The room screen names no lobby class: with the lobby's hooks taken away, a club room's
    // card count is 0, the location texts are empty and nothing is written, each logged.
    TEST_F(RoomTest, WithoutTheLobbysHooksTheScreenLogsAndSkips)
    {
        // The hooks are static and shared with the other tests, so they are saved here and put
        // back below.
        const SessionController::LobbyHooks saved = SessionController::lobbyHooks;
        // Without these two checks the test would prove nothing, since hooks that were already
        // empty would give the same results.
        ASSERT_NE(saved.selectedClubCards, nullptr);
        ASSERT_NE(saved.location, nullptr);
        Ref<game::ClubListModel> clubs = game::ClubService::get_Instance()->clubModel;
        clubs->clubs = New<game::ClubListModel::ClubList>();
        Ref<game::ClubEntry> club = New<game::ClubEntry>();
        club->ValueA = 33;
        clubs->clubs->Add(club);
        clubs->SetSelectedIndex(0);
        // Puts known values in the location, so that a write which was not skipped would show up
        // in the checks after the hooks return.
        game::PlatformBridge::get_location()->X = 1.0;
        game::PlatformBridge::get_location()->DeviceId = Str("device");
        // A default LobbyHooks has no function in it, which is the state of a screen without a
        // lobby.
        SessionController::lobbyHooks = SessionController::LobbyHooks{};

        controller->PlayMode = 1;
        EXPECT_EQ(controller->CardCount(), 0);
        EXPECT_TRUE(Logged(2, "Nothing registered gives the selected club's cards."));
        SessionController::SetCoordXText(Str("2.5"));
        controller->SetExtraTextC(Str("other"));
        EXPECT_EQ(Utf8(SessionController::CoordXText()), "");
        EXPECT_EQ(Utf8(controller->ExtraTextC()), "");
        EXPECT_TRUE(Logged(2, "Nothing registered gives the platform's location."));

        // The hooks have to be back before CardCount can reach the club again. The location is
        // then read straight from the bridge and still holds 1.0 and "device", not the texts
        // passed in between.
        SessionController::lobbyHooks = saved;
        EXPECT_EQ(game::PlatformBridge::get_location()->X, 1.0);
        EXPECT_EQ(Utf8(game::PlatformBridge::get_location()->DeviceId), "device");
        EXPECT_EQ(controller->CardCount(), 33);
        // The club model belongs to a shared instance, so its selection is cleared for the tests
        // that follow.
        controller->PlayMode = 0;
        clubs->Reset();
    }

    TEST_F(RoomTest, TheCanvasKeepsItsSortingOrderAndPagesBindOnlyWhenShown)
    {
        controller->PanelCanvas = Cast<MorvaEngine::Canvas>(Engine().AddComponent(Object("Canvas"), ClassOf<MorvaEngine::Canvas>()));
        // The engine is a fake: it hands back 42 when the sorting order is read, and it records
        // calls so that the override switch can be checked by its argument.
        fake_engine::Recorder().SetResult("MorvaEngine.Canvas::get_sortingOrder()", (int32_t)42);
        controller->InitCanvas();
        EXPECT_EQ(controller->get_SortingOrder(), 42);
        EXPECT_NE(fake_engine::Recorder().Last("MorvaEngine.Canvas::set_overrideSorting(System.Boolean)")->args.find("false"), std::string::npos);
        EXPECT_EQ(controller->PageCanvases->get_Count(), 4);
        // With the result panel hidden and the root still off there is nothing on show to bind, so
        // the call reports false.
        controller->EndResultPanel->get_gameObject()->SetActive(false);
        EXPECT_FALSE(controller->RegisterParts());
        controller->EndResultPanel->get_gameObject()->SetActive(true);
        EXPECT_TRUE(controller->RegisterParts());
        controller->EndResultPanel->get_gameObject()->SetActive(false);
        // An active root is enough on its own: the result panel is hidden again, and binding still
        // succeeds.
        controller->Root->SetActive(true);
        EXPECT_TRUE(controller->RegisterParts());
    }

    TEST_F(RoomTest, SwitchingPagesHidesTheStartHelperAndPageThreeObject)
    {
        // Switching to page 3 turns its page object on and page 0's off. It also hides two objects
        // that are not pages, and leaving page 3 has to bring PageThreeHidden back.
        controller->SwitchPage(3, Array<Ref<System::Object>>::New(0));
        EXPECT_FALSE(controller->PageThreeHidden->get_activeSelf());
        EXPECT_FALSE(controller->StartHelper->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(controller->Pages->get_Item(3)->get_activeSelf());
        EXPECT_FALSE(controller->Pages->get_Item(0)->get_activeSelf());
        SessionController::ShowRoomPage();
        EXPECT_TRUE(controller->PageThreeHidden->get_activeSelf());
        EXPECT_EQ(controller->CurrentPage, 2);
        // The page left behind is remembered, here 3 after the step to page 2.
        EXPECT_EQ(controller->PreviousPage, 3);
    }

    TEST_F(RoomTest, TheRoomPageShowsItsRoomsTitleAndBoardOnlyWhenSwitchedTo)
    {
        Ref<MorvaEngine::UI::Text> title = controller->RoomTitleItem->label;
        // "kept" is a marker: while it stays, no title has been written.
        title->set_text(Str("kept"));
        controller->SwitchPage(2, Array<Ref<System::Object>>::New(0));
        EXPECT_EQ(Utf8(title->get_text()), "kept") << "no room to name";
        UseRoom(MakeRoom("42", { { kMe, "Me" } }));
        // The board has to exist before the switch, because the page takes its entries and does
        // not build them.
        controller->BuildCurrentBoard(false);
        // Page 0 writes neither the title nor the entry, even though a room and a board are now
        // there.
        controller->SwitchPage(0, Array<Ref<System::Object>>::New(0));
        EXPECT_EQ(Utf8(title->get_text()), "kept") << "the lookup page leaves the title";
        EXPECT_EQ(controller->ParamNodes->get_Item(0)->value.Get(), nullptr);
        controller->SwitchPage(2, Array<Ref<System::Object>>::New(0));
        EXPECT_EQ(Utf8(title->get_text()), Utf8(game::session_texts::RoomTitlePrefix()) + "000042");
        // The node holds the board entry itself, so a later refill of the board reaches it without
        // another switch.
        EXPECT_EQ(Cast<SeatScore>(controller->ParamNodes->get_Item(0)->value).Get(), controller->CurrentScores->at(0).Get());
    }

    TEST_F(RoomTest, RoomTitlesGoThroughTheItemSetter)
    {
        UseRoom(MakeRoom("42", { { kMe, "Me" } }));
        controller->BuildCurrentBoard(false);
        controller->ShowRoomTitle(2, false);
        Ref<MorvaEngine::UI::Text> title = controller->RoomTitleItem->label;
        EXPECT_EQ(Utf8(title->get_text()), Utf8(game::session_texts::RoomTitlePrefix()) + "000042");
        EXPECT_EQ(Cast<SeatScore>(controller->ParamNodes->get_Item(0)->value).Get(), controller->CurrentScores->at(0).Get());
        // The room has one member, so the second node has no entry and its value is null.
        EXPECT_EQ(controller->ParamNodes->get_Item(1)->value.Get(), nullptr);
        // Page 0 shows the game's name instead of a room number.
        controller->ShowRoomTitle(0, false);
        EXPECT_EQ(Utf8(title->get_text()), "Twelve");
        title->set_text(Str("kept"));
        // Passing true leaves the title alone: the marker survives a call that would otherwise
        // write "Twelve".
        controller->ShowRoomTitle(0, true);
        EXPECT_EQ(Utf8(title->get_text()), "kept");
    }

    // [SECTION] The status item
    TEST_F(RoomTest, TheStatusItemCountsRoundsOrMembers)
    {
        Ref<RoomInfo> room = UseRoom(MakeRoom("123456", { { 700, "Ann" }, { kMe, "Me" }, { -1, "" }, { 703, "Cy" } }));
        // The current round is set to a number that does not fit the finished count, to show which
        // of the two the item uses.
        room->CurrentRound = 2;
        room->FinishedRounds = 3;
        Ref<game::RoomStatusItem> item = controller->RoomStatusItem;
        item->Show(true, 1);
        // Mode 1 shows the round being played, 3 finished plus 1, and ignores CurrentRound.
        EXPECT_EQ(Utf8(item->CountText->get_text()), "4");
        EXPECT_EQ(Utf8(item->TotalText->get_text()), "8" + Utf8(game::session_texts::RoundsSuffix()));
        EXPECT_TRUE(item->InRoomGroup->get_activeSelf());
        EXPECT_FALSE(item->CardText->get_gameObject()->get_activeSelf());
        EXPECT_EQ(item->ModeImage->get_sprite().Get(), item->ModeSprites->at(1).Get());
        item->Show(true, 0);
        // Mode 0 counts filled slots: three of the four, as id -1 marks an empty one.
        EXPECT_EQ(Utf8(item->CountText->get_text()), "3");
        EXPECT_EQ(Utf8(item->TotalText->get_text()), "4" + Utf8(game::session_texts::SeatsSuffix()));
        item->Mode = 2;
        // The modes end at 1, and a greater one raises while a room is current.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { item->Refresh(); }));
        RoomSession::get_Instance()->CurrentRoom = nullptr;
        // The mode is still 2, yet nothing is raised: without a room the item writes the card text
        // and does not get as far as using the mode.
        item->Refresh();
        EXPECT_EQ(Utf8(item->CardText->get_text()), Utf8(game::session_texts::CardPrefix()) + "9");
    }

    TEST_F(RoomTest, TheWaitingMarkShowsWhileNoRoundHasBegun)
    {
        // Catches the routine instead of running it, so the test steps through it with MoveNext
        // and needs no real time.
        CoroutineCatcher started;
        Ref<RoomInfo> room = UseRoom(FourRoom());
        Ref<game::RoomStatusItem> item = controller->RoomStatusItem;
        item->WaitingMark->SetActive(false);
        item->StartWatcher();
        ASSERT_NE(started.routine.Get(), nullptr);
        // The first step only hands out the wait of 0.2 seconds. The mark is first set on the
        // second step, so a change shows one wait later.
        ASSERT_TRUE(started.routine->MoveNext());
        EXPECT_EQ(As<MorvaEngine::WaitForSeconds>(started.routine->get_Current())->seconds, 0.2f);
        ASSERT_TRUE(started.routine->MoveNext());
        EXPECT_TRUE(item->WaitingMark->get_activeSelf());
        // One finished round counts as begun and hides the mark at the next step.
        room->FinishedRounds = 1;
        ASSERT_TRUE(started.routine->MoveNext());
        EXPECT_FALSE(item->WaitingMark->get_activeSelf());
        room->FinishedRounds = 0;
        // Playback hides the mark even though the finished count is back at 0.
        game::ResumeState::get_Instance()->isPlayback = true;
        ASSERT_TRUE(started.routine->MoveNext());
        EXPECT_FALSE(item->WaitingMark->get_activeSelf());
    }

    // [SECTION] Expiry, room-end timer and vote
    TEST_F(RoomTest, ARoomExpiresAtTheFullHourTwoHoursOnKeepingTheFraction)
    {
        TestClock clock;
        Ref<RoomInfo> room = UseRoom(FourRoom());
        // The limit is the start hour plus two with minutes and seconds dropped: 13:40:15.250
        // gives 15:00:00.250. The milliseconds survive, so 249 is too early and 250 is already
        // expired.
        room->StartTime = DateTime(2024, 3, 1, 13, 40, 15, 250);
        clock.SetLocal(DateTime(2024, 3, 1, 14, 59, 59));
        EXPECT_FALSE(SessionController::IsRoomExpired());
        clock.SetLocal(DateTime(2024, 3, 1, 15, 0, 0, 249));
        EXPECT_FALSE(SessionController::IsRoomExpired());
        clock.SetLocal(DateTime(2024, 3, 1, 15, 0, 0, 250));
        EXPECT_TRUE(SessionController::IsRoomExpired());
        // The clock has not moved since the call that gave true, so state 5 alone stops the
        // expiry.
        room->State = 5;
        EXPECT_FALSE(SessionController::IsRoomExpired());
        room->State = 0;
        // A start in hour 0 does not expire, not even four days later: that hour is taken as a
        // room without a start time.
        room->StartTime = DateTime(2024, 3, 1, 0, 30, 0);
        clock.SetLocal(DateTime(2024, 3, 5, 0, 0, 0));
        EXPECT_FALSE(SessionController::IsRoomExpired());
        RoomSession::get_Instance()->CurrentRoom = nullptr;
        EXPECT_FALSE(SessionController::IsRoomExpired());
    }

    TEST_F(RoomTest, TheVotePromptWaitsForEveryMemberAndAsksOnlyTheUser)
    {
        Ref<RoomInfo> room = UseRoom(FourRoom());
        room->VoteOpen = true;
        room->VoteValue = 6;
        controller->IsSeated = true;
        // The expected box joins the box kind, the vote value of 6 and the text.
        const std::string box = "2,6," + Utf8(game::session_texts::VoteText());
        // -1 for member 2 holds the prompt back, although the user's own vote in slot 1 is still 0
        // and open.
        room->MemberVotes = Ints({ 1, 0, -1, 0 });
        SessionController::PromptRoomVote();
        EXPECT_TRUE(game_test::ShownBoxes().empty());
        // Member 2 no longer has -1, so the user is asked now.
        room->MemberVotes = Ints({ 1, 0, 2, 0 });
        SessionController::PromptRoomVote();
        EXPECT_EQ(game_test::ShownBoxes(), (std::vector<std::string>{ box }));
        EXPECT_EQ(Utf8(game_test::LastBox()->boxId), Utf8(game::session_texts::VoteData()));
        EXPECT_EQ(Utf8(game_test::LastBox()->title), Utf8(game::session_texts::VoteTitle()));
        room->MemberVotes = Ints({ 0, 1, 0, 0 });  // the user answered
        SessionController::PromptRoomVote();
        EXPECT_EQ(game_test::ShownBoxes().size(), 1u);
        room->Members->at(1)->UserId = 600;  // the user is no member: member 0's answer is not the user's
        room->MemberVotes = Ints({ 0, 0, 0, 0 });
        SessionController::PromptRoomVote();
        EXPECT_EQ(game_test::ShownBoxes().size(), 1u);
        EXPECT_TRUE(Logged(2, "no member slot of the user"));
        // The user is a member again with an open vote of 0, so being unseated is the one thing
        // that keeps the prompt away.
        controller->IsSeated = false;
        room->Members->at(1)->UserId = kMe;
        SessionController::PromptRoomVote();
        EXPECT_EQ(game_test::ShownBoxes().size(), 1u);
    }

    // [SECTION] The dispatcher
    TEST_F(RoomTest, MemberUpdatesReplaceTheArraysAndShowTheRoomPage)
    {
        UseRoom(FourRoom());
        // The message carries whole arrays, which replace the old ones: four members become three
        // and the board is rebuilt to match. Text names the member who joined.
        Dispatch(5017, R"({"Mode":1,"Value":8,"Text":"Dee","Members":[{"UserId":700,"Name":"Ann"},{"UserId":501,"Name":"Me"},)"
                       R"({"UserId":704,"Name":"Dee"}],"MemberSeats":[2,0,1],"MemberVotes":[0,0,0],"MemberExtra":[5]})");
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        EXPECT_EQ(room->Members->get_Length(), 3);
        EXPECT_EQ(Values(room->MemberSeats), (std::vector<int32_t>{ 2, 0, 1 }));
        EXPECT_EQ(Values(room->MemberExtra), (std::vector<int32_t>{ 5 }));
        EXPECT_EQ(controller->CurrentScores->get_Length(), 3);
        EXPECT_EQ(controller->CurrentPage, 2);
        EXPECT_EQ(Notices(), (std::vector<std::string>{ Around(game::session_texts::MemberJoinedA(), "Dee", game::session_texts::MemberJoinedB()) }));
        // Bad text is caught and logged, not raised. The logged code is 12 followed by the
        // message's 5017.
        Dispatch(5017, "{not json");
        EXPECT_TRUE(Logged(2, "Unreadable room member or vote message: 125017"));
    }

    TEST_F(RoomTest, RoundResultsAppendNewRoundsAndReplaceKnownOnes)
    {
        Ref<RoomInfo> room = UseRoom(MakeRoom("123456", { { 700, "Ann" }, { kMe, "Me" } }, { 0, 1 }, { { 3, -3 } }));
        // The board is built beforehand to show that round messages bring its totals up to date as
        // well.
        controller->BuildCurrentBoard(false);
        // Round 2 is not in the room yet, so it is appended: 3 + 1 = 4 for the first member.
        Dispatch(5018, R"({"Mode":1,"Rounds":[{"RoundNumber":2,"Scores":[1,-1],"Seats":[0,1]}]})");
        EXPECT_EQ(room->Rounds->get_Count(), 2);
        EXPECT_EQ(controller->CurrentScores->at(0)->Total, 4);
        // Round 1 is already known and is replaced, not added a second time. The totals are worked
        // out afresh from the rounds: -5 + 1 = -4 and 5 - 1 = 4.
        Dispatch(5018, R"({"Mode":1,"Rounds":[{"RoundNumber":1,"Scores":[-5,5],"Seats":[0,1]}]})");
        EXPECT_EQ(room->Rounds->get_Count(), 2);
        EXPECT_EQ(room->Rounds->get_Item(0)->Scores->at(0), -5);
        EXPECT_EQ(Values(RoomSession::get_Instance()->MemberTotals), (std::vector<int32_t>{ -4, 4 }));
        EXPECT_EQ(controller->CurrentScores->at(1)->Total, 4);
        // Mode 0 takes the message's list as the whole list, so an empty one clears the rounds,
        // where mode 1 would have merged it.
        Dispatch(5018, R"({"Mode":0,"Rounds":[]})");
        EXPECT_EQ(room->Rounds->get_Count(), 0);
    }

    TEST_F(RoomTest, VotesPromptOthersOnlyAndAPassedVoteClearsTheVotes)
    {
        Ref<RoomInfo> room = UseRoom(FourRoom());
        // No vote is -1 and the user's is 0, so the prompt is free to appear; what decides below
        // is who the message names.
        room->MemberVotes = Ints({ 1, 0, 2, 2 });
        controller->IsSeated = true;
        // Value 501 is the user's own id. The vote opens with Count as its value, but the user is
        // not asked about their own vote.
        Dispatch(5019, R"({"Mode":1,"Value":501,"Count":4,"Flag":true})");
        EXPECT_TRUE(room->VoteOpen);
        EXPECT_EQ(room->VoteValue, 4);
        EXPECT_TRUE(game_test::ShownBoxes().empty());
        // The same message naming member 700 does bring up the prompt.
        Dispatch(5019, R"({"Mode":1,"Value":700,"Count":5,"Flag":true})");
        EXPECT_EQ(game_test::ShownBoxes().size(), 1u);
        static int s_raised;
        s_raised = 0;
        // Adds 1 for true and 100 for false, so a final 1 proves a single call with true.
        Ref<game::UiBroadcast::Handler> listener = game::UiBroadcast::Handler::Create([](Ref<System::String>, bool value) { s_raised += value ? 1 : 100; });
        game::UiBroadcast::add_Listeners(listener);
        Dispatch(5019, R"({"Mode":3,"Text":"end"})");
        // The listener list is shared beyond this test, so the handler is taken off again.
        game::UiBroadcast::remove_Listeners(listener);
        // A passed vote is closed and the members' votes go back to 0, which leaves nothing of it
        // for the next one.
        EXPECT_FALSE(room->VoteOpen);
        EXPECT_EQ(Values(room->MemberVotes), (std::vector<int32_t>{ 0, 0, 0, 0 }));
        EXPECT_EQ(s_raised, 1);
        EXPECT_EQ(Notices(), (std::vector<std::string>{ Around(game::session_texts::VotePassedA(), "end", game::session_texts::VotePassedB()) }));
    }

    TEST_F(RoomTest, QueryRepliesScoreChangesTextsAndExtras)
    {
        Ref<RoomInfo> room = UseRoom(FourRoom());
        Dispatch(5020, R"({"Kind":1,"GameId":12,"Room":{"RoomKey":"k9","RoomNumber":"777777"}})");
        ASSERT_NE(RoomSession::get_Instance()->LastQuery.Get(), nullptr);
        EXPECT_EQ(Utf8(RoomSession::get_Instance()->QueriedRoom->RoomNumber), "777777");
        EXPECT_TRUE(Logged(0, "\"RoomKey\":\"k9\""));
        // A reply without a room brings a notice, not an error.
        Dispatch(5020, R"({"Kind":1})");
        EXPECT_EQ(Notices().back(), Utf8(game::session_texts::NoQueriedRoom()));
        // Without values the player's 9 stays; with { 3 } the amount is added, not set, giving 12.
        Dispatch(5035, nullptr);
        EXPECT_EQ(game::RequestApi::get_Instance()->get_MyPlayer()->ValueD, 9);
        Dispatch(5035, nullptr, Ints({ 3 }));
        EXPECT_EQ(game::RequestApi::get_Instance()->get_MyPlayer()->ValueD, 12);
        static int s_5041;
        s_5041 = 0;
        controller->add_Code5041Received(System::Action<>::Create([] { ++s_5041; }));
        // The values replace the extras as they stand, and the event is raised once afterwards.
        Dispatch(5041, nullptr, Ints({ 4, 5 }));
        EXPECT_EQ(Values(room->MemberExtra), (std::vector<int32_t>{ 4, 5 }));
        EXPECT_EQ(s_5041, 1);
    }

    TEST_F(RoomTest, Code5042RebuildsTheBoardAndCode5024KeepsIt)
    {
        const char* body = R"({"RoomNumber":"123456","Members":[{"UserId":501,"Name":"Me"},{"UserId":700,"Name":"Ann"}],"Rules":{"TotalRounds":8}})";
        // The first message builds the board. The second has the same key, so code 5024 keeps that
        // array and whatever refers to it.
        Dispatch(5024, body);
        Ref<Array<Ref<SeatScore>>> board = controller->CurrentScores;
        Dispatch(5024, body);
        EXPECT_EQ(controller->CurrentScores.Get(), board.Get());
        static int s_5042;
        s_5042 = 0;
        controller->add_Code5042Received(System::Action<>::Create([] { ++s_5042; }));
        // Code 5042 makes a new array for the very same body, so entries held from the old board
        // are out of date after it.
        Dispatch(5042, body);
        EXPECT_NE(controller->CurrentScores.Get(), board.Get());
        EXPECT_EQ(Utf8(controller->CurrentRoomKey), "12_123456_501");
        EXPECT_EQ(s_5042, 1);
        // The status item is refreshed too, and counts the two members.
        EXPECT_EQ(Utf8(controller->RoomStatusItem->CountText->get_text()), "2");
    }

    TEST_F(RoomTest, AMemberLeavingResetsTheViewOrNotifiesInABegunRoom)
    {
        // A member leaving can write the saved-room file, so the test gives it a folder of its
        // own.
        FolderHost host;
        static int s_left;
        s_left = 0;
        controller->add_Code5029Callback(System::Action<>::Create([] { ++s_left; }));
        // The body still lists Ann, whose name the notice needs after she has left.
        const char* begun = R"({"RoomNumber":"123456","OwnerId":501,"FinishedRounds":1,"Members":[{"UserId":501,"Name":"Me"},)"
                            R"({"UserId":700,"Name":"Ann"}],"Rules":{"TotalRounds":8}})";
        controller->ShownRoomView = 1;
        // The id that left is the user's own: the view goes back to the own room, without a notice
        // or callback.
        Dispatch(5029, begun, Ints({ kMe }));
        EXPECT_EQ(controller->ShownRoomView, 0);
        EXPECT_TRUE(Notices().empty());
        EXPECT_EQ(s_left, 0);
        EXPECT_FALSE(host.Read(host.Folder() + "/saved_room_12").empty());  // the user owns the room
        // Another member leaving a room with a finished round gives the notice and the callback.
        Dispatch(5029, begun, Ints({ 700 }));
        EXPECT_EQ(Notices(), (std::vector<std::string>{ "Ann" + Utf8(game::session_texts::LeftBegunRoom()) }));
        EXPECT_EQ(s_left, 1);
        // This room has no finished round, so the callback is not raised a second time.
        Dispatch(5029, R"({"RoomNumber":"123456","Members":[{"UserId":501,"Name":"Me"},{"Name":""}]})", Ints({ 700 }));
        EXPECT_EQ(s_left, 1);
    }

    // [SECTION] Room information and times panels
    TEST_F(RoomTest, InfoTabsAndTimeTexts)
    {
        // The tab count follows the current game entry, so the test changes that entry before each
        // call.
        const std::pair<int32_t, int32_t> tabs[] = { { 1005, 3 }, { 1001, 3 }, { 9, 1 }, { 12, 1 } };
        for (const auto& [type, count] : tabs)
        {
            entry->GameId = type;
            EXPECT_EQ(game::RoomInfoPanel::TabCount(), count) << type;
        }
        const System::DateTime time(2024, 3, 7, 9, 5, 30);
        // Numbers are not padded, so 9:05 reads "9:5". Passing false writes the minutes as 0
        // instead of leaving them out.
        EXPECT_EQ(Utf8(game::RoomTimesPanel::FormatTime(time, true)), "3/7 9:5");
        EXPECT_EQ(Utf8(game::RoomTimesPanel::FormatTime(time, false)), "3/7 9:0");
    }

    TEST_F(RoomTest, ActivityIsStampedOnlyAfterMoreThanTenSeconds)
    {
        controller->LastStamp = 5;
        // Each step builds on the stamp left by the one before. 15 - 5 is exactly 10 and not
        // enough, 15.5 - 5 is; then 25 - 15.5 = 9.5 fails and 26 - 15.5 = 10.5 passes.
        const std::pair<float, float> steps[] = { { 15, 5 }, { 15.5f, 15.5f }, { 25, 15.5f }, { 26, 26 } };
        for (const auto& [now, stamp] : steps)
        {
            Engine().realtimeSinceStartup = now;
            controller->StampActivity();
            EXPECT_EQ(controller->LastStamp, stamp) << now;
        }
        // Without a player nothing is stamped, although 74 seconds have gone by since 26.
        game::RequestApi::get_Instance()->myPlayer = nullptr;
        Engine().realtimeSinceStartup = 100;
        controller->StampActivity();
        EXPECT_EQ(controller->LastStamp, 26);
    }
}
