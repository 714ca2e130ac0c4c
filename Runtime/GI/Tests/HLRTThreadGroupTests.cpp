/*
 * Runs the GI worker threads for real and checks how many there are, that handed-out work is
 * finished on return, and what they print to the console. A scoped replacement of the process
 * arguments switches the verbose output on or off, and a console capture collects the lines for
 * counting. The last test puts a thread group under the kit's update manager and takes it through
 * a solve step, the making of a system and the shutdown.
 */
#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/GI/Tests/GITestSupport.h"

namespace hlrt_thread_group_tests
{
    using gi_test::ConsoleCapture;

    // The process arguments for the scope ("test" then the given ones), restored after.
    class ScopedHlrtArguments
    {
    public:
        explicit ScopedHlrtArguments(std::vector<const char*> arguments)
            : m_Saved(GetArgv(), GetArgv() + GetArgc()), m_Arguments(std::move(arguments))
        {
            // The first argument is the program's name, so options start at index 1. The insert
            // may move the storage, so data() is taken after it.
            m_Arguments.insert(m_Arguments.begin(), "test");
            SetupArgv((int)m_Arguments.size(), m_Arguments.data());
        }
        // The process keeps the array it is handed: the restored one must outlive the scope.
        ~ScopedHlrtArguments()
        {
            static std::vector<const char*> s_Restored;
            s_Restored = m_Saved;
            SetupArgv((int)s_Restored.size(), s_Restored.data());
        }

    private:
        // Pointers are copied, not text, so the strings must outlive the scope; the tests here
        // pass literals.
        std::vector<const char*> m_Saved;
        // The process points into this array until the destructor runs, so it must not be changed
        // after the constructor.
        std::vector<const char*> m_Arguments;
    };

    TEST(GIWorkerThreadCount, FollowsTheUsageShareOfTheProcessors)
    {
        struct Case { int32_t processors, usage, expected; };
        // The share is rounded down and kept between 1 and the processor count: 8 at 30 percent is
        // 2.4, so 2; 4 at 250 percent stays 4; zero and negative shares still give 1.
        const Case cases[] = {
            {4, 25, 1}, {4, 50, 2}, {4, 75, 3}, {4, 100, 4},
            {4, 0, 1}, {4, -20, 1}, {1, 100, 1}, {4, 250, 4}, {8, 30, 2},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, WorkerThreadCountForUsage(c.processors, c.usage)) << c.processors << " at " << c.usage;
        // The usage comes from the current settings here, so only the lower bound is certain.
        EXPECT_GE(CalculateWorkerThreadCount(4), 1);
    }

    // The counter is shared by the workers and so is atomic; steps belongs to one item and is a
    // plain int.
    struct Work
    {
        std::atomic<int>* done;
        int steps;
    };
    // Returning true asks to be called again. With steps at 3 it returns true twice, then adds one
    // to done and returns false, so an item that is run to its end counts once.
    bool RunWork(void* data)
    {
        Work& w = *static_cast<Work*>(data);
        Thread::Sleep(0.001);
        if (--w.steps > 0)
            return true;
        w.done->fetch_add(1);
        return false;
    }

