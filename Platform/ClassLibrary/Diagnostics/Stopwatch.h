#pragma once
// [SECTION] System.Diagnostics.Stopwatch: elapsed time over the monotonic clock, in ticks of
// one nanosecond (Frequency 1e9; Elapsed converts to the TimeSpan's 100 ns ticks). Start and
// Stop add up running intervals; Reset clears; Restart clears and starts.

#include "Platform/ClassLibrary/TimeSpan.h"

namespace System::Diagnostics
{
    class Stopwatch final : public Object
    {
        QUORAX_CLASS(Stopwatch, "System.Diagnostics", "Stopwatch", Object)

    public:
        static constexpr int64_t Frequency = 1000000000;
        static constexpr bool IsHighResolution = true;

        Stopwatch() {}
        static quorax::Ref<Stopwatch> StartNew();
        static int64_t GetTimestamp();

        void Start();
        void Stop();
        void Reset();
        void Restart();
        bool get_IsRunning() const { return m_Running; }
        int64_t get_ElapsedTicks() const;
        int64_t get_ElapsedMilliseconds() const { return get_ElapsedTicks() / 1000000; }
        TimeSpan get_Elapsed() const { return TimeSpan(get_ElapsedTicks() / 100); }

    private:
        int64_t m_Elapsed;  // of the stopped intervals
        int64_t m_StartedAt;
        bool m_Running;
    };
}
