#pragma once
// [SECTION] The kit's update manager core. Requests are commands: while the manager's worker
// runs threaded they are queued and the worker executes them in order; in immediate mode
// (no thread factory installed, or threading not asked for) each runs at once on the
// caller's thread. An update is one command: it starts the next solve step unless the
// previous one still runs (CanStartUpdate answers false while earlier commands wait).
//
// The worker thread is started through the thread factory the engine installs
// (SetThreadFactory), so it runs on an engine thread. The multithreaded manager hands its
// solve work to the thread group of its construction properties, which it starts at
// construction and stops and releases at destruction.
//
// Systems, probe sets, lights and the environment are registered through commands of the
// runtime built over this core; CreateSystem is the factory slot subclasses replace.
// Threads: every public call from one owner thread; commands run on the worker.

#include <new>
#include <stdint.h>

#include "Platform/GIKit/GIKit.h"

namespace gikit
{
    class IThreadGroup;
    class BaseUpdateManager;
    struct UpdateManagerState;

    struct ThreadFactory
    {
        // Starts entry(argument) on a new thread named name; null when it could not.
        void* (*start)(void (*entry)(void*), void* argument, const char* name);
        void (*join)(void* thread);  // waits for the thread to end and frees it
    };
    // Null removes it: managers made afterwards run immediate.
    void SetThreadFactory(const ThreadFactory* factory);

    struct UpdateManagerWorkerProperties
    {
        int32_t m_SolveStepsPerUpdate = 1;
        float m_TargetMilliseconds = 0.0f;  // 0: no time target
    };

    struct UpdateManagerProperties
    {
        IThreadGroup* m_ThreadGroup = nullptr;  // owned by the manager from construction
        bool m_Threaded = true;                 // a worker thread when a factory is installed
        UpdateManagerWorkerProperties m_WorkerProperties;
    };

    class Command
    {
    public:
        virtual ~Command() {}
        virtual void Execute(BaseUpdateManager& manager) = 0;
    };

    // The systems the manager solves; the runtime's systems derive from it.
    class BaseSystem
    {
    public:
        BaseSystem(const InputWorkspace* workspace, const PrecomputedVisibilityData* visibility)
            : m_InputWorkspace(workspace), m_Visibility(visibility) {}
        virtual ~BaseSystem() {}
        Guid GetId() const { return m_InputWorkspace ? m_InputWorkspace->m_SystemId : Guid(); }
        const InputWorkspace* GetInputWorkspace() const { return m_InputWorkspace; }
        const PrecomputedVisibilityData* GetVisibility() const { return m_Visibility; }
        int32_t GetUpdateCounter() const { return m_UpdateCounter; }
        void SetUpdateCounter(int32_t counter) { m_UpdateCounter = counter; }

    private:
        const InputWorkspace* m_InputWorkspace;
        const PrecomputedVisibilityData* m_Visibility;
        int32_t m_UpdateCounter = 0;
    };

    class IUpdateManager
    {
    public:
        virtual void Release() = 0;
        virtual ~IUpdateManager() {}
        virtual void Update() = 0;
        virtual bool CanStartUpdate() = 0;
        virtual void FlushCommands() = 0;
        virtual void ShutdownWorker() = 0;
        virtual void SetWorkerProperties(const UpdateManagerWorkerProperties& properties) = 0;
        virtual void SetUpdateCounter(int32_t counter) = 0;
        // The system factory: a new, unregistered system for the workspace, or null.
        virtual BaseSystem* CreateSystem(const InputWorkspace* workspace, const PrecomputedVisibilityData* visibility) = 0;
    };

    class BaseUpdateManager : public IUpdateManager
    {
    public:
        explicit BaseUpdateManager(const UpdateManagerProperties& properties);
        ~BaseUpdateManager() override;  // shuts the worker down, runs what was queued
        BaseUpdateManager(const BaseUpdateManager&) = delete;
        BaseUpdateManager& operator=(const BaseUpdateManager&) = delete;

        // For managers made through the kit's allocator: destroys and frees.
        void Release() override;
        void Update() override;
        bool CanStartUpdate() override;
        void FlushCommands() override;
        void ShutdownWorker() override;
        void SetWorkerProperties(const UpdateManagerWorkerProperties& properties) override;
        void SetUpdateCounter(int32_t counter) override;
        BaseSystem* CreateSystem(const InputWorkspace* workspace, const PrecomputedVisibilityData* visibility) override;

        // Takes the command (allocated through the kit's allocator, freed after it ran).
        void EnqueueCommand(Command* command);
        template<class T, class... Args>
        void Enqueue(Args&&... args)
        {
            void* memory = AllocateAligned(sizeof(T), alignof(T), "UpdateManager command");
            if (memory)
                EnqueueCommand(new (memory) T(static_cast<Args&&>(args)...));
        }

        bool IsThreaded() const;
        // Worker side: what commands see.
        const UpdateManagerWorkerProperties& GetWorkerProperties() const { return m_WorkerProperties; }
        int32_t GetUpdateCounter() const { return m_UpdateCounter; }
        int64_t GetCompletedSolveSteps() const { return m_CompletedSolveSteps; }

    protected:
        // One solve step over the registered objects (worker side).
        virtual void SolveStep();

    private:
        friend struct UpdateManagerState;
        UpdateManagerState* m_State;
        UpdateManagerWorkerProperties m_WorkerProperties;  // worker side
        int32_t m_UpdateCounter = 0;                       // worker side
        int64_t m_CompletedSolveSteps = 0;                 // worker side
    };

    class CpuUpdateManager : public BaseUpdateManager
    {
    public:
        using BaseUpdateManager::BaseUpdateManager;
    };

    // Solve steps run on the construction properties' thread group.
    class MultithreadCpuUpdateManager : public CpuUpdateManager
    {
    public:
        explicit MultithreadCpuUpdateManager(const UpdateManagerProperties& properties);
        ~MultithreadCpuUpdateManager() override;
        IThreadGroup* GetThreadGroup() const { return m_ThreadGroup; }

    protected:
        void SolveStep() override;

    private:
        IThreadGroup* m_ThreadGroup;
    };
}
