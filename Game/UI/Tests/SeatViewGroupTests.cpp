// The seat view group: seats to view slots, players shown or hidden in their slots, and the
// bulk setters.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/SeatViewGroup.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace seat_view_group_tests
{

using namespace game_test;
using game::SeatView;
using game::SeatViewGroup;

namespace
{
    // Holds a group of four named views and a player list that the group reads through the
    // RequestApi singleton. Tests change the list through players, and the group sees the change
    // at its next call.
    class SeatViewGroupTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            group = New<SeatViewGroup>();
            group->Views = Array<Ref<SeatView>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                group->Views->at(i) = AddScript<SeatView>(("Seat" + std::to_string(i)).c_str());
            players = New<game::RequestApi::PlayerList>();
            game::RequestApi::get_Instance()->set_Players(players);
        }
        void TearDown() override
        {
            // The singleton outlives the test, so the list is taken out of it before the base
            // class tears down.
            game::RequestApi::get_Instance()->set_Players(nullptr);
            group = nullptr;
            players = nullptr;
            GameTest::TearDown();
        }
        bool Active(int32_t slot) { return group->Views->at(slot)->get_gameObject()->get_activeSelf(); }
        // Puts a new record at the seat and fills any gap before it with nulls. On an empty list,
        // Player(3) leaves four entries of which only the last is set. An existing entry at that
        // seat is replaced.
        Ref<game::PlayerInfo> Player(int32_t seat)
        {
            while (players->get_Count() <= seat)
                players->Add(nullptr);
            Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
            players->set_Item(seat, p);
            return p;
        }

        Ref<SeatViewGroup> group;
        Ref<game::RequestApi::PlayerList> players;
    };

    // The slot is seat + offset - mySeat, with the count added once if that is negative. Seat 0
    // seen from seat 2 gives -2 + 4 = 2; seen from seat 7 it gives -7 + 4 = -3, which stays
    // negative. Seats below -1, or at or past a count of 4, give -1 with a log, while seat -1 is
    // accepted without one.
    TEST_F(SeatViewGroupTest, SeatsMapToSlotsRelativeToTheLocalSeat)
    {
        const struct
        {
            int32_t seat, offset, mySeat, count, slot;
            bool logged;
        } cases[] = {
            { -1, 0, 0, 4, 3, false }, { 3, 0, 3, 4, 0, false }, { 4, 0, 0, 4, -1, true },  { 0, 0, 5, 4, -1, false },
            { 2, 0, 2, 4, 0, false },  { 3, 0, 2, 4, 1, false }, { 0, 0, 2, 4, 2, false },  { 1, 0, 2, 4, 3, false },
            { 0, 0, 7, 4, -3, false }, { 1, 1, 0, 4, 2, false }, { -2, 0, 0, 4, -1, true }, { -1, 2, 0, 0, 1, false },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.seat << " " << c.offset << " " << c.mySeat << " " << c.count);
            {
                // This capture ends with its block, so the second one below sees only what
                // SeatToView logs. Both functions must give the same slot, but SeatToView's
                // message also names the seat count.
                GameLogCapture log;
                EXPECT_EQ(SeatViewGroup::ToViewIndex(c.seat, c.offset, c.mySeat, c.count), c.slot);
                EXPECT_EQ(log.Contains("seat " + std::to_string(c.seat)), c.logged);
            }
            GameLogCapture log;
            EXPECT_EQ(SeatViewGroup::SeatToView(c.seat, c.offset, c.mySeat, c.count), c.slot);
            EXPECT_EQ(log.Contains("seat " + std::to_string(c.seat) + " of seat count " + std::to_string(c.count)), c.logged);
        }
    }

    TEST_F(SeatViewGroupTest, ShowPlayerShowsTheSeatsRecordOrHidesItsSlot)
    {
        Ref<game::PlayerInfo> third = Player(3);
        // The first argument is our own seat and the second the seat to show, so the slot is 3 - 2
        // = 1.
        group->ShowPlayer(2, 3);  // slot 1
        EXPECT_EQ(group->Views->at(1)->shownRecord.Get(), third.Get());
        EXPECT_EQ(group->Views->at(1)->shownSlot, 1);
        EXPECT_TRUE(Active(1));

        players->set_Item(3, nullptr);  // a null entry hides the slot
        group->ShowPlayer(2, 3);
        EXPECT_FALSE(Active(1));
        group->ShowPlayer(2, 0);  // slot 2: a list too short for the seat
        players->Clear();
        group->ShowPlayer(2, 3);
        EXPECT_FALSE(Active(2));

        Player(2);
        {
            GameLogCapture log;  // no seat of our own: the seat is the slot, whatever the list holds
            group->ShowPlayer(-1, 2);
            EXPECT_FALSE(Active(2));
            EXPECT_TRUE(log.Contains("no seat"));
        }
        {
            GameLogCapture log;
            // A seat below -1 has no slot, and the log names the seat that was asked for.
            group->ShowPlayer(1, -2);
            EXPECT_TRUE(log.Contains("seat -2"));
        }
    }

    TEST_F(SeatViewGroupTest, ShowPlayerTouchesNothingForASlotOutsideTheViews)
    {
        // My seat 7 gives seat 0 the slot -3; seat 4 is past the count (-1 with a log).
        for (int32_t seat = 0; seat < 5; ++seat)
            Player(seat);
        // All five seats have a record, so nothing here is skipped for lack of a player. Only the
        // computed slot, outside 0 to 3, keeps the views untouched.
        group->ShowPlayer(7, 0);
        group->ShowPlayer(0, 4);
        // Without a seat of our own the seat number is the slot, and 4 is one past the last view.
        group->ShowPlayer(-1, 4);
        for (int32_t i = 0; i < 4; ++i)
        {
            EXPECT_TRUE(Active(i)) << i;
            EXPECT_EQ(group->Views->at(i)->shownRecord.Get(), nullptr) << i;
        }
        // This group never gets a Views array. ShowPlayer must log that and return, and the count
        // must read as 0 instead of raising.
        Ref<SeatViewGroup> empty = New<SeatViewGroup>();
        GameLogCapture log;
        empty->ShowPlayer(0, 0);
        EXPECT_TRUE(log.Contains("no seat views"));
        EXPECT_EQ(empty->get_Count(), 0);
    }

    TEST_F(SeatViewGroupTest, SlotOperationsIgnoreSlotsOutsideAndBulkSettersReachEveryView)
    {
        Ref<game::PlayerInfo> record = New<game::PlayerInfo>();
        // Slots 4 and -1 are just outside either end of the four views. These calls are ignored
        // without raising, and the loop below finds every view still in its initial state.
        group->ShowRecordAt(4, record);
        group->ShowRecordAt(-1, record);
        group->SetStateAt(4, 2);
        for (int32_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(group->Views->at(i)->shownRecord.Get(), nullptr);
            EXPECT_EQ(group->Views->at(i)->state, 0);
        }
        group->ShowRecordAt(1, record);
        EXPECT_EQ(group->Views->at(1)->shownRecord.Get(), record.Get());
        // A null record hides the slot's view, the same result ShowPlayer gives for a null list
        // entry.
        group->ShowRecordAt(1, nullptr);
        EXPECT_FALSE(Active(1));

        group->Views->at(3) = nullptr;  // a missing element is skipped
        group->SetHideAvatars(true);
        group->SetCompactAll(true);
        group->ForEachSetState(1);
        // Comes after the bulk call, which would otherwise set slot 2 back to 1. The final states
        // are therefore 1, 1 and 2.
        group->SetStateAt(2, 2);
        EXPECT_TRUE(group->get_HideAvatars());
        EXPECT_TRUE(group->Compact);
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(group->Views->at(i)->hideAvatar);
            EXPECT_TRUE(group->Views->at(i)->compact);
            // Slot 1 keeps its number from the earlier ShowRecordAt and the others still have -1,
            // so the bulk setters change flags without showing any record.
            EXPECT_EQ(group->Views->at(i)->shownSlot, i == 1 ? 1 : -1);  // nothing redrawn
            EXPECT_EQ(group->Views->at(i)->state, i == 2 ? 2 : 1);
        }
    }
}

}  // namespace seat_view_group_tests
