#pragma once
// Test helper of the scratch and job-temporary allocator tests: an overflow allocator
// that records what reaches it and can refuse on demand, plus the lookup function that
// the allocators' Services take.

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <map>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Threads/Mutex.h"

namespace memory_test
{
    class RecordingAllocator : public BaseAllocator
    {
    public:
        RecordingAllocator() : BaseAllocator("TEST_OVERFLOW") {}
        ~RecordingAllocator() override
        {
            for (auto& entry : m_Live)
                free(entry.first);
        }

        void* Allocate(size_t size, size_t alignment) override
        {
            Mutex::AutoLock lock(m_Mutex);
            ++allocateCalls;
            lastSize = size;
            lastAlignment = alignment;
            return Take(size, alignment);
        }
        void* Reallocate(void* pointer, size_t size, size_t alignment) override
        {
            Mutex::AutoLock lock(m_Mutex);
            ++reallocateCalls;
            void* moved = Take(size, alignment);
            if (moved == nullptr)
                return nullptr;
            auto found = m_Live.find(pointer);
            if (found != m_Live.end())
            {
                memcpy(moved, pointer, found->second < size ? found->second : size);
                free(pointer);
                m_Live.erase(found);
            }
            return moved;
        }
        void Deallocate(void* pointer) override
        {
            Mutex::AutoLock lock(m_Mutex);
            ++deallocateCalls;
            auto found = m_Live.find(pointer);
            if (found == m_Live.end())
            {
                ++unknownFrees;
                return;
            }
            free(pointer);
            m_Live.erase(found);
        }
        bool Owns(const void* pointer) const override
        {
            Mutex::AutoLock lock(m_Mutex);
            return m_Live.count(const_cast<void*>(pointer)) != 0;
        }
        size_t GetAllocationSize(const void* pointer) const override
        {
            Mutex::AutoLock lock(m_Mutex);
            auto found = m_Live.find(const_cast<void*>(pointer));
            return found != m_Live.end() ? found->second : 0;
        }

        size_t LiveBlocks() const
        {
            Mutex::AutoLock lock(m_Mutex);
            return m_Live.size();
        }

        std::atomic<bool> refuse{false};
        std::atomic<int> allocateCalls{0};
        std::atomic<int> reallocateCalls{0};
        std::atomic<int> deallocateCalls{0};
        std::atomic<int> unknownFrees{0};
        std::atomic<size_t> lastSize{0};
        std::atomic<size_t> lastAlignment{0};

    private:
        void* Take(size_t size, size_t alignment)
        {
            if (refuse)
                return nullptr;
            void* p = nullptr;
            if (posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment, size == 0 ? 1 : size) != 0)
                return nullptr;
            m_Live[p] = size;
            return p;
        }

        // Destroyed with the allocator, so that a checker of lock order does not take a
        // later mutex at the same address for this one.
        mutable Mutex m_Mutex;
        std::map<void*, size_t> m_Live;
    };

    // The allocator a test's Services resolve every label to, and the last label asked.
    inline std::atomic<RecordingAllocator*> g_RecordingOverflow{nullptr};
    inline std::atomic<int> g_LastOverflowLabel{-1};

    inline BaseAllocator* RecordingAllocatorForLabel(MemLabelIdentifier label)
    {
        g_LastOverflowLabel = label;
        return g_RecordingOverflow.load();
    }

    // Installs a recording allocator for the lifetime of a test.
    class ScopedRecordingOverflow
    {
    public:
        ScopedRecordingOverflow()
        {
            g_RecordingOverflow = &allocator;
            g_LastOverflowLabel = -1;
        }
        ~ScopedRecordingOverflow() { g_RecordingOverflow = nullptr; }
        ScopedRecordingOverflow(const ScopedRecordingOverflow&) = delete;
        ScopedRecordingOverflow& operator=(const ScopedRecordingOverflow&) = delete;

        RecordingAllocator allocator;
    };

    // A copy of an allocator's default services whose overflow goes to the recording
    // allocator.
    template<class Services>
    Services WithRecordingOverflow(Services services)
    {
        services.allocatorForLabel = &RecordingAllocatorForLabel;
        return services;
    }
}
