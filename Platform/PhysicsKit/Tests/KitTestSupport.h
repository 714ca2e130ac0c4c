#pragma once
// Test support for the kit's own parts: a counting heap allocator, an error recorder and a
// dispatcher that runs every task at once on the caller's thread.

#include <stdlib.h>

#include <atomic>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace kittest
{
struct HeapAllocator final : physicskit::AllocatorCallback
{
    void* allocate(size_t size, const char*, const char*, int) override
    {
        ++live;
        void* p = nullptr;
        return posix_memalign(&p, 16, size) == 0 ? p : nullptr;
    }
    void deallocate(void* p) override
    {
        if (p != nullptr)
            --live;
        free(p);
    }
    std::atomic<int> live{0};
};

struct Errors final : physicskit::ErrorCallback
{
    void reportError(int, const char* message, const char*, int) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

struct InlineDispatcher final : physicskit::CpuDispatcher
{
    void submitTask(physicskit::BaseTask& task) override
    {
        ++submitted;
        task.run();
        task.release();
    }
    uint32_t getWorkerCount() const override { return 1; }
    int submitted = 0;
};
}  // namespace kittest
