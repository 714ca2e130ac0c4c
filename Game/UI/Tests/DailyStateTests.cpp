// The daily check-in state: the streak by the last check-in day, the relief limits and the
// relief record, on a fixed local clock.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/UI/DailyState.h"

namespace daily_state_tests
{

using namespace game_test;
using game::DailyState;
using System::DateTime;

namespace
{
    // The three references are static, so they outlive a test: SetUp assigns them afresh and the
    // tests use them as plain members.
    class DailyStateTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The expected values below count from this moment, 9:30 on 10 March 2024: yesterday
            // is 9 March, whatever the hour.
            clock.SetLocal(DateTime(2024, 3, 10, 9, 30, 0));
            // The reset comes before the fetch, so daily refers to the state as the reset leaves
            // it, with nothing from an earlier test.
            DailyState::ResetForTests();
            daily = DailyState::get_Instance();
            api = game::RequestApi::get_Instance();
            // The request API object is shared beyond this test. Its player is kept here and put
            // back in TearDown, so the coins set by a test touch only a throwaway PlayerInfo.
            kept = api->myPlayer;
            api->myPlayer = New<game::PlayerInfo>();
        }
        void TearDown() override
        {
            api->myPlayer = kept;
            daily = nullptr;
            GameTest::TearDown();
        }

        GameLogCapture log;
        TestClock clock;
        static inline Ref<DailyState> daily;
        static inline Ref<game::RequestApi> api;
        static inline Ref<game::PlayerInfo> kept;
    };

    TEST_F(DailyStateTest, TheStreakHoldsWhileTheLastCheckInWasTodayOrYesterdayAndEndsAfterAWeek)
    {
        EXPECT_EQ(daily->Streak, 0);
        EXPECT_EQ(daily->Spare, -1);
        EXPECT_FALSE(daily->IsCheckedInToday());  // never: the year-1 default
        // GetStreak is worked out from both stored fields. The limit of a week bites only when the
        // last check-in was yesterday: 7 from yesterday reads as 0, while 9 from today stays 9.
        struct Case
        {
            int32_t streak;
            DateTime last;
            int32_t expected;
        } cases[] = {
            { 7, DateTime(2024, 3, 9, 23, 59, 0), 0 },  // a completed week starts over
            { 6, DateTime(2024, 3, 9, 0, 0, 0), 6 },
            { 3, DateTime(2024, 3, 8, 12, 0, 0), 0 },   // two days ago: missed
            { 9, DateTime(2024, 3, 10, 0, 1, 0), 9 },   // today: as it is
            { 2, DateTime(2023, 3, 9, 12, 0, 0), 0 },   // yesterday's day a year before
        };
        for (const Case& c : cases)
        {
            // The streaks differ from case to case, so the number alone names the failing one.
            SCOPED_TRACE(c.streak);
            daily->Streak = c.streak;
            daily->LastCheckIn = c.last;
            EXPECT_EQ(daily->GetStreak(), c.expected);
        }
        // Midnight is the first instant of today and already counts as today, just as 23:59 above
        // still counted as yesterday.
        daily->LastCheckIn = DateTime(2024, 3, 10, 0, 0, 0);
        EXPECT_TRUE(daily->IsCheckedInToday());
    }

    TEST_F(DailyStateTest, ReliefIsForAtMost1000CoinsNothingOwedAndThreeGrantsADay)
    {
        // The limit is inclusive: 1000 passes and 1001 does not.
        api->myPlayer->Coins = 1000;
        EXPECT_TRUE(daily->CanClaimRelief());
        api->myPlayer->Coins = 1001;
        EXPECT_FALSE(daily->CanClaimRelief());
        api->myPlayer->Coins = 0;
        api->myPlayer->ValueA = 1;  // the amount after the coins
        EXPECT_FALSE(daily->CanClaimRelief());
        api->myPlayer->ValueA = 0;
        EXPECT_EQ(daily->GetReliefCountToday(), 0);
        // The check runs before each grant is recorded, so it passes with 0, 1 and 2 grants on the
        // day; the check after the loop meets the third and fails.
        for (int32_t count : { 1, 2, 3 })
        {
            EXPECT_TRUE(daily->CanClaimRelief()) << count;
            daily->RecordRelief(10, 3, 2024, count);
        }
        EXPECT_EQ(daily->GetReliefCountToday(), 3);
        EXPECT_FALSE(daily->CanClaimRelief());
        // The next day counts afresh.
        clock.SetLocal(DateTime(2024, 3, 11, 8, 0, 0));
        // The record still holds 10 March with a count of 3. It stops counting because its day is
        // no longer the clock's day, without anything clearing it.
        EXPECT_TRUE(daily->CanClaimRelief());
        EXPECT_EQ(daily->GetReliefCountToday(), 0);
    }

    TEST_F(DailyStateTest, RecordReliefStartsANewDayAtTheServersCountAndTakesTheServersOnAMismatch)
    {
        // The day is taken from the arguments, not from the clock, which stands at 10 March. A
        // first record takes the given count of 2 as it is, without starting at 1.
        EXPECT_EQ(Utf8(daily->RecordRelief(9, 3, 2024, 2)), R"({"Day":{"Day":9,"Month":3,"Year":2024},"Count":2})");
        log.Clear();
        // On the same day the local count goes from 2 to 3, which agrees with the server's 3, so
        // nothing is logged.
        EXPECT_EQ(Utf8(daily->RecordRelief(9, 3, 2024, 3)), R"({"Day":{"Day":9,"Month":3,"Year":2024},"Count":3})");
        EXPECT_TRUE(log.Messages().empty());
        daily->RecordRelief(9, 3, 2024, 7);  // 4 counted, 7 on the server
        EXPECT_EQ(daily->get_Relief()->Count, 7);
        EXPECT_EQ(log.Messages().size(), 1u);
        // Holding the old record keeps its object alive, so a different pointer after the next
        // call proves that a new record was made and not the old one changed.
        Ref<game::ReliefRecord> before = daily->get_Relief();
        daily->RecordRelief(10, 3, 2024, 1);
        EXPECT_NE(daily->get_Relief().Get(), before.Get());
        EXPECT_TRUE(daily->get_Relief()->Day->Is(DateTime::get_Now()));
        EXPECT_EQ(daily->get_Relief()->Count, 1);
    }
}

}  // namespace daily_state_tests
