#pragma once
// A reader-writer lock that is not recursive and lets a waiting writer go before readers
// that arrive after it.
//
// State word (64 bits):
//   bits  0-20  active readers
//   bits 21-41  readers waiting for the writers to leave
//   bits 42-63  writers, the one holding the lock and those waiting for it
// A reader enters at once unless a writer is counted; then it counts itself as waiting
// and sleeps on the reader semaphore until the last writer before it hands over. A writer
// counts itself and sleeps on the writer semaphore while readers are active or another
// writer is counted; the last reader out, or the writer before it, wakes it.

#include <stdint.h>

#include "Runtime/Core/Threads/Semaphore.h"

class ReadWriteLock
{
public:
    ReadWriteLock() : m_State(0) {}
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    void ReadLock();
    void ReadUnlock();
    void WriteLock();
    void WriteUnlock();

    class AutoReadLock
    {
    public:
        explicit AutoReadLock(ReadWriteLock& lock) : m_Lock(&lock) { m_Lock->ReadLock(); }
        ~AutoReadLock() { m_Lock->ReadUnlock(); }
        AutoReadLock(const AutoReadLock&) = delete;
        AutoReadLock& operator=(const AutoReadLock&) = delete;
    private:
        ReadWriteLock* m_Lock;
    };

    class AutoWriteLock
    {
    public:
        explicit AutoWriteLock(ReadWriteLock& lock) : m_Lock(&lock) { m_Lock->WriteLock(); }
        ~AutoWriteLock() { m_Lock->WriteUnlock(); }
        AutoWriteLock(const AutoWriteLock&) = delete;
        AutoWriteLock& operator=(const AutoWriteLock&) = delete;
    private:
        ReadWriteLock* m_Lock;
    };

private:
    uint64_t m_State;           // only touched through atomic built-ins
    Semaphore m_ReaderSemaphore;
    Semaphore m_WriterSemaphore;
};
