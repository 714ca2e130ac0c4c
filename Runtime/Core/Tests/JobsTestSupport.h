#pragma once
// Helpers of the job tests: gates that hold a job until the test lets it go, jobs that
// record where and in which order they ran, and groups built straight on a JobQueue.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Core/Threads/Thread.h"

namespace jobs_test
{
    using threads_test::WaitUntil;

    // A job that holds its worker until the test opens the gate (or 10 s pass, so that a
    // broken test fails instead of hanging).
    struct Gate
    {
        std::atomic<bool> entered{ false };
        std::atomic<bool> open{ false };
        std::atomic<bool> left{ false };

        static void Job(void* data)
        {
            Gate* gate = (Gate*)data;
            gate->entered = true;
            WaitUntil([gate] { return gate->open.load(); });
            gate->left = true;
        }
        bool WaitEntered() { return WaitUntil([this] { return entered.load(); }); }
        void Open() { open = true; }
    };

    // A gate that several jobs wait on at once; entered counts them.
    struct SharedGate
    {
        std::atomic<int> entered{ 0 };
        std::atomic<bool> open{ false };

        static void Job(void* data)
        {
            SharedGate* gate = (SharedGate*)data;
            ++gate->entered;
            WaitUntil([gate] { return gate->open.load(); });
        }
        bool WaitEntered(int count) { return WaitUntil([this, count] { return entered.load() >= count; }); }
    };

    // Opens a gate from another thread after a delay: for checks that a call blocks.
    class DelayedOpen
    {
    public:
        DelayedOpen(Gate& gate, int milliseconds) : DelayedOpen(gate.open, milliseconds) {}
        DelayedOpen(SharedGate& gate, int milliseconds) : DelayedOpen(gate.open, milliseconds) {}
        DelayedOpen(std::atomic<bool>& open, int milliseconds)
            : m_Thread([&open, milliseconds] {
                std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
                open = true;
            })
        {
        }
        ~DelayedOpen() { m_Thread.join(); }

    private:
        std::thread m_Thread;
    };

    // Every run takes the next sequence number; each job slot keeps its count, its last
    // sequence number and the thread it ran on.
    struct Recorder
    {
        struct Slot
        {
            std::atomic<int> runs{ 0 };
            std::atomic<int> sequence{ -1 };
            std::atomic<ThreadId> thread{ 0 };
        };

        explicit Recorder(int slots) : m_Slots(slots) {}

        void Record(int slot)
        {
            Slot& s = m_Slots[slot];
            s.thread = Thread::GetCurrentThreadID();
            s.sequence = m_Next++;
            ++s.runs;
        }
        Slot& operator[](int slot) { return m_Slots[slot]; }
        int Total()
        {
            int total = 0;
            for (Slot& s : m_Slots)
                total += s.runs;
            return total;
        }

        // A job argument: the recorder and a slot.
        struct Ref
        {
            Recorder* recorder;
            int slot;
        };
        static void Job(void* data)
        {
            Ref* ref = (Ref*)data;
            ref->recorder->Record(ref->slot);
        }
        static void ForEach(void* data, unsigned index)
        {
            ((Recorder*)data)->Record((int)index);
        }

        std::vector<Ref> Refs(int first, int count)
        {
            std::vector<Ref> refs;
            for (int i = 0; i < count; ++i)
                refs.push_back(Ref{ this, first + i });
            return refs;
        }

    private:
        std::atomic<int> m_Next{ 0 };
        std::vector<Slot> m_Slots;
    };

    // One group of the given jobs straight on a queue.
    inline JobFence ScheduleOn(JobQueue& queue, const std::vector<JobFunctionAndData>& jobs, int mode,
                               const JobFence& dependency = JobFence())
    {
        JobGroup* group = queue.CreateJobGroup((int)jobs.size(), dependency);
        size_t i = 0;
        for (JobNode* node = group->FirstJob(); node != nullptr; node = node->NextJob(), ++i)
            node->Set((void*)jobs[i].function, jobs[i].userData, JobNode::kMultiple);
        return queue.ScheduleGroup(group, mode);
    }

    inline JobFence ScheduleOneOn(JobQueue& queue, JobFunc* function, void* data, int mode,
                                  const JobFence& dependency = JobFence())
    {
        return ScheduleOn(queue, { JobFunctionAndData{ function, data } }, mode, dependency);
    }

    // Runs the job system for the tests of one suite.
    class JobSystemSuite : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite() { InitializeJobSystem(); }
        static void TearDownTestSuite() { ShutdownJobSystem(); }
    };
}
