/*
 * Keeps all counts in one atomic word, so each call learns from the value it replaced whether to
 * go on, sleep or wake others. Whoever leaves settles the word before signalling, so a woken
 * thread returns without touching it again. Readers and writers sleep on separate semaphores, and
 * a signal sent before its sleeper arrives stays counted.
 */
#include "Runtime/Core/Threads/ReadWriteLock.h"

namespace
{
    const uint64_t kReaderUnit = 1ull;
    const uint64_t kWaitingUnit = 1ull << 21;
    const uint64_t kWriterUnit = 1ull << 42;
    const uint64_t kFieldMask = (1ull << 21) - 1;

    inline uint64_t ActiveReaders(uint64_t state) { return state & kFieldMask; }
    inline uint64_t WaitingReaders(uint64_t state) { return (state >> 21) & kFieldMask; }
    inline uint64_t Writers(uint64_t state) { return state >> 42; }

    inline uint64_t Load(const uint64_t* state) { return __atomic_load_n(state, __ATOMIC_RELAXED); }
    inline bool CompareExchange(uint64_t* state, uint64_t* expected, uint64_t desired)
    {
        return __atomic_compare_exchange_n(state, expected, desired, true, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED);
    }
}

void ReadWriteLock::ReadLock()
{
    uint64_t oldState = Load(&m_State);
    uint64_t newState;
    do
    {
        // A failed exchange reloads oldState, so the choice between entering and waiting is made
        // afresh on each try.
        newState = oldState + (Writers(oldState) > 0 ? kWaitingUnit : kReaderUnit);
    }
    while (!CompareExchange(&m_State, &oldState, newState));

    // The writer that lets us in has already moved us to the active readers.
    if (Writers(oldState) > 0)
        m_ReaderSemaphore.Wait();
}

void ReadWriteLock::ReadUnlock()
{
    // Acquire as well: the last reader out hands the writer everything the earlier readers
    // did, and the writer learns of them only through this reader's signal.
    uint64_t oldState = __atomic_fetch_sub(&m_State, kReaderUnit, __ATOMIC_ACQ_REL);
    // oldState predates the subtraction: 1 means this reader was the last.
    if (ActiveReaders(oldState) == 1 && Writers(oldState) > 0)
        m_WriterSemaphore.Signal();
}

void ReadWriteLock::WriteLock()
{
    uint64_t oldState = __atomic_fetch_add(&m_State, kWriterUnit, __ATOMIC_ACQ_REL);
    if (ActiveReaders(oldState) > 0 || Writers(oldState) > 0)
        m_WriterSemaphore.Wait();
}

void ReadWriteLock::WriteUnlock()
{
    uint64_t oldState = Load(&m_State);
    uint64_t newState;
    uint64_t waking;
    do
    {
        newState = oldState - kWriterUnit;
        waking = WaitingReaders(oldState);
        // Active readers are 0 while a writer holds the lock, so the waiting count moves over
        // whole. With 2 writers and 3 waiting readers, the word becomes 1 writer and 3 active; the
        // last of those readers wakes the writer.
        if (waking > 0)
            newState = (newState & ~(kFieldMask << 21)) + waking * kReaderUnit;
    }
    while (!CompareExchange(&m_State, &oldState, newState));

    if (waking > 0)
    {
        for (uint64_t i = 0; i < waking; ++i)
            m_ReaderSemaphore.Signal();
    }
    else if (Writers(newState) > 0)
    {
        m_WriterSemaphore.Signal();
    }
}
