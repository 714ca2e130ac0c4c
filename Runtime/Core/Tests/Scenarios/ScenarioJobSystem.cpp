// The job system's life in a process: started at graphics initialisation with its worker
// threads and then the background workers, used, and stopped at engine shut-down in the
// reverse order, without leaving job-temporary memory behind.
#include <dirent.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Jobs/BackgroundWorker.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace
{
    // Needs no atomic, because Check is called from the main thread only; jobs record what they
    // saw in their own structs, and main checks those afterwards.
    int s_Failures = 0;

    void Check(bool condition, const char* what, int line)
    {
        // A failure is counted and the run goes on, so one run can report several; only the
        // missing queues in main end it early.
        if (!condition)
        {
            printf("FAILED (line %d): %s\n", line, what);
            ++s_Failures;
        }
    }
#define CHECK(condition) Check((condition), #condition, __LINE__)

    // Guards s_Log in OnLog, in LogMentions and in the release at the end of main, whichever
    // thread a message is logged from.
    std::mutex s_LogMutex;
    std::vector<std::string> s_Log;
    void OnLog(const core::string& message, const core::string&, int, bool)
    {
        std::lock_guard<std::mutex> lock(s_LogMutex);
        s_Log.push_back(message.c_str());
    }
    bool LogMentions(const char* text)
    {
        std::lock_guard<std::mutex> lock(s_LogMutex);
        for (const std::string& message : s_Log)
            if (message.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Threads of this process by kernel name.
    int CountThreadsNamed(const char* name)
    {
        // Counts by reading each task's comm file. The result is -1 when the task directory can't
        // be opened, which equals no expected count, so even a check for 0 fails instead of
        // passing unnoticed.
        int count = 0;
        DIR* tasks = opendir("/proc/self/task");
        if (tasks == nullptr)
            return -1;
        while (dirent* entry = readdir(tasks))
        {
            if (entry->d_name[0] == '.')
                continue;
            char path[300];
            snprintf(path, sizeof(path), "/proc/self/task/%s/comm", entry->d_name);
            // A thread may end between readdir and this open; its file is then gone and the entry
            // is simply not counted.
            if (FILE* file = fopen(path, "r"))
            {
                char comm[32] = {};
                if (fgets(comm, sizeof(comm), file) != nullptr)
                {
                    // The kernel ends comm with a newline, which would make the strcmp fail for
                    // every thread.
                    comm[strcspn(comm, "\n")] = '\0';
                    if (strcmp(comm, name) == 0)
                        ++count;
                }
                fclose(file);
            }
        }
        closedir(tasks);
        return count;
    }

    // The condition is tested before the deadline, so it runs at least once and an already true
    // one returns without sleeping. A timeout gives false, which the surrounding CHECK reports.
    template<class Condition>
    bool WaitUntil(Condition condition, double seconds = 10.0)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    // What a job saw of the thread it ran on.
    struct Probe
    {
        char name[32] = {};
        size_t scratchBytes = 0;
        // Starts as true, so a job that never ran fails the check for having run off the main
        // thread.
        bool onMainThread = true;

        static void Job(void* data)
        {
            Probe* probe = (Probe*)data;
            pthread_getname_np(pthread_self(), probe->name, sizeof(probe->name));
            // Without a scratch allocator on the thread scratchBytes stays 0 and matches neither
            // expected size.
            if (StackAllocator* scratch = TLSAllocator<StackAllocator>::GetCurrentThreadAllocator())
                probe->scratchBytes = scratch->GetReservedBytes();
            probe->onMainThread = Thread::CurrentThreadIsMainThread();
        }
    };

    struct Callback
    {
        std::vector<int>* order;
        int value;
        static void Run(void* data)
        {
            Callback* c = (Callback*)data;
            // Appends without a lock, which holds only as long as callbacks run on the thread that
            // also reads the vector.
            c->order->push_back(c->value);
        }
    };

    // A background job that is still queued when shut-down starts: while it drains, the
    // main queue must still take and run its job.
    struct LateBackgroundJob
    {
        std::atomic<bool> mainQueueWasThere{ false };
        std::atomic<bool> mainJobRan{ false };

        static void MainJob(void* data) { ((LateBackgroundJob*)data)->mainJobRan = true; }
        static void Job(void* data)
        {
            LateBackgroundJob* self = (LateBackgroundJob*)data;
            // Keeps the job busy long enough for main to get into ShutdownJobSystem before the
            // queue is looked up.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            self->mainQueueWasThere = GetJobQueue() != nullptr;
            // With the queue gone nothing is scheduled, and both flags stay false for main to
            // report.
            if (!self->mainQueueWasThere)
                return;
            JobFence fence;
            ScheduleJob(fence, MainJob, self);
            // Waiting here keeps MainJob from outliving this job, so self is still valid when it
            // writes its flag.
            SyncFence(fence);
        }
    };

    void Nothing(void*) {}
    // The counter is atomic because items of one or several for-each jobs can run at the same
    // time. The index is not needed.
    void Item(void* data, unsigned) { ++*(std::atomic<int>*)data; }
}

int main(int argc, char** argv)
{
    SetupArgv(argc, argv);
    MemoryManager& memory = GetMemoryManager();
    // The main thread's first attach creates the engine's allocators, so it comes before the
    // initialisations and everything that allocates through them.
    memory.AttachThread(1024 * 1024);
    ExecuteInitializations();
    GetEngineCallbacks().logCallbacks.Register(OnLog);

    CHECK(GetJobQueue() == nullptr && GetBackgroundWorker() == nullptr);
    CHECK(!TryExecuteOneJob());

    // Graphics initialisation starts the job system.
    InitializeJobSystem();
    JobQueue* queue = GetJobQueue();
    BackgroundWorker* background = GetBackgroundWorker();
    CHECK(queue != nullptr && background != nullptr);
    // Everything below dereferences both pointers, so here a failed check can't just be counted.
    if (queue == nullptr || background == nullptr)
        return 1;

    int processors = GetProcessorCount();
    // One processor is left for the main thread, within 1 to 128 workers: 8 processors give 7, 200
    // give 128, and a single one gives 0, raised to 1 below.
    int expectedWorkers = processors - 1 > 128 ? 128 : processors - 1;
    if (expectedWorkers < 1)
        expectedWorkers = 1;
    CHECK(queue->GetThreadCount() == expectedWorkers);
    CHECK(GetJobQueueThreadCount() == expectedWorkers);
    CHECK(strcmp(queue->GetQueueName(), "Morva Job System") == 0);
    for (int i = 0; i < queue->GetThreadCount(); ++i)
    {
        CHECK(strcmp(queue->GetThread(i).GetName(), "Worker Thread") == 0);
        CHECK(queue->GetThread(i).GetTemporaryAllocatorSize() == 262144);
        CHECK(queue->GetThread(i).GetPriority() == kThreadPriorityNormal);
    }
    JobQueue& backgroundQueue = background->GetQueue();
    CHECK(backgroundQueue.GetThreadCount() == 16);
    for (int i = 0; i < backgroundQueue.GetThreadCount(); ++i)
    {
        CHECK(strcmp(backgroundQueue.GetThread(i).GetName(), "BackgroundWorker") == 0);
        CHECK(backgroundQueue.GetThread(i).GetTemporaryAllocatorSize() == 32768);
        CHECK(backgroundQueue.GetThread(i).GetPriority() == kThreadPriorityLow);
    }
    CHECK(WaitUntil([&] { return CountThreadsNamed("Worker Thread") == expectedWorkers; }));
    // Linux keeps 15 characters of a thread name, so the 16 of "BackgroundWorker" lose the last
    // one. The count is polled since a new thread may not have named itself yet.
    CHECK(WaitUntil([] { return CountThreadsNamed("BackgroundWorke") == 16; }));

    // A job of each queue, on one of its own threads with that thread's scratch stack.
    // Polled rather than waited on, so that the main thread does not run them itself.
    Probe mainProbe;
    JobFence mainFence;
    ScheduleJob(mainFence, Probe::Job, &mainProbe);
    Probe backgroundProbe;
    JobFence backgroundFence = background->ScheduleJob(Probe::Job, &backgroundProbe);
    CHECK(WaitUntil([&] { return IsFenceDone(mainFence) && IsFenceDone(backgroundFence); }));
    CHECK(strcmp(mainProbe.name, "Worker Thread") == 0 && !mainProbe.onMainThread);
    CHECK(mainProbe.scratchBytes == 262144);
    CHECK(strcmp(backgroundProbe.name, "BackgroundWorke") == 0 && !backgroundProbe.onMainThread);
    CHECK(backgroundProbe.scratchBytes == 32768);
    SyncFence(mainFence);

    // A frame's worth of work: a fence list in job-temporary memory, a batch, callbacks.
    std::atomic<int> items{ 0 };
    JobFence listFence;
    CreateFenceList(listFence, 4);
    // Four entries of 25 items each make the 100 checked below. The list is closed before any job
    // depends on it.
    for (int i = 0; i < 4; ++i)
        AddForEachToFenceList(listFence, Item, &items, 25, JobFence());
    CloseFenceList(listFence);
    JobFence batchFences[10];
    {
        // The inner block destroys the dispatcher before the first of its fences is waited on.
        JobBatchDispatcher batch(0, JobBatchDispatcher::kBatchPerWorker);
        for (JobFence& fence : batchFences)
            batch.ScheduleJobDepends(fence, Nothing, nullptr, listFence);
    }
    for (JobFence& fence : batchFences)
        SyncFence(fence);
    SyncFence(listFence);
    CHECK(items == 100);

    std::vector<int> order;
    Callback first{ &order, 1 }, second{ &order, 2 }, dropped{ &order, 3 };
    background->PostToMainThread(Callback::Run, &first);
    background->PostToMainThread(Callback::Run, &second);
    // Posting only queues the callbacks; they run here, on the calling thread and in the order
    // posted, giving 1, 2.
    background->ExecuteMainThreadJobs();
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // in the braces.
    CHECK(order == (std::vector<int>{ 1, 2 }));
    // The job-temporary allocator complains about blocks more than 4 frames old, so six frame ends
    // are enough to expose one left by the fence list or the batch.
    for (int frame = 0; frame < 6; ++frame)
        memory.OnFrameEnd(false);

    // Engine shut-down: background worker first, then the main queue.
    background->PostToMainThread(Callback::Run, &dropped);
    LateBackgroundJob late;
    // The returned fence is dropped, so only the shut-down waits for this job. It has to, as late
    // lives on this stack and is read right after.
    background->ScheduleJob(LateBackgroundJob::Job, &late);
    ShutdownJobSystem();
    CHECK(late.mainQueueWasThere && late.mainJobRan);
    CHECK(order == (std::vector<int>{ 1, 2 }));  // the callback posted last was dropped
    CHECK(GetJobQueue() == nullptr && GetBackgroundWorker() == nullptr);
    CHECK(!TryExecuteOneJob());
    // Checked once without polling: the threads must already be gone when ShutdownJobSystem
    // returns.
    CHECK(CountThreadsNamed("Worker Thread") == 0);
    CHECK(CountThreadsNamed("BackgroundWorke") == 0);

    ExecuteCleanup();
    // The final frame end logs job-temporary blocks that remain, so OnLog stays registered until
    // the log has been searched.
    memory.OnFrameEnd(true);
    CHECK(!LogMentions("JobTempAlloc"));
    GetEngineCallbacks().logCallbacks.Unregister(OnLog);
    // The scenario's own heap blocks go back while the engine heap still takes them: once
    // the main thread has detached, frees of its blocks are ignored.
    std::vector<int>().swap(order);
    {
        std::lock_guard<std::mutex> lock(s_LogMutex);
        // Swapping with an empty vector gives the buffer back, whereas clear() would keep the
        // capacity allocated.
        std::vector<std::string>().swap(s_Log);
    }
    memory.DetachThread();

    if (s_Failures != 0)
    {
        printf("%d check(s) failed\n", s_Failures);
        return 1;
    }
    printf("job system: all checks passed\n");
    return 0;
}
