/*
 * Forwards to an unnamed POSIX semaphore private to the process, repeating waits that a signal
 * handler interrupts. The spinning wait polls through TryWait and falls back to Wait, so either
 * way it consumes exactly one signal before returning.
 */
#include "Runtime/Core/Threads/Semaphore.h"

#include <errno.h>
#include <sched.h>

#include <chrono>

#include "Runtime/Core/Threads/AtomicContainers.h"

Semaphore::Semaphore()
{
    sem_init(&m_Semaphore, 0, 0);
}

Semaphore::~Semaphore()
{
    sem_destroy(&m_Semaphore);
}

void Semaphore::Wait()
{
    while (sem_wait(&m_Semaphore) != 0 && errno == EINTR) {}
}

bool Semaphore::TryWait()
{
    int result;
    // An empty semaphore fails with EAGAIN, which ends the loop and gives false.
    while ((result = sem_trywait(&m_Semaphore)) != 0 && errno == EINTR) {}
    return result == 0;
}

void Semaphore::WaitSpinning(double spinSeconds)
{
    // Now and then the spinner yields: the thread that will signal may be waiting for this
    // very processor. The clock is read once per round of checks.
    const int kChecksPerRound = 32;
    typedef std::chrono::steady_clock Clock;
    const Clock::duration kYieldInterval = std::chrono::microseconds(50);
    Clock::time_point now = Clock::now();
    const Clock::time_point end =
        now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(spinSeconds));
    Clock::time_point nextYield = now + kYieldInterval;
    for (;;)
    {
        // The deadline is tested only after a full round, so even a spinSeconds of 0 makes 32
        // checks before sleeping.
        for (int check = 0; check < kChecksPerRound; ++check)
        {
            if (TryWait())
                return;
            AtomicSpinHint();
        }
        now = Clock::now();
        if (now >= end)
            break;
        if (now >= nextYield)
        {
            sched_yield();
            // Counted from after the yield, which may have lasted longer than the interval itself.
            nextYield = Clock::now() + kYieldInterval;
        }
    }
    Wait();
}

void Semaphore::Signal()
{
    sem_post(&m_Semaphore);
}

void Semaphore::Reset()
{
    sem_destroy(&m_Semaphore);
    sem_init(&m_Semaphore, 0, 0);
}
