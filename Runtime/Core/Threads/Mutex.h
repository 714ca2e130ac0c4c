#pragma once
// A recursive mutex: the same thread may lock it again and must unlock as often.
// Constant-initialised, so a static Mutex is usable before main.

#include <pthread.h>

class Mutex
{
public:
    constexpr Mutex() : m_Mutex(PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP) {}
    ~Mutex() { pthread_mutex_destroy(&m_Mutex); }
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() { pthread_mutex_lock(&m_Mutex); }
    void Unlock() { pthread_mutex_unlock(&m_Mutex); }
    bool TryLock() { return pthread_mutex_trylock(&m_Mutex) == 0; }

    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex) : m_Mutex(&mutex) { m_Mutex->Lock(); }
        ~AutoLock() { m_Mutex->Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;
    private:
        Mutex* m_Mutex;
    };

private:
    pthread_mutex_t m_Mutex;
};

// A static mutex that is never destroyed, for state a thread touches as it ends: a thread
// that ends while the process exits (after static destructors ran) can still lock it.
class LastingMutex
{
public:
    constexpr LastingMutex() : m_Storage() {}
    ~LastingMutex() {}
    LastingMutex(const LastingMutex&) = delete;
    LastingMutex& operator=(const LastingMutex&) = delete;

    void Lock() { m_Storage.mutex.Lock(); }
    void Unlock() { m_Storage.mutex.Unlock(); }
    operator Mutex&() { return m_Storage.mutex; }

private:
    union Storage
    {
        constexpr Storage() : mutex() {}
        ~Storage() {}
        Mutex mutex;
    } m_Storage;
};
