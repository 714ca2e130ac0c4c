#pragma once
// [SECTION] The daily check-in's client state.
//   - DayStamp: a calendar day (day, month, year); Is compares a date's local day with it.
//   - ReliefRecord: the relief grants taken on one day; stored by the lobby as JSON text.
//   - DailyState (one instance, made on first use): when the player last checked in, the
//     streak the server last reported and today's relief grants. GetStreak: the streak while
//     it was checked in today or yesterday, 0 after a completed week (more than 6) or a
//     missed day. CanClaimRelief: at most 1000 coins, nothing owed after them, and fewer than
//     three grants today. RecordRelief counts a grant of the day (the server's count wins on
//     a mismatch, with an error line) and answers the record's JSON. Kept in memory only.
//   - ShareDayRecord (one instance, made on first use; DayRecord is the hall's
//     daily-records message): the day-stamped record of the
//     daily share: its date and whether the share reward was taken that day. IsToday
//     compares the date with now by year, month and day; HasSharedToday needs both.
// Main thread only.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace game
{
    class DayStamp final : public System::Object
    {
        QUORAX_CLASS(DayStamp, "", "DayStamp", System::Object)

    public:
        DayStamp() {}
        DayStamp(int32_t day, int32_t month, int32_t year) : Day(day), Month(month), Year(year) {}
        bool Is(System::DateTime date);
        bool Equals(int32_t day, int32_t month, int32_t year) { return Day == day && Month == month && Year == year; }

        int32_t Day;
        int32_t Month;
        int32_t Year;
    };

    class ReliefRecord final : public System::Object
    {
        QUORAX_CLASS(ReliefRecord, "", "ReliefRecord", System::Object)

    public:
        ReliefRecord() {}
        Ref<DayStamp> Day;
        int32_t Count;
    };

    class DailyState final : public System::Object
    {
        QUORAX_CLASS(DailyState, "", "DailyState", System::Object)
        QUORAX_CCTOR(DailyState)

    public:
        static constexpr int64_t kReliefCoinLimit = 1000;
        static constexpr int32_t kReliefPerDay = 3;
        static constexpr int32_t kWeek = 6;

        DailyState();
        static Ref<DailyState> get_Instance();
        static void ResetForTests();

        bool IsCheckedInToday();
        int32_t GetStreak();
        bool CanClaimRelief();
        int32_t GetReliefCountToday();
        Ref<System::String> RecordRelief(int32_t day, int32_t month, int32_t year, int32_t serverCount);
        Ref<ReliefRecord> get_Relief() { return Relief; }
        void set_Relief(Ref<ReliefRecord> value) { Relief = value; }
        int32_t GetPlayerNumber();

        Ref<System::String> Tag;
        System::DateTime LastCheckIn;
        int32_t Streak;
        Ref<ReliefRecord> Relief;
        int32_t Spare;

        static inline Ref<DailyState> Instance;
    };

    class ShareDayRecord final : public System::Object
    {
        QUORAX_CLASS(ShareDayRecord, "", "ShareDayRecord", System::Object)

    public:
        ShareDayRecord() : shared(false) {}
        static Ref<ShareDayRecord> get_Instance();
        static void ResetForTests() { s_Instance = nullptr; }
        bool IsToday(System::DateTime now);
        bool HasSharedToday(System::DateTime now) { return shared && IsToday(now); }
        void MarkShared(System::DateTime now);

        System::DateTime date;
        bool shared;

    private:
        static inline Ref<ShareDayRecord> s_Instance;
    };
}
