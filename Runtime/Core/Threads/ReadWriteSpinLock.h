#pragma once
// A reader-writer spin lock for tables whose every hold is one lookup or one insertion
// (the texture identifier map, the shader property name table). Readers share it, a
// writer excludes everyone; nobody sleeps, and a steady stream of readers can hold a
// writer off. Not recursive: a thread holding it either way must not take it again.
//
// The lock word (64 bits, sequentially consistent operations):
//   0            free
//   1 .. N       held by that many readers
//   0xFFFFFFF1   held by one writer (the 32-bit -15, zero-extended)
//
//   ReadWriteSpinLock::AutoReadLock lock(g_TableLock);   // any number of threads
//   ReadWriteSpinLock::AutoWriteLock lock(g_TableLock);  // one thread

#include <stdint.h>

#include <atomic>

class ReadWriteSpinLock
{
public:
    enum : uint64_t { kWriterHeld = 0xFFFFFFF1u };

    constexpr ReadWriteSpinLock() : m_Word(0) {}
    ReadWriteSpinLock(const ReadWriteSpinLock&) = delete;
    ReadWriteSpinLock& operator=(const ReadWriteSpinLock&) = delete;

    void LockRead()
    {
        uint64_t seen = 0;
        if (m_Word.compare_exchange_strong(seen, 1))
            return;
        for (;;)
        {
            if (seen == kWriterHeld)
            {
                SpinWaitHint();
                seen = 0;  // the writer leaves the word at 0
            }
            if (m_Word.compare_exchange_strong(seen, seen + 1))
                return;
        }
    }

    void UnlockRead() { m_Word.fetch_sub(1); }

    void LockWrite()
    {
        for (;;)
        {
            uint64_t expected = 0;
            if (m_Word.compare_exchange_strong(expected, kWriterHeld))
                return;
            SpinWaitHint();
        }
    }

    void UnlockWrite() { m_Word.store(0); }

    // The lock word as it is now (tests and diagnostics).
    uint64_t GetWord() const { return m_Word.load(); }

    class AutoReadLock
    {
    public:
        explicit AutoReadLock(ReadWriteSpinLock& lock) : m_Lock(&lock) { m_Lock->LockRead(); }
        ~AutoReadLock() { m_Lock->UnlockRead(); }
        AutoReadLock(const AutoReadLock&) = delete;
        AutoReadLock& operator=(const AutoReadLock&) = delete;
    private:
        ReadWriteSpinLock* m_Lock;
    };

    class AutoWriteLock
    {
    public:
        explicit AutoWriteLock(ReadWriteSpinLock& lock) : m_Lock(&lock) { m_Lock->LockWrite(); }
        ~AutoWriteLock() { m_Lock->UnlockWrite(); }
        AutoWriteLock(const AutoWriteLock&) = delete;
        AutoWriteLock& operator=(const AutoWriteLock&) = delete;
    private:
        ReadWriteSpinLock* m_Lock;
    };

private:
    static void SpinWaitHint()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
        __asm__ __volatile__("yield");
#endif
    }

    std::atomic<uint64_t> m_Word;
};
