#pragma once
// Test support for the kit's own parts: a counting heap allocator, an error recorder, a
// dispatcher that runs every task at once on the caller's thread, and a foundation with its
// physics object over them.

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
// A foundation and physics object over the allocator and recorder; Release checks that every
// block went back.
struct KitWorld
{
    bool Create()
    {
        foundation = physicskit::CreateFoundation(physicskit::kVersion, allocator, errors);
        physics = foundation != nullptr ? physicskit::CreatePhysics(physicskit::kVersion, *foundation, physicskit::TolerancesScale())
                                        : nullptr;
        return physics != nullptr;
    }
    // Answers the blocks still allocated.
    int Release()
    {
        if (physics != nullptr)
            physics->release();
        if (foundation != nullptr)
            foundation->release();
        physics = nullptr;
        foundation = nullptr;
        return allocator.live.load();
    }

    HeapAllocator allocator;
    Errors errors;
    InlineDispatcher dispatcher;
    physicskit::Foundation* foundation = nullptr;
    physicskit::Physics* physics = nullptr;
};
}  // namespace kittest
