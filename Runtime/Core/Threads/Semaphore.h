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
    void Signal();
    // Drops pending signals: the semaphore is made again with count 0. Not while a thread
    // waits on it.
    void Reset();

private:
    sem_t m_Semaphore;
};
