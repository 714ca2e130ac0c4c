/*
 * Gives the kit static functions for allocating memory, reporting errors and running its worker
 * threads. A started worker lives in a heap record that owns its Thread; the record's address is
 * the handle that the join function later takes, waits on and deletes.
 */
#include "Runtime/GI/Enlighten/GIKitHooks.h"

#include "Platform/GIKit/GIKit.h"
#include "Platform/GIKit/GIUpdateManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
    void* GIKitAllocate(size_t size, size_t alignment, const char* description)
    {
        // Alignment is raised to at least 16 bytes: a request for 8 gets 16, one for 64 stays 64.
        return AllocateWithLabel(size, alignment < 16 ? 16 : alignment, kMemGI, kAllocateOptionNone, description, 0);
    }
    void GIKitFree(void* pointer) { FreeWithLabel(pointer, kMemGI); }
    void GIKitError(const char* message) { ErrorString(message); }

    struct GIKitWorker
    {
        Thread thread;
        void (*entry)(void*);
        void* argument;
    };
    void* GIKitWorkerBody(void* data)
    {
        GIKitWorker* worker = static_cast<GIKitWorker*>(data);
        worker->entry(worker->argument);
        return nullptr;
    }
    void* GIKitStartThread(void (*entry)(void*), void* argument, const char* name)
    {
        // The record must be on the heap because the new thread reads it after this function has
        // returned.
        GIKitWorker* worker = MORVA_NEW(GIKitWorker, kMemGI)();
        worker->entry = entry;
        worker->argument = argument;
        worker->thread.SetName(name);
        // Entry and argument are set before Run, since the thread may read them at once. If Run
        // fails no thread uses the record, so it is deleted here and null reports the failure.
        if (!worker->thread.Run(GIKitWorkerBody, worker))
        {
            MORVA_DELETE(worker, kMemGI);
            return nullptr;
        }
        return worker;
    }
    void GIKitJoinThread(void* data)
    {
        GIKitWorker* worker = static_cast<GIKitWorker*>(data);
        // The wait must come before the delete: the worker body reads the record, and the Thread
        // itself is a member of it.
        worker->thread.WaitForExit(false);
        MORVA_DELETE(worker, kMemGI);
    }

    constexpr gikit::Allocator kGIKitEngineAllocator = {GIKitAllocate, GIKitFree};
    constexpr gikit::ThreadFactory kGIKitEngineThreads = {GIKitStartThread, GIKitJoinThread};
}

void InstallGIKitHooks()
{
    gikit::SetAllocator(&kGIKitEngineAllocator);
    gikit::SetErrorHandler(GIKitError);
    gikit::SetThreadFactory(&kGIKitEngineThreads);
}
