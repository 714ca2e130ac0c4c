/*
 * Answers the daily questions of the check-in, the relief grants and the share reward from records
 * held in memory. Nothing is reset at midnight: each record carries its date, and the readers
 * compare that date with the current day, so an old record simply stops counting. RecordRelief is
 * the step that replaces an outdated relief record, while the queries leave it in place.
 */
#include "Game/UI/DailyState.h"
#include "Game/Common/GameText.h"

#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/UI/DialogTexts.h"
#include "Managed/Api/Logging/Debug.h"

namespace game
{
    using System::DateTime;

    namespace
    {
        // Compares calendar fields, not elapsed time: 23:59 and 00:01 two minutes later are
        // different days.
        bool SameDay(const DateTime& a, const DateTime& b) { return a.get_Year() == b.get_Year() && a.get_Month() == b.get_Month() && a.get_Day() == b.get_Day(); }
        Ref<PlayerInfo> Me() { return RequestApi::get_Instance()->get_MyPlayer(); }
    }

    bool DayStamp::Is(DateTime date) { return Equals(date.get_Day(), date.get_Month(), date.get_Year()); }

    void DailyState::StaticConstructor() { Instance = New<DailyState>(); }

    Ref<DailyState> DailyState::get_Instance()
    {
        TypeInit<DailyState>();
        return Instance;
    }

    void DailyState::ResetForTests()
    {
        // Runs the static constructor before the replacement; if it ran at a later first use
        // instead, it would overwrite the instance made here.
        TypeInit<DailyState>();
        Instance = New<DailyState>();
    }

    DailyState::DailyState()
    {
        Tag = Text(dialog_texts::kDailyTag);
        Spare = -1;
    }

    bool DailyState::IsCheckedInToday() { return SameDay(LastCheckIn, DateTime::get_Now()); }

    int32_t DailyState::GetStreak()
    {
        if (IsCheckedInToday())
        {
            LevelLog::Info(Text(dialog_texts::kLogCheckedInToday));
            return Streak;
        }
        const DateTime yesterday = DateTime::get_Now().AddDays(-1.0);
        // Tested only when there is no check-in today, so a streak of 7 still reads 7 on the day
        // it is reached and 0 the day after. A streak of 6 from yesterday still reads 6. Streak
        // itself is not changed.
        if (Streak > kWeek)
            return 0;
        return SameDay(LastCheckIn, yesterday) ? Streak : 0;
    }

    bool DailyState::CanClaimRelief()
    {
        Ref<PlayerInfo> me = Me();
        if (me->get_Coins() > kReliefCoinLimit)
            return false;
        if (me->ValueA > 0)  // the amount after the coins
            return false;
        // A missing record, or one from another day, means no grant was taken today, so its count
        // is ignored. For today's record a count of 2 still allows a grant and 3 does not.
        if (Relief.Get() == nullptr || Relief->Day.Get() == nullptr || !Relief->Day->Is(DateTime::get_Now()))
            return true;
        return Relief->Count < kReliefPerDay;
    }

    int32_t DailyState::GetReliefCountToday()
    {
        if (Relief.Get() == nullptr)
        {
            MorvaEngine::Debug::Log(Text(dialog_texts::kLogNoRelief));
            return 0;
        }
        return Relief->Day.Get() != nullptr && Relief->Day->Is(DateTime::get_Now()) ? Relief->Count : 0;
    }

    Ref<System::String> DailyState::RecordRelief(int32_t day, int32_t month, int32_t year, int32_t serverCount)
    {
        if (Relief.Get() != nullptr && Relief->Day.Get() != nullptr && Relief->Day->Equals(day, month, year))
        {
            Relief->Count += 1;
            // With a stored count of 1, a server count of 2 matches after the increment; a server
            // count of 3 is logged as an error and then stored.
            if (Relief->Count != serverCount)
            {
                MorvaEngine::Debug::LogError(Text(dialog_texts::kLogReliefMismatch));
                Relief->Count = serverCount;
            }
        }
        else
        {
            // The first grant of a day starts a new record and takes the server's count as it is,
            // with no mismatch check, since grants may have been counted before this client held a
            // record.
            Relief = New<ReliefRecord>();
            Relief->Day = New<DayStamp>(day, month, year);
            Relief->Count = serverCount;
        }
        return PackUtil::ToJson(Relief);
    }

    int32_t DailyState::GetPlayerNumber() { return Me()->ValueB; }
}

QUORAX_REGISTER(game::DayStamp, game::kBaseUiImage)
{
    QUORAX_FIELD(Day);
    QUORAX_FIELD(Month);
    QUORAX_FIELD(Year);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Is);
    QUORAX_METHOD(Equals);
}

QUORAX_REGISTER(game::ReliefRecord, game::kBaseUiImage)
{
    QUORAX_FIELD(Day);
    QUORAX_FIELD(Count);
    QUORAX_CONSTRUCTOR();
}

namespace game
{
    Ref<ShareDayRecord> ShareDayRecord::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<ShareDayRecord>();
        return s_Instance;
    }

    bool ShareDayRecord::IsToday(DateTime now)
    {
        return date.get_Year() == now.get_Year() && date.get_Month() == now.get_Month() && date.get_Day() == now.get_Day();
    }

    void ShareDayRecord::MarkShared(DateTime now)
    {
        // The date and the flag are set together because HasSharedToday needs both; the flag is
        // not cleared on a new day, the old date alone makes it answer false.
        date = now;
        shared = true;
    }
}

QUORAX_REGISTER(game::ShareDayRecord, game::kBaseUiImage)
{
    QUORAX_FIELD(date);
    QUORAX_FIELD(shared);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(IsToday);
    QUORAX_METHOD(HasSharedToday);
    QUORAX_METHOD(MarkShared);
}

QUORAX_REGISTER(game::DailyState, game::kBaseUiImage)
{
    QUORAX_FIELD(Tag);
    QUORAX_FIELD(LastCheckIn);
    QUORAX_FIELD(Streak);
    QUORAX_FIELD(Relief);
    QUORAX_FIELD(Spare);
    QUORAX_FIELD(Instance);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(IsCheckedInToday);
    QUORAX_METHOD(GetStreak);
    QUORAX_METHOD(CanClaimRelief);
    QUORAX_METHOD(GetReliefCountToday);
    QUORAX_METHOD(RecordRelief);
    QUORAX_METHOD(get_Relief);
    QUORAX_METHOD(set_Relief);
    QUORAX_METHOD(GetPlayerNumber);
}
