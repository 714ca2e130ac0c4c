/*
 * Runs cloud service jobs on a job queue of its own, created by Start and drained and deleted by
 * Stop. ScheduleJob wraps a function and its user data in a one-job group on that queue. The
 * worker stack size is measured once from the thread-local storage of the loaded modules.
 */
#include "Runtime/Network/Cloud/CloudJobScheduler.h"

#include <link.h>
#include <unistd.h>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace MorvaEngine
{
namespace CloudWebService
{
    namespace
    {
        const size_t kWorkerStackBytes = 32768;
        // The queue's per-thread scratch, as the background worker's.
        const uint64_t kWorkerScratchBytes = 32768;

#if defined(__SANITIZE_ADDRESS__)
        // Address sanitizer enlarges stack frames, so the base stack grows with it.
        const size_t kStackScale = 8;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        const size_t kStackScale = 8;
#else
        const size_t kStackScale = 1;
#endif
#else
        const size_t kStackScale = 1;
#endif

        // Adds up the thread-local segments of one loaded module, with the alignment as room for
        // padding. Returning 0 makes dl_iterate_phdr go on to the next module.
        int AddThreadLocalBlock(dl_phdr_info* info, size_t, void* total)
        {
            for (int i = 0; i < info->dlpi_phnum; ++i)
                if (info->dlpi_phdr[i].p_type == PT_TLS)
                    *static_cast<size_t*>(total) += (size_t)info->dlpi_phdr[i].p_memsz + (size_t)info->dlpi_phdr[i].p_align;
            return 0;
        }

        // The C library carves every thread's thread-local block and guard page out of its
        // stack; the engine's thread-locals alone outgrow 32 KiB, so they come on top.
        size_t MeasureStackBytes()
        {
            size_t threadLocals = 0;
            dl_iterate_phdr(&AddThreadLocalBlock, &threadLocals);
            const size_t page = (size_t)sysconf(_SC_PAGESIZE);
            const size_t total = kWorkerStackBytes * kStackScale + threadLocals + 2 * page;
            // Rounds up to whole pages: with 4096-byte pages, scale 1 and 5000 bytes of
            // thread-locals, 45960 becomes 49152.
            return (total + page - 1) / page * page;
        }
    }

    size_t CloudJobScheduler::GetWorkerStackBytes()
    {
        // Measured at the first call and kept; modules loaded later are not counted.
        static const size_t bytes = MeasureStackBytes();
        return bytes;
    }

    CloudJobScheduler::~CloudJobScheduler()
    {
        if (m_Started)
            Stop();
    }

    bool CloudJobScheduler::Start()
    {
        if (m_Started)
            return false;
        JobQueue* queue = MORVA_NEW(JobQueue, kMemCloudService)(kWorkerThreads, kWorkerScratchBytes, -1, kQueueFlags,
                                                              "CloudJobScheduler", "Worker Thread", GetWorkerStackBytes());
        queue->SetThreadsPriority(kWorkerPriority);
        m_Queue = queue;
        m_Started = true;
        return true;
    }

    bool CloudJobScheduler::Stop()
    {
        if (!m_Started)
            return false;
        // The queue stays reachable while it drains: jobs of the drain schedule follow-ups.
        m_Queue->Shutdown(JobQueue::kQuitWhenIdle);
        // The pointer is cleared only after Shutdown returns, because ScheduleJob reads m_Queue
        // while draining jobs add more.
        JobQueue* queue = m_Queue;
        m_Queue = nullptr;
        MORVA_DELETE(queue, kMemCloudService);
        m_Started = false;
        return true;
    }

    // Call only after Start and before Stop has finished, as m_Queue is used directly.
    bool CloudJobScheduler::ScheduleJob(CloudJobFunction* function, void* userData)
    {
        JobGroup* group = m_Queue->CreateJobGroup(1, m_Queue->GetGlobalDependency());
        group->FirstJob()->Set((void*)function, userData, 0);
        m_Queue->ScheduleGroup(group, kJobScheduleQueued);
        return true;
    }
}
}
