#include "Platform/ClassLibrary/Diagnostics/Stopwatch.h"

#include <time.h>

using quorax::New;
using quorax::Ref;
using System::Diagnostics::Stopwatch;

int64_t Stopwatch::GetTimestamp()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * Frequency + now.tv_nsec;
}

Ref<Stopwatch> Stopwatch::StartNew()
{
    Ref<Stopwatch> watch = New<Stopwatch>();
    watch->Start();
    return watch;
}

void Stopwatch::Start()
{
    if (m_Running)
        return;
    m_StartedAt = GetTimestamp();
    m_Running = true;
}

void Stopwatch::Stop()
{
    if (!m_Running)
        return;
    m_Elapsed += GetTimestamp() - m_StartedAt;
    m_Running = false;
}

void Stopwatch::Reset()
{
    m_Elapsed = 0;
    m_Running = false;
}

void Stopwatch::Restart()
{
    m_Elapsed = 0;
    m_StartedAt = GetTimestamp();
    m_Running = true;
}

int64_t Stopwatch::get_ElapsedTicks() const { return m_Running ? m_Elapsed + (GetTimestamp() - m_StartedAt) : m_Elapsed; }

QUORAX_REGISTER(System::Diagnostics::Stopwatch, "mscorlib.dll")
{
    QUORAX_FIELD(Frequency);
    QUORAX_FIELD(IsHighResolution);
    QUORAX_FIELD(m_Elapsed, QUORAX_PRIVATE);
    QUORAX_FIELD(m_StartedAt, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Running, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(StartNew);
    QUORAX_METHOD(GetTimestamp);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(Stop);
    QUORAX_METHOD(Reset);
    QUORAX_METHOD(Restart);
    QUORAX_METHOD(get_IsRunning);
    QUORAX_METHOD(get_ElapsedTicks);
    QUORAX_METHOD(get_ElapsedMilliseconds);
    QUORAX_METHOD(get_Elapsed);
}
