#pragma once
// Counting semaphore over a POSIX semaphore: created with count 0, Wait blocks without
// time-out until signalled, Signal adds one. The platform's semaphore (PlatformSemaphore).

#include <semaphore.h>

class Semaphore
{
public:
    Semaphore();
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Wait();  // an interrupting signal does not end the wait
    // Checks for a signal for up to spinSeconds, pausing between checks and yielding the
    // processor now and then, before it sleeps as Wait does: a signal due soon then costs
    // no wake-up.
    void WaitSpinning(double spinSeconds);
    bool TryWait();  // takes a pending signal without blocking
    void Signal();
    // Drops pending signals: the semaphore is made again with count 0. Not while a thread
    // waits on it.
    void Reset();

private:
    sem_t m_Semaphore;
};
