/*
 * The recorder puts three static functions into the pools' function table; each passes its call on
 * to the default functions and appends a MemoryCall to one list. A test runs pool code, then
 * filters that list by kind, often clearing it between phases. The static functions find the
 * recorder through one static pointer, so only one can be in place at a time, and it must outlive
 * the pool calls routed to it. The mutex covers the appends alone, so read or clear the list only
 * while no other thread is calling in.
 */
#pragma once
// Test helpers of the pool tests: a recorder of the pools' memory calls that can refuse
// allocations, forwarding everything else to the memory manager.

#include <stddef.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "Runtime/Core/Memory/PoolMemory.h"

namespace pool_test
{
    struct MemoryCall
    {
        enum Kind { kAllocate, kReallocate, kFree };
        Kind kind;
        void* pointer;   // reallocate, free: the block passed in
        void* result;    // allocate, reallocate: the block answered
        size_t size;
        size_t alignment;
        MemLabelIdentifier label;
    };

    // Installs itself for its lifetime. Calls may come from several threads.
    class PoolMemoryRecorder
    {
    public:
        PoolMemoryRecorder()
        {
            // Set before the functions are installed, because each of them dereferences it without
            // a check. The destructor undoes the two steps in reverse order.
            s_Current = this;
            const PoolMemoryFunctions functions = { &Allocate, &Reallocate, &Deallocate };
            SetPoolMemoryFunctions(&functions);
        }
        ~PoolMemoryRecorder()
        {
            SetPoolMemoryFunctions(nullptr);
            s_Current = nullptr;
        }
        PoolMemoryRecorder(const PoolMemoryRecorder&) = delete;
        PoolMemoryRecorder& operator=(const PoolMemoryRecorder&) = delete;

        std::vector<MemoryCall> Calls(MemoryCall::Kind kind) const
        {
            std::vector<MemoryCall> out;
            for (const MemoryCall& c : calls)
                if (c.kind == kind)
                    out.push_back(c);
            return out;
        }
        std::vector<void*> FreedPointers() const
        {
            std::vector<void*> out;
            for (const MemoryCall& c : calls)
                if (c.kind == MemoryCall::kFree)
                    out.push_back(c.pointer);
            return out;
        }
        // Tells that a free of this address was recorded since the list was last cleared. An
        // address handed out again afterwards still counts as freed.
        bool WasFreed(const void* pointer) const
        {
            const std::vector<void*> freed = FreedPointers();
            return std::find(freed.begin(), freed.end(), pointer) != freed.end();
        }

        std::vector<MemoryCall> calls;
        bool refuseAllocations = false;  // allocate answers null (recorded with a null result)

    private:
        static void* Allocate(size_t size, size_t alignment, MemLabelIdentifier label, const char* file, int line)
        {
            void* result = s_Current->refuseAllocations
                               ? nullptr
                               : GetDefaultPoolMemoryFunctions().allocate(size, alignment, label, file, line);
            std::lock_guard<std::mutex> lock(s_Current->m_Mutex);
            s_Current->calls.push_back({ MemoryCall::kAllocate, nullptr, result, size, alignment, label });
            return result;
        }
        static void* Reallocate(void* pointer, size_t size, size_t alignment, MemLabelIdentifier label, const char* file,
                                int line)
        {
            // refuseAllocations has no effect here: a reallocation is forwarded even while
            // allocations are refused.
            void* result = GetDefaultPoolMemoryFunctions().reallocate(pointer, size, alignment, label, file, line);
            std::lock_guard<std::mutex> lock(s_Current->m_Mutex);
            s_Current->calls.push_back({ MemoryCall::kReallocate, pointer, result, size, alignment, label });
            return result;
        }
        static void Deallocate(void* pointer, MemLabelIdentifier label)
        {
            {
                // Recorded before the block goes back. Once it is freed, another thread could be
                // given the same address and record that allocation first, which would put the two
                // calls in the wrong order.
                std::lock_guard<std::mutex> lock(s_Current->m_Mutex);
                s_Current->calls.push_back({ MemoryCall::kFree, pointer, nullptr, 0, 0, label });
            }
            GetDefaultPoolMemoryFunctions().deallocate(pointer, label);
        }
        std::mutex m_Mutex;
        static inline PoolMemoryRecorder* s_Current = nullptr;
    };
}