    TEST(GIThreadGroup, StopWithoutStartDoesNothingAndExecuteWaitsForEveryWorker)
    {
        // Thread ids are printed only when asked for.
        ScopedHlrtArguments verbose({"-verbose"});
        HLRTThreadGroup* group = CreateThreadGroup(3);
        group->Stop();
        // The count is the one asked for at creation, not the number of running threads: none has
        // been started yet.
        EXPECT_EQ(3, group->GetNumThreads());
        ConsoleCapture console;
        group->Start();
        ASSERT_NE(nullptr, group->GetWorkerThread(2));
        EXPECT_STREQ("EnlightenWorker", group->GetWorkerThread(0)->GetName());

        std::atomic<int> done{0};
        Work work[3] = {{&done, 3}, {&done, 1}, {&done, 5}};
        const gikit::Task tasks[3] = {{RunWork, &work[0], nullptr}, {RunWork, &work[1], nullptr}, {RunWork, &work[2], nullptr}};
        group->Execute(tasks);
        // Read straight after Execute with no wait of its own, so it reaches 3 only if Execute
        // held on for the slowest item, which takes five steps.
        EXPECT_EQ(3, done.load());
        work[0].steps = work[1].steps = work[2].steps = 1;
        group->Execute(tasks);
        EXPECT_EQ(6, done.load());

        // Start on a running group joins the old workers first.
        group->Start();
        EXPECT_NE(nullptr, group->GetWorkerThread(0));
        group->Execute(tasks);
        EXPECT_EQ(9, done.load());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(kThreadPriorityBelowNormal, group->GetWorkerThread(i)->GetPriority());
        group->Release();

        const std::vector<std::string> lines = console.Lines();
        int setups = 0, workers = 0;
        for (const std::string& line : lines)
        {
            // Matches the line by its start and end because the thread id between them varies; the
            // size test keeps size() - 17 from wrapping below zero.
            if (line == "Setting up 3 worker threads for Enlighten.\n")
                ++setups;
            else if (line.rfind("  Thread -> id: ", 0) == 0 && line.size() > 20 &&
                     line.compare(line.size() - 17, 17, " -> priority: 1 \n") == 0)
                ++workers;
        }
        // Two calls of Start give two setup lines, and three workers each time give six thread
        // lines.
        EXPECT_EQ(2, setups);
        EXPECT_EQ(6, workers);
    }

    TEST(GIThreadGroup, WorkersNameNoThreadIdWithoutVerbose)
    {
        ScopedHlrtArguments plain({});
        ConsoleCapture console;
        HLRTThreadGroup* group = CreateThreadGroup(2);
        group->Start();
        // Shows that workers do exist, so the lack of id lines below is not for want of threads.
        ASSERT_NE(nullptr, group->GetWorkerThread(1));
        group->Stop();
        group->Release();
        int setups = 0;
        for (const std::string& line : console.Lines())
        {
            EXPECT_EQ(std::string::npos, line.find("Thread -> id")) << line;
            setups += line == "Setting up 2 worker threads for Enlighten.\n";
        }
        EXPECT_EQ(1, setups);
    }

    TEST(GIHLRTManager, RunsSolveStepsOnTheGroupAndMakesAtlasedSystems)
    {
        ConsoleCapture console;
        gikit::UpdateManagerProperties properties;
        properties.m_ThreadGroup = CreateThreadGroup(2);
        properties.m_Threaded = true;
        HLRTManager* manager = HLRTManager::Create(properties);
        ASSERT_NE(nullptr, manager);
        ASSERT_TRUE(manager->IsThreaded()) << "the engine's thread factory is installed";
        manager->Update();
        // The update is queued for the worker side, so the commands are flushed before the
        // completed steps are counted.
        manager->FlushCommands();
        EXPECT_EQ(1, manager->GetCompletedSolveSteps());

        gikit::InputWorkspace workspace;
        gikit::PrecomputedVisibilityData visibility;
        gikit::BaseSystem* system = manager->CreateSystem(&workspace, &visibility);
        AtlasedSystem* atlased = dynamic_cast<AtlasedSystem*>(system);
        ASSERT_NE(nullptr, atlased);
        EXPECT_EQ(nullptr, atlased->GetAtlas()) << "no atlas record until its outputs are prepared";
        // The system lies in memory from the kit's aligned allocator, so it is destroyed by an
        // explicit destructor call and then freed with FreeAligned; delete would use the wrong
        // allocator.
        system->~BaseSystem();
        gikit::FreeAligned(system);
        // The worker is shut down before the manager is released, so it is not still running on an
        // object being destroyed.
        manager->ShutdownWorker();
        manager->Release();
    }
}
