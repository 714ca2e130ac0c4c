// A thread attached to the managed runtime that ends after everything else shut down: the
// runtime, the process registrar's clean-ups, then the main thread's final detach, which takes
// the engine's heaps down. A background thread nobody joins ends so at the client's quit. Its
// record must not live in those heaps, or its free after them is lost (the asan build's leak
// check sees it), and its detach from the memory manager must find no allocator halfway gone.
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "Platform/Quorax/Quorax.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

namespace late_thread_end
{
    int s_Failures;

    void Check(bool condition, const char* what)
    {
        if (!condition)
        {
            fprintf(stderr, "FAILED: %s\n", what);
            ++s_Failures;
        }
    }

    const size_t kScratchBytes = 64 * 1024;

    pthread_mutex_t s_Lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t s_Changed = PTHREAD_COND_INITIALIZER;
    QuoraxThread* s_Record;  // the worker's, once attached
    bool s_MayEnd;
    bool s_DetachedCleanly;

    void* Background(void*)
    {
        GetMemoryManager().AttachThread(kScratchBytes);
        QuoraxThread* record = QuoraxThreadAttach(QuoraxDomainGet());
        pthread_mutex_lock(&s_Lock);
        s_Record = record;
        pthread_cond_broadcast(&s_Changed);
        while (!s_MayEnd)
            pthread_cond_wait(&s_Changed, &s_Lock);
        pthread_mutex_unlock(&s_Lock);

        QuoraxThreadDetach(record);
        s_DetachedCleanly = QuoraxThreadCurrent() == nullptr;
        GetMemoryManager().DetachThread();
        return nullptr;
    }
}

int main(int argc, char** argv)
{
    using namespace late_thread_end;
    MemoryManager& manager = GetMemoryManager();
    manager.AttachThread(1024 * 1024);
    ExecuteInitializations();

    char dataFolder[] = "/tmp/morva-quorax-late-thread-XXXXXX";
    Check(mkdtemp(dataFolder) != nullptr, "a temporary data folder");
    const std::string metadataFolder = std::string(dataFolder) + "/Metadata";
    const std::string metadataPath = std::string(dataFolder) + "/" + kQuoraxMetadataFileName;
    mkdir(metadataFolder.c_str(), 0700);
    Check(QuoraxWriteMetadataFile(metadataPath.c_str()), "the metadata file is written");
    QuoraxSetCommandLineArguments(argc, argv);
    QuoraxSetFolders("/data/Managed", dataFolder);
    Check(QuoraxInit("QUORAX Root Domain") != nullptr, "the runtime starts");

    pthread_t worker;
    pthread_create(&worker, nullptr, Background, nullptr);
    pthread_mutex_lock(&s_Lock);
    while (s_Record == nullptr)
        pthread_cond_wait(&s_Changed, &s_Lock);
    pthread_mutex_unlock(&s_Lock);
    Check(manager.FindOwningAllocator(s_Record) == nullptr, "the thread's record is in none of the engine's heaps");

    // The player's order at quit, the worker still attached throughout.
    QuoraxShutdown();
    ExecuteCleanup();
    manager.OnFrameEnd(true);
    manager.DetachThread();
    Check(!manager.IsInitialized() && manager.GetAllocatorCount() == 0, "the main thread's final detach took the heaps down");

    pthread_mutex_lock(&s_Lock);
    s_MayEnd = true;
    pthread_cond_broadcast(&s_Changed);
    pthread_mutex_unlock(&s_Lock);
    pthread_join(worker, nullptr);
    Check(s_DetachedCleanly, "the late thread detaches from the runtime");
    Check(manager.GetAllocatorCount() == 0, "the late detach brings no heap back");

    unlink(metadataPath.c_str());
    rmdir(metadataFolder.c_str());
    rmdir(dataFolder);
    if (s_Failures == 0)
        printf("ScenarioLateThreadEnd: passed\n");
    return s_Failures == 0 ? 0 : 1;
}
