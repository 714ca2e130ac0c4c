// [SECTION] Monitors: word 8 of an object, made on first lock by compare-and-swap.
// A monitor has no references, so it is allocated atomic and kept alive by word 8. Objects
// the collector does not scan (strings, boxes of primitives, primitive arrays) cannot keep
// it that way: theirs is uncollectable and freed by a collector finalizer of the object.

#define GC_NO_THREAD_REDIRECTS 1
#include <gc/gc.h>

#include <errno.h>
#include <pthread.h>
#include <string.h>
#include <time.h>

#include "Platform/Quorax/QuoraxInternal.h"

#if defined(MORVA_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

using namespace quorax;

namespace
{
    // The address identifies the thread while it runs (attached or not).
    thread_local char t_MonitorToken;

    const void* Me() { return &t_MonitorToken; }

    // Gives an absolute time on the monotonic clock, so setting the wall clock does not shorten or
    // lengthen a time-out.
    timespec DeadlineAfter(int32_t milliseconds)
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Carries whole seconds out of the nanoseconds, as tv_nsec must stay below 1000000000.
        // With 2500 ms and tv_nsec 700000000 the sum is 1200000000, so tv_sec grows by 2 + 1 and
        // tv_nsec becomes 200000000.
        int64_t nanoseconds = (int64_t)now.tv_nsec + (int64_t)(milliseconds % 1000) * 1000000;
        now.tv_sec += milliseconds / 1000 + nanoseconds / 1000000000;
        now.tv_nsec = (long)(nanoseconds % 1000000000);
        return now;
    }

    [[noreturn]] void ThrowNotOwner() { Throw(New<System::SynchronizationLockException>()); }

    // The thread sanitizer does not intercept pthread_mutex_clocklock: tell it about the
    // timed lock itself, as a try-lock (it cannot deadlock), so monitors entered with a
    // time-out are checked like the others.
    int LockWithDeadline(pthread_mutex_t* mutex, const timespec& deadline)
    {
#if defined(MORVA_TSAN)
        __tsan_mutex_pre_lock(mutex, __tsan_mutex_try_lock);
        const int result = pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &deadline);
        // Reports a failed lock as such, so the sanitizer does not take the mutex as held after a
        // time-out.
        __tsan_mutex_post_lock(mutex, __tsan_mutex_try_lock | (result == 0 ? 0u : __tsan_mutex_try_lock_failed), 0);
        return result;
#else
        return pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &deadline);
#endif
    }
}

// A re-entrant lock with a condition, built on a plain mutex. The mutex is locked once per owning
// thread however often that thread enters; m_Owner and m_Count track the re-entries. All zero
// means unowned, with nobody waiting.
class QuoraxMonitor
{
public:
    static QuoraxMonitor* Of(QuoraxObject* object);

    bool Enter(int32_t timeoutMilliseconds);
    void Exit();
    bool Wait(int32_t timeoutMilliseconds);
    void Pulse(bool all);
    // Readable without the mutex: other threads store only null or their own token, so a match
    // means that this thread holds the monitor.
    bool OwnedByMe() const { return __atomic_load_n(&m_Owner, __ATOMIC_RELAXED) == Me(); }

private:
    static void Release(void* object, void* monitor);

    pthread_mutex_t m_Mutex;
    pthread_cond_t m_Condition;
    const void* m_Owner;  // written only by the owner, under m_Mutex
    // 1 after the first Enter, 0 while nobody owns the monitor.
    int32_t m_Count;      // re-entries
    // Threads inside Wait that have not yet left it; m_Signals never exceeds this.
    int32_t m_Waiters;
    int32_t m_Signals;    // pulses not yet taken by a waiter
};

