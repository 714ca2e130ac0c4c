#include "Platform/GIKit/GIUpdateManager.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "Platform/GIKit/GIKitThreads.h"

namespace gikit
{
    namespace
    {
        const ThreadFactory* s_ThreadFactory = nullptr;

        void DestroyCommand(Command* command)
        {
            command->~Command();
            FreeAligned(command);
        }

        template<class F>
        class FunctionCommand : public Command
        {
        public:
            explicit FunctionCommand(F f) : m_Function(f) {}
            void Execute(BaseUpdateManager& manager) override { m_Function(manager); }
        private:
            F m_Function;
        };
    }

    void SetThreadFactory(const ThreadFactory* factory) { s_ThreadFactory = factory; }

    struct UpdateManagerState
    {
        std::mutex mutex;
        std::condition_variable wake;   // worker: a command or the quit request
        std::condition_variable idle;   // owner: the queue ran empty
        std::deque<Command*> queue;
        int executing = 0;
        bool quit = false;
        void* thread = nullptr;
        ThreadFactory factory = {nullptr, nullptr};

        static void WorkerEntry(void* argument)
        {
            BaseUpdateManager& manager = *static_cast<BaseUpdateManager*>(argument);
            UpdateManagerState& state = *manager.m_State;
            std::unique_lock<std::mutex> lock(state.mutex);
            for (;;)
            {
                state.wake.wait(lock, [&] { return state.quit || !state.queue.empty(); });
                if (state.queue.empty())
                    return;  // quit with nothing left
                Command* command = state.queue.front();
                state.queue.pop_front();
                ++state.executing;
                lock.unlock();
                command->Execute(manager);
                DestroyCommand(command);
                lock.lock();
                --state.executing;
                if (state.queue.empty() && state.executing == 0)
                    state.idle.notify_all();
            }
        }
    };

    BaseUpdateManager::BaseUpdateManager(const UpdateManagerProperties& properties)
        : m_State(new UpdateManagerState()), m_WorkerProperties(properties.m_WorkerProperties)
    {
        if (properties.m_Threaded && s_ThreadFactory && s_ThreadFactory->start && s_ThreadFactory->join)
        {
            m_State->factory = *s_ThreadFactory;
            m_State->thread = m_State->factory.start(UpdateManagerState::WorkerEntry, this, "GIUpdateWorker");
        }
    }

    BaseUpdateManager::~BaseUpdateManager()
    {
        ShutdownWorker();
        delete m_State;
    }

    void BaseUpdateManager::Release()
    {
        this->~BaseUpdateManager();
        FreeAligned(this);
    }

    bool BaseUpdateManager::IsThreaded() const
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        return m_State->thread != nullptr;
    }

    void BaseUpdateManager::EnqueueCommand(Command* command)
    {
        if (!command)
            return;
        {
            std::lock_guard<std::mutex> lock(m_State->mutex);
            if (m_State->thread)
            {
                m_State->queue.push_back(command);
                m_State->wake.notify_one();
                return;
            }
        }
        command->Execute(*this);
        DestroyCommand(command);
    }

    bool BaseUpdateManager::CanStartUpdate()
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        return m_State->queue.empty() && m_State->executing == 0;
    }

    void BaseUpdateManager::FlushCommands()
    {
        std::unique_lock<std::mutex> lock(m_State->mutex);
        m_State->idle.wait(lock, [&] { return !m_State->thread || (m_State->queue.empty() && m_State->executing == 0); });
    }

    void BaseUpdateManager::ShutdownWorker()
    {
        void* thread = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_State->mutex);
            if (!m_State->thread)
                return;
            m_State->quit = true;
            m_State->wake.notify_one();
            thread = m_State->thread;
        }
        // The worker drains the queue before it ends.
        m_State->factory.join(thread);
        std::lock_guard<std::mutex> lock(m_State->mutex);
        m_State->thread = nullptr;
        m_State->idle.notify_all();
    }

    void BaseUpdateManager::Update()
    {
        auto step = [](BaseUpdateManager& manager) { manager.SolveStep(); };
        Enqueue<FunctionCommand<decltype(step)>>(step);
    }

    void BaseUpdateManager::SetWorkerProperties(const UpdateManagerWorkerProperties& properties)
    {
        auto set = [properties](BaseUpdateManager& manager) { manager.m_WorkerProperties = properties; };
        Enqueue<FunctionCommand<decltype(set)>>(set);
    }

    void BaseUpdateManager::SetUpdateCounter(int32_t counter)
    {
        auto set = [counter](BaseUpdateManager& manager) { manager.m_UpdateCounter = counter; };
        Enqueue<FunctionCommand<decltype(set)>>(set);
    }

    BaseSystem* BaseUpdateManager::CreateSystem(const InputWorkspace* workspace, const PrecomputedVisibilityData* visibility)
    {
        if (!workspace || !visibility)
            return nullptr;
        void* memory = AllocateAligned(sizeof(BaseSystem), alignof(BaseSystem), "BaseSystem");
        return memory ? new (memory) BaseSystem(workspace, visibility) : nullptr;
    }

    void BaseUpdateManager::SolveStep()
    {
        for (int i = 0; i < m_WorkerProperties.m_SolveStepsPerUpdate; ++i)
            ++m_CompletedSolveSteps;
    }

    MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties)
        : CpuUpdateManager(properties), m_ThreadGroup(properties.m_ThreadGroup)
    {
        if (m_ThreadGroup)
            m_ThreadGroup->Start();
    }

    MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager()
    {
        // The worker may still hand steps to the group: it ends before the group stops.
        ShutdownWorker();
        if (m_ThreadGroup)
        {
            m_ThreadGroup->Stop();
            m_ThreadGroup->Release();
        }
    }

    namespace
    {
        struct SolveSlice
        {
            int32_t remaining;
        };
        bool RunSolveSlice(void* data)
        {
            SolveSlice& slice = *static_cast<SolveSlice*>(data);
            return --slice.remaining > 0;
        }
    }

    void MultithreadCpuUpdateManager::SolveStep()
    {
        BaseUpdateManager::SolveStep();
        if (!m_ThreadGroup)
            return;
        const int32_t count = m_ThreadGroup->GetNumThreads();
        if (count <= 0)
            return;
        // One slice per worker; the registered objects' work joins these slices.
        Task* tasks = static_cast<Task*>(AllocateAligned(sizeof(Task) * size_t(count), alignof(Task), "solve tasks"));
        SolveSlice* slices = static_cast<SolveSlice*>(AllocateAligned(sizeof(SolveSlice) * size_t(count), alignof(SolveSlice), "solve slices"));
        if (tasks && slices)
        {
            for (int32_t i = 0; i < count; ++i)
            {
                slices[i].remaining = 1;
                tasks[i] = Task{RunSolveSlice, &slices[i], nullptr};
            }
            m_ThreadGroup->Execute(tasks);
        }
        FreeAligned(tasks);
        FreeAligned(slices);
    }
}
