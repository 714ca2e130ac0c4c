#pragma once
// A counting semaphore that stays in user space while it has tokens: the count goes
// negative by one per sleeping waiter, and only waking one of those calls into the
// kernel. Signal(n) never raises the count above the maximum, so surplus wake-ups are
// dropped instead of piling up.

#include <stdint.h>

#include "Runtime/Core/Threads/Semaphore.h"

class LightweightSemaphore
{
public:
    explicit LightweightSemaphore(int32_t maximum) : m_Count(0), m_Maximum(maximum) {}
    LightweightSemaphore(const LightweightSemaphore&) = delete;
    LightweightSemaphore& operator=(const LightweightSemaphore&) = delete;

    // Adds up to n tokens (n <= 0 does nothing) and wakes one sleeper per token that
    // lands on a negative count.
    void Signal(int32_t n);
    // Takes a token, sleeping when there is none.
    void Wait();

    int32_t GetCount() const { return __atomic_load_n(&m_Count, __ATOMIC_RELAXED); }
    int32_t GetMaximum() const { return m_Maximum; }

private:
    int32_t m_Count;
    int32_t m_Maximum;
    Semaphore m_Semaphore;
};