QuoraxMonitor* QuoraxMonitor::Of(QuoraxObject* object)
{
    if (object == nullptr)
        ThrowArgumentNull("obj");
    QuoraxMonitor** slot = detail::Access::MonitorSlot(object);
    // Acquire pairs with the release in the exchange below, so a thread that sees the pointer also
    // sees the initialised mutex and condition.
    QuoraxMonitor* monitor = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
    if (monitor != nullptr)
        return monitor;

    const bool unscanned = (object->QuoraxGetClass()->flags & kQuoraxClassPointerFree) != 0;
    void* memory = unscanned ? GC_malloc_uncollectable(sizeof(QuoraxMonitor)) : GC_malloc_atomic(sizeof(QuoraxMonitor));
    if (memory == nullptr)
        internal::ThrowOutOfMemory();
    // GC_malloc_atomic does not clear its memory, and the owner and the counts must start at zero.
    memset(memory, 0, sizeof(QuoraxMonitor));
    QuoraxMonitor* made = static_cast<QuoraxMonitor*>(memory);
    pthread_mutex_init(&made->m_Mutex, nullptr);
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // Must be the clock that DeadlineAfter reads, or timed waits would compare times of different
    // clocks.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&made->m_Condition, &attributes);
    pthread_condattr_destroy(&attributes);

    // The strong exchange fails only if the slot is already filled, and then writes the winner's
    // monitor into expected, which is returned at the end.
    QuoraxMonitor* expected = nullptr;
    if (__atomic_compare_exchange_n(slot, &expected, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
    {
        // Registered only by the thread whose monitor was stored, so the discarded one is never
        // passed to Release.
        if (unscanned)
            GC_register_finalizer_no_order(object, Release, made, nullptr, nullptr);
        return made;
    }
    // Another thread made one first.
    pthread_cond_destroy(&made->m_Condition);
    pthread_mutex_destroy(&made->m_Mutex);
    // The collector does not reclaim uncollectable memory, so it is freed here; an atomic block is
    // simply dropped.
    if (unscanned)
        GC_free(made);
    return expected;
}

void QuoraxMonitor::Release(void*, void* monitor)
{
    QuoraxMonitor* m = static_cast<QuoraxMonitor*>(monitor);
    pthread_cond_destroy(&m->m_Condition);
    pthread_mutex_destroy(&m->m_Mutex);
    GC_free(m);
}

bool QuoraxMonitor::Enter(int32_t timeoutMilliseconds)
{
    // Locking the plain mutex again from the thread that holds it could block forever, so a
    // re-entry only counts.
    if (OwnedByMe())
    {
        ++m_Count;
        return true;
    }
    int result;
    if (timeoutMilliseconds < 0)
        result = pthread_mutex_lock(&m_Mutex);
    else if (timeoutMilliseconds == 0)
        result = pthread_mutex_trylock(&m_Mutex);
    else
    {
        const timespec deadline = DeadlineAfter(timeoutMilliseconds);
        result = LockWithDeadline(&m_Mutex, deadline);
    }
    // A busy mutex, a time-out and an error all end here, with owner and count untouched.
    if (result != 0)
        return false;
    __atomic_store_n(&m_Owner, Me(), __ATOMIC_RELAXED);
    m_Count = 1;
    return true;
}

void QuoraxMonitor::Exit()
{
    if (!OwnedByMe())
        ThrowNotOwner();
    // After three Enter calls the count goes 3, 2, 1, 0, and only the third Exit unlocks.
    if (--m_Count != 0)
        return;
    // Cleared before unlocking; afterwards the next thread may already have stored its own token,
    // which this would erase.
    __atomic_store_n(&m_Owner, nullptr, __ATOMIC_RELAXED);
    pthread_mutex_unlock(&m_Mutex);
}

// Gives up the monitor whatever its entry count, and returns true for a pulse or false for a
// time-out. Either way the caller owns it again with the same count, so the call can outlast its
// time-out while the mutex is busy.
bool QuoraxMonitor::Wait(int32_t timeoutMilliseconds)
{
    if (!OwnedByMe())
        ThrowNotOwner();
    const int32_t count = m_Count;
    __atomic_store_n(&m_Owner, nullptr, __ATOMIC_RELAXED);
    m_Count = 0;
    ++m_Waiters;
    bool pulsed = false;
    // Fixed once before the loop, so a spurious wake-up does not restart the time-out.
    const timespec deadline = timeoutMilliseconds >= 0 ? DeadlineAfter(timeoutMilliseconds) : timespec{};
    for (;;)
    {
        // The count decides, not the wake-up itself: a thread woken spuriously finds 0 and waits
        // again.
        if (m_Signals > 0)
        {
            --m_Signals;
            pulsed = true;
            break;
        }
        const int result = timeoutMilliseconds < 0 ? pthread_cond_wait(&m_Condition, &m_Mutex)
                                                   : pthread_cond_timedwait(&m_Condition, &m_Mutex, &deadline);
        if (result == ETIMEDOUT)
        {
            // A pulse can arrive between the time-out and getting the mutex back. Taking it here
            // keeps m_Signals within m_Waiters; left behind by the last waiter, it would end a
            // later Wait that nobody pulsed.
            if (m_Signals > 0)
            {
                --m_Signals;
                pulsed = true;
            }
            break;
        }
    }
    --m_Waiters;
    __atomic_store_n(&m_Owner, Me(), __ATOMIC_RELAXED);
    m_Count = count;
    return pulsed;
}

void QuoraxMonitor::Pulse(bool all)
{
    if (!OwnedByMe())
        ThrowNotOwner();
    // A pulse without a waiter left to take it is dropped, not saved: with 2 waiters and 2 signals
    // pending, a third changes nothing.
    if (m_Waiters <= m_Signals)
        return;
    if (all)
    {
        // Set rather than added to: 3 waiters with 1 signal pending give 3, not 4. The woken
        // threads go on one by one, once the caller releases the mutex.
        m_Signals = m_Waiters;
        pthread_cond_broadcast(&m_Condition);
    }
    else
    {
        ++m_Signals;
        pthread_cond_signal(&m_Condition);
    }
}

void QuoraxMonitorEnter(QuoraxObject* object) { QuoraxMonitor::Of(object)->Enter(-1); }

bool QuoraxMonitorTryEnter(QuoraxObject* object, int32_t timeoutMilliseconds)
{
    return QuoraxMonitor::Of(object)->Enter(timeoutMilliseconds < 0 ? -1 : timeoutMilliseconds);
}

void QuoraxMonitorExit(QuoraxObject* object)
{
    if (object == nullptr)
        ThrowArgumentNull("obj");
    // Reads the slot instead of calling Of, so no monitor is made for an object that was never
    // locked; such an object has no owner, hence the same exception.
    QuoraxMonitor* monitor = __atomic_load_n(detail::Access::MonitorSlot(object), __ATOMIC_ACQUIRE);
    if (monitor == nullptr)
        ThrowNotOwner();
    monitor->Exit();
}

bool QuoraxMonitorIsEntered(QuoraxObject* object)
{
    if (object == nullptr)
        ThrowArgumentNull("obj");
    QuoraxMonitor* monitor = __atomic_load_n(detail::Access::MonitorSlot(object), __ATOMIC_ACQUIRE);
    // An object without a monitor answers false here, where exit, wait and pulse throw.
    return monitor != nullptr && monitor->OwnedByMe();
}

bool QuoraxMonitorWait(QuoraxObject* object, int32_t timeoutMilliseconds)
{
    if (object == nullptr)
        ThrowArgumentNull("obj");
    QuoraxMonitor* monitor = __atomic_load_n(detail::Access::MonitorSlot(object), __ATOMIC_ACQUIRE);
    if (monitor == nullptr)
        ThrowNotOwner();
    return monitor->Wait(timeoutMilliseconds);
}

void QuoraxMonitorPulse(QuoraxObject* object)
{
    if (object == nullptr)
        ThrowArgumentNull("obj");
    QuoraxMonitor* monitor = __atomic_load_n(detail::Access::MonitorSlot(object), __ATOMIC_ACQUIRE);
    if (monitor == nullptr)
        ThrowNotOwner();
    monitor->Pulse(false);
}

void QuoraxMonitorPulseAll(QuoraxObject* object)
{
    if (object == nullptr)
        ThrowArgumentNull("obj");
    QuoraxMonitor* monitor = __atomic_load_n(detail::Access::MonitorSlot(object), __ATOMIC_ACQUIRE);
    if (monitor == nullptr)
        ThrowNotOwner();
    monitor->Pulse(true);
}
