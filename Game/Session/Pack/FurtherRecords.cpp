// [SECTION] The further records' equality and the expiring record's deadline.

#include "Game/Session/Pack/PackRecords.h"

#include "Platform/ClassLibrary/String.h"

namespace game
{
    bool FlaggedPair::Equals(Ref<System::Object> other)
    {
        Ref<FlaggedPair> o = As<FlaggedPair>(other);
        return o.Get() != nullptr && o->A == A && o->B == B && o->Flag == Flag;
    }

    int32_t FlaggedPair::GetHashCode() { return (A * 31 + B) * 2 + (Flag ? 1 : 0); }

    // Active is the task's state, not its identity.
    bool DownloadKey::Equals(Ref<System::Object> other)
    {
        Ref<DownloadKey> o = As<DownloadKey>(other);
        return o.Get() != nullptr && o->Key == Key && o->Number == Number && o->Name == Name;
    }

    int32_t DownloadKey::GetHashCode() { return Key * 31 + Number; }

    // Thirty days from StartDate, in whole days left (never below 0); the first answer is
    // kept. A StartDate that is no date raises FormatException and keeps nothing.
    int32_t ExpiringRecord::GetRemainingDays()
    {
        if (CachedDays >= 0)
            return CachedDays;
        const System::DateTime start = System::DateTime::Parse(StartDate);
        const System::TimeSpan left = start.AddDays(30.0) - System::DateTime::get_Now();
        const int64_t days = left.get_Ticks() / System::TimeSpan::TicksPerDay;
        CachedDays = days < 0 ? 0 : (int32_t)days;
        return CachedDays;
    }
}
