/*
 * Keeps the registered systems, probe sets, lights and environments, and solves them step by step.
 * Changes and solve steps travel as commands through one queue, run in order by a worker thread,
 * or at once on the calling thread when there is no worker. Update ties it together: it waits for
 * the queue to run empty, writes the last results out and queues the next step. The registry has
 * no lock of its own; commands use it while they run, and the owner only after FlushCommands,
 * which relies on one thread making the calls. The multithreaded manager spreads the items of a
 * step over a thread group.
 */
#include "Platform/GIKit/GIUpdateManager.h"

#include <math.h>
#include <string.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "Platform/GIKit/GIKitThreads.h"

namespace gikit
{
    namespace
    {
        const ThreadFactory* s_ThreadFactory = nullptr;

        // Commands live in kit memory, so the destructor is called by hand and the memory goes
        // back through FreeAligned; delete would hand it to the wrong heap.
        void DestroyCommand(Command* command)
        {
            command->~Command();
            FreeAligned(command);
        }

        // Wraps a lambda as a command. It may run after the function that queued it has returned,
        // so the lambda must capture by value; a captured reference to a local would dangle.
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

    // Keeps just the pointer, so the factory has to stay alive while managers are being
    // constructed. Managers that already exist are not affected.
    void SetThreadFactory(const ThreadFactory* factory) { s_ThreadFactory = factory; }

    // For objects built by placement new in memory from AllocateAligned; null is ignored.
    template<class T>
    void DestroyKitObject(T* object)
    {
        if (!object)
            return;
        object->~T();
        FreeAligned(object);
    }

    struct EnvironmentValue
    {
        // In the pending map, false marks an environment to be erased at the next refresh.
        bool set = false;
        float average[3] = {0, 0, 0};
    };

    // Everything registered; worker side once made (the owner reads it only after a flush).
    struct KitRegistry
    {
        // The maps iterate in Guid order, so the solve items and the sums over the lights keep the
        // same order from step to step. Unchanged input therefore gives bit-identical results,
        // which StoreSolve needs to recognise them.
        std::map<Guid, BaseSystem*> systems;
        std::map<Guid, BaseProbeSet*> probeSets;
        std::map<Guid, StoredLight> lights;
        std::map<Guid, EnvironmentValue> environments;
        std::map<Guid, EnvironmentValue> pendingEnvironments;  // until the refresh
        std::vector<BaseSystem*> removedSystems;                // destroyed by the next update
        std::vector<BaseProbeSet*> removedProbeSets;
        // The current solve step's work: systems first, then probe sets.
        std::vector<BaseSystem*> solveSystems;
        std::vector<BaseProbeSet*> solveProbeSets;
        // Copied once per step, so the solving threads share a flat list that does not change
        // under them.
        std::vector<StoredLight> solveLights;

        // Needs an idle worker, because a running command could still hold a pointer to one of
        // these objects. Update flushes before it calls this, and the manager's destructor has
        // ended the worker by then.
        void DestroyRemoved()
        {
            for (BaseSystem* system : removedSystems)
                DestroySystem(system);
            removedSystems.clear();
            for (BaseProbeSet* probeSet : removedProbeSets)
                BaseUpdateManager::DestroyProbeSet(probeSet);
            removedProbeSets.clear();
        }
        // The solution space goes with its system. Whoever destroys a space earlier has to clear
        // the system's pointer first, as ReleaseSolutionSpaces does, or it would be destroyed
        // twice.
        static void DestroySystem(BaseSystem* system)
        {
            if (!system)
                return;
            DestroyKitObject(system->GetSolutionSpace(system->GetCurrentSolutionSpaceIndex()));
            system->~BaseSystem();
            FreeAligned(system);
        }
        // Adds what is still registered to the objects already waiting for removal, so both end
        // the same way.
        void DestroyAll()
        {
            for (auto& entry : systems)
                removedSystems.push_back(entry.second);
            for (auto& entry : probeSets)
                removedProbeSets.push_back(entry.second);
            systems.clear();
            probeSets.clear();
            DestroyRemoved();
        }
        // The environment average an object sees; zero without one.
        void EnvironmentOf(const Guid& id, float out[3]) const
        {
            out[0] = out[1] = out[2] = 0.0f;
            auto it = environments.find(id);
            if (it != environments.end() && it->second.set)
                memcpy(out, it->second.average, sizeof(float) * 3);
        }
    };

    struct UpdateManagerState
    {
        // Guards the queue, executing, quit and thread. The factory needs no guard: it is set
        // before the worker starts and stays as it is.
        std::mutex mutex;
        std::condition_variable wake;   // worker: a command or the quit request
        std::condition_variable idle;   // owner: the queue ran empty
        std::deque<Command*> queue;
        // Counts the command that has left the queue but not yet finished; without it an empty
        // queue would pass for an idle worker.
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
                // Quit takes effect only on an empty queue, so commands queued before the shutdown
                // still run and are freed.
                if (state.queue.empty())
                    return;  // quit with nothing left
                Command* command = state.queue.front();
                state.queue.pop_front();
                // Raised under the same lock as the pop, so there is no moment at which the queue
                // is empty and the command uncounted.
                ++state.executing;
                // The lock is dropped for the run, so the owner can go on queueing during a long
                // solve step.
                lock.unlock();
                command->Execute(manager);
                // Destroyed before the count falls, so a finished flush also means that the data
                // captured by the commands is gone.
                DestroyCommand(command);
                lock.lock();
                --state.executing;
                if (state.queue.empty() && state.executing == 0)
                    state.idle.notify_all();
            }
        }
    };

    BaseUpdateManager::BaseUpdateManager(const UpdateManagerProperties& properties)
        : m_State(new UpdateManagerState()), m_Registry(new KitRegistry()), m_WorkerProperties(properties.m_WorkerProperties)
    {
        // If the caller wants no thread, or the factory or one of its functions is missing, thread
        // stays null and commands run inside EnqueueCommand.
        if (properties.m_Threaded && s_ThreadFactory && s_ThreadFactory->start && s_ThreadFactory->join)
        {
            // A copy, so that the join uses the same factory that started the thread, even after
            // SetThreadFactory has changed it.
            m_State->factory = *s_ThreadFactory;
            m_State->thread = m_State->factory.start(UpdateManagerState::WorkerEntry, this, "GIUpdateWorker");
        }
    }

    // The worker must end first, since its remaining commands still use the registry. Objects
    // still registered belong to the manager and are destroyed with it.
    BaseUpdateManager::~BaseUpdateManager()
    {
        ShutdownWorker();
        m_Registry->DestroyAll();
        delete m_Registry;
        delete m_State;
    }

    // Expects the manager itself to sit at the start of a block from AllocateAligned; no member
    // may be touched after this call.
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

    // Takes ownership of the command: it is destroyed after it has run, on either path.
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
        // Runs outside the lock, because a command may call a function that takes the mutex again.
        command->Execute(*this);
        DestroyCommand(command);
    }

    // Tells without blocking whether Update could go ahead now or would have to wait for the
    // worker.
    bool BaseUpdateManager::CanStartUpdate()
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        return m_State->queue.empty() && m_State->executing == 0;
    }

    // Must not be called from a command on the worker: that command is itself counted in
    // executing, so the wait would never end. Commands use the Internal finders instead.
    void BaseUpdateManager::FlushCommands()
    {
        std::unique_lock<std::mutex> lock(m_State->mutex);
        // Without a worker there is nothing to wait for, since each command has already run when
        // EnqueueCommand returns.
        m_State->idle.wait(lock, [&] { return !m_State->thread || (m_State->queue.empty() && m_State->executing == 0); });
    }

    // May be called more than once: after the first call thread is null and later calls return at
    // once.
    void BaseUpdateManager::ShutdownWorker()
    {
        void* thread = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_State->mutex);
            if (!m_State->thread)
                return;
            m_State->quit = true;
            m_State->wake.notify_one();
            // Taken out under the lock but joined without it, since the worker needs the mutex to
            // drain the queue.
            thread = m_State->thread;
        }
        // The worker drains the queue before it ends.
        m_State->factory.join(thread);
        std::lock_guard<std::mutex> lock(m_State->mutex);
        // From here on EnqueueCommand runs commands on the calling thread.
        m_State->thread = nullptr;
        m_State->idle.notify_all();
    }

    // Results appear one call late. The first Update after a system is added finds no output and
    // queues a solve; the second waits for that solve and writes its textures. Without a worker
    // the delay is the same, since the solve comes last.
    void BaseUpdateManager::Update()
    {
        FlushCommands();
        KitRegistry& registry = *m_Registry;
        // Comes before the writes, so removed objects produce no further output.
        registry.DestroyRemoved();
        for (auto& entry : registry.systems)
            entry.second->UpdateGpuTextures();
        for (auto& entry : registry.probeSets)
            entry.second->WriteOutput();
        auto step = [](BaseUpdateManager& manager) { manager.SolveStep(); };
        Enqueue<FunctionCommand<decltype(step)>>(step);
    }

    void BaseUpdateManager::SetWorkerProperties(const UpdateManagerWorkerProperties& properties)
    {
        // Applied as a command, so a solve step keeps the same properties from start to end.
        auto set = [properties](BaseUpdateManager& manager) { manager.m_WorkerProperties = properties; };
        Enqueue<FunctionCommand<decltype(set)>>(set);
    }

    // Reaches the objects registered when the command runs; one added later keeps its own counter.
    // A value of 3 lets each object take part in the next three solve steps, 0 halts it and a
    // negative value sets no limit.
    void BaseUpdateManager::SetUpdateCounter(int32_t counter)
    {
        auto set = [counter](BaseUpdateManager& manager) {
            manager.m_UpdateCounter = counter;
            for (auto& entry : manager.m_Registry->systems)
                entry.second->SetUpdateCounter(counter);
            for (auto& entry : manager.m_Registry->probeSets)
                entry.second->SetUpdateCounter(counter);
        };
        Enqueue<FunctionCommand<decltype(set)>>(set);
    }

    // The caller owns the result until AddSystem accepts it.
    BaseSystem* BaseUpdateManager::CreateSystem(const InputWorkspace* workspace, const PrecomputedVisibilityData* visibility)
    {
        if (!workspace || !visibility)
            return nullptr;
        void* memory = AllocateAligned(sizeof(BaseSystem), alignof(BaseSystem), "BaseSystem");
        return memory ? new (memory) BaseSystem(workspace, visibility) : nullptr;
    }

    // [SECTION] Systems
    bool BaseUpdateManager::HasSystem(const Guid& id)
    {
        // Lets queued removals take effect first, so the answer matches the calls made so far.
        FlushCommands();
        return m_Registry->systems.count(id) != 0;
    }

    BaseSystem* BaseUpdateManager::AllocateSystem(const InputWorkspace* workspace, const PrecomputedVisibilityData* visibility, int32_t)
    {
        return CreateSystem(workspace, visibility);
    }

    // On success the manager owns the system. For null, an invalid identifier or one already in
    // use it returns false and the system stays with the caller. The flush carries out a queued
    // removal first, so an identifier can be removed and added again straight away.
    bool BaseUpdateManager::AddSystem(BaseSystem* system)
    {
        if (!system || !system->GetId().IsValid())
            return false;
        FlushCommands();
        return m_Registry->systems.emplace(system->GetId(), system).second;
    }

    // The command just unlinks the system, which ends its solves; the object lives on until the
    // next Update or the end of the manager. An unknown identifier is ignored.
    void BaseUpdateManager::RemoveSystem(const Guid& id, int32_t)
    {
        auto remove = [id](BaseUpdateManager& manager) {
            KitRegistry& registry = *manager.m_Registry;
            auto it = registry.systems.find(id);
            if (it == registry.systems.end())
                return;
            registry.removedSystems.push_back(it->second);
            registry.systems.erase(it);
        };
        Enqueue<FunctionCommand<decltype(remove)>>(remove);
    }

    void BaseUpdateManager::ReleaseSolutionSpaces(SolutionSpace* const* spaces, int32_t count)
    {
        if (!spaces || count <= 0)
            return;
        // Copies the pointers, since the caller's array may be gone when the command runs.
        std::vector<SolutionSpace*> list(spaces, spaces + count);
        auto release = [list](BaseUpdateManager& manager) {
            KitRegistry& registry = *manager.m_Registry;
            for (SolutionSpace* space : list)
            {
                if (!space)
                    continue;
                // Each system that refers to the space lets go of it before it is destroyed, and
                // that includes the removed ones: DestroySystem would otherwise destroy the space
                // again.
                for (auto& entry : registry.systems)
                    if (entry.second->GetSolutionSpace(0) == space)
                        entry.second->SetSolutionSpace(nullptr);
                for (BaseSystem* system : registry.removedSystems)
                    if (system->GetSolutionSpace(0) == space)
                        system->SetSolutionSpace(nullptr);
                DestroyKitObject(space);
            }
        };
        Enqueue<FunctionCommand<decltype(release)>>(release);
    }

    // On success the new space owns both textures; on null they stay with the caller. A missing or
    // empty output size and an unknown format are refused before anything is allocated.
    SolutionSpace* BaseUpdateManager::AllocateSystemSolutionSpace(const RadSystemCore* core, IGpuTexture* const textures[2], int32_t outputFormat)
    {
        int32_t width = 0, height = 0;
        if (!core || !textures || !GetTextureSize(core, 0, width, height) || width <= 0 || height <= 0)
            return nullptr;
        if (outputFormat != kIrradianceOutputRGB9E5 && outputFormat != kIrradianceOutputRGBM)
            return nullptr;
        void* memory = AllocateAligned(sizeof(SolutionSpace), alignof(SolutionSpace), "SolutionSpace");
        return memory ? new (memory) SolutionSpace(core, textures[0], textures[1], outputFormat) : nullptr;
    }

    BaseSystem* BaseUpdateManager::FindSystem(const Guid& id)
    {
        FlushCommands();
        return FindSystemInternal(id);
    }

    // Looks up without a flush, for use inside commands.
    BaseSystem* BaseUpdateManager::FindSystemInternal(const Guid& id)
    {
        auto it = m_Registry->systems.find(id);
        return it != m_Registry->systems.end() ? it->second : nullptr;
    }

    // [SECTION] Probe sets
    BaseProbeSet* BaseUpdateManager::AllocateProbeSet(const RadProbeSetCore* core, int32_t, const ProbePosition* positions, int32_t positionCount,
                                                      int32_t coefficients, float* output, size_t outputBytes)
    {
        // Negative counts are refused here because the size check below casts the probe count to
        // size_t, where -1 would become a huge number.
        if (!core || !output || coefficients != kProbeCoefficientsPerChannel || core->m_MetaData.m_NumProbes < 0 || positionCount < 0)
            return nullptr;
        // WriteOutput copies the values of all probes in one go, so the caller's buffer must hold
        // the full set and stay alive as long as the probe set writes to it.
        if (outputBytes < size_t(core->m_MetaData.m_NumProbes) * kProbeOutputBytes)
            return nullptr;
        void* memory = AllocateAligned(sizeof(BaseProbeSet), alignof(BaseProbeSet), "ProbeSet");
        return memory ? new (memory) BaseProbeSet(core, positions, positionCount, output) : nullptr;
    }

    void BaseUpdateManager::DestroyProbeSet(BaseProbeSet* probeSet) { DestroyKitObject(probeSet); }

    // Follows the same ownership rule as AddSystem: a refused probe set stays with the caller.
    bool BaseUpdateManager::AddProbeSet(BaseProbeSet* probeSet)
    {
        if (!probeSet || !probeSet->GetId().IsValid())
            return false;
        FlushCommands();
        return m_Registry->probeSets.emplace(probeSet->GetId(), probeSet).second;
    }

    void BaseUpdateManager::RemoveProbeSet(const Guid& id, int32_t)
    {
        auto remove = [id](BaseUpdateManager& manager) {
            KitRegistry& registry = *manager.m_Registry;
            auto it = registry.probeSets.find(id);
            if (it == registry.probeSets.end())
                return;
            registry.removedProbeSets.push_back(it->second);
            registry.probeSets.erase(it);
        };
        Enqueue<FunctionCommand<decltype(remove)>>(remove);
    }

    BaseProbeSet* BaseUpdateManager::FindProbeSet(const Guid& id)
    {
        FlushCommands();
        return FindProbeSetInternal(id);
    }

    BaseProbeSet* BaseUpdateManager::FindProbeSetInternal(const Guid& id)
    {
        auto it = m_Registry->probeSets.find(id);
        return it != m_Registry->probeSets.end() ? it->second : nullptr;
    }

    // [SECTION] Lights and environment
    void StoreLightInternal(BaseUpdateManager& manager, const Guid& id, const StoredLight& light)
    {
        manager.GetRegistry().lights[id] = light;
    }

    // Adds the light or replaces the one with this identifier. The command holds its own copy, and
    // the change shows in the first solve step queued after it.
    void BaseUpdateManager::UpdateLight(const Guid& id, const StoredLight& light)
    {
        auto update = [id, light](BaseUpdateManager& manager) { StoreLightInternal(manager, id, light); };
        Enqueue<FunctionCommand<decltype(update)>>(update);
    }

    void BaseUpdateManager::RemoveLight(const Guid& id)
    {
        auto remove = [id](BaseUpdateManager& manager) { manager.m_Registry->lights.erase(id); };
        Enqueue<FunctionCommand<decltype(remove)>>(remove);
    }

    // values holds six faces of resolution x resolution texels, four floats each, of which the
    // fourth is ignored: resolution 2 means 24 texels and 96 floats. The average is taken before
    // the call returns, so the array is not needed afterwards, and each texel has the same weight.
    void BaseUpdateManager::UpdateEnvironment(const Guid& id, int32_t resolution, const float* values)
    {
        if (!values || resolution <= 0)
            return;
        EnvironmentValue value;
        value.set = true;
        const size_t count = size_t(6) * size_t(resolution) * size_t(resolution);
        // Summed in double, since a long float sum would lose the small contributions.
        double sum[3] = {0, 0, 0};
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
                sum[c] += values[i * 4 + c];
        for (int c = 0; c < 3; ++c)
            value.average[c] = float(sum[c] / double(count));
        // Staged only; solves keep the old value until RefreshEnvironment.
        auto update = [id, value](BaseUpdateManager& manager) { manager.m_Registry->pendingEnvironments[id] = value; };
        Enqueue<FunctionCommand<decltype(update)>>(update);
    }

    // Stages an unset value instead of erasing at once, so a clear also waits for the refresh.
    void BaseUpdateManager::ClearEnvironment(const Guid& id)
    {
        auto clear = [id](BaseUpdateManager& manager) { manager.m_Registry->pendingEnvironments[id] = EnvironmentValue(); };
        Enqueue<FunctionCommand<decltype(clear)>>(clear);
    }

    // Applies the last staged change for each identifier: an update of one environment followed by
    // a clear of the same one removes it. Identifiers without a staged change keep their value.
    void BaseUpdateManager::RefreshEnvironment()
    {
        auto refresh = [](BaseUpdateManager& manager) {
            KitRegistry& registry = *manager.m_Registry;
            for (auto& entry : registry.pendingEnvironments)
            {
                if (entry.second.set)
                    registry.environments[entry.first] = entry.second;
                else
                    registry.environments.erase(entry.first);
            }
            registry.pendingEnvironments.clear();
        };
        Enqueue<FunctionCommand<decltype(refresh)>>(refresh);
    }

    // out is left untouched when the light is unknown.
    bool BaseUpdateManager::FindLight(const Guid& id, StoredLight& out)
    {
        FlushCommands();
        auto it = m_Registry->lights.find(id);
        if (it == m_Registry->lights.end())
            return false;
        out = it->second;
        return true;
    }

    size_t BaseUpdateManager::GetLightCount()
    {
        FlushCommands();
        return m_Registry->lights.size();
    }

    bool BaseUpdateManager::FindEnvironment(const Guid& id, float average[3])
    {
        FlushCommands();
        auto it = m_Registry->environments.find(id);
        if (it == m_Registry->environments.end() || !it->second.set)
            return false;
        memcpy(average, it->second.average, sizeof(it->second.average));
        return true;
    }

    // [SECTION] The solve (GIKitFormat.md)
    namespace
    {
        // Sums the light arriving at a point. The direction is a sum of unit vectors weighted by
        // the mean of the three channels, so brighter lights pull it towards them; its length
        // carries no meaning until the caller normalises it. Two equal lights on opposite sides
        // cancel to a zero direction but still add up in colour.
        void DirectLightAt(const std::vector<StoredLight>& lights, const float point[3], float colour[3], float direction[3])
        {
            colour[0] = colour[1] = colour[2] = 0.0f;
            direction[0] = direction[1] = direction[2] = 0.0f;
            for (const StoredLight& light : lights)
            {
                float arriving[3], toLight[3];
                if (!LightAtPoint(light, point, arriving, toLight))
                    continue;
                const float weight = (arriving[0] + arriving[1] + arriving[2]) / 3.0f;
                for (int c = 0; c < 3; ++c)
                {
                    colour[c] += arriving[c];
                    direction[c] += toLight[c] * weight;
                }
            }
        }

        // Texels wrap around the workspace's points: with 100 points, texel 250 takes point 50.
        // The origin is used when there are no points or the point cannot be read.
        void PointOf(const InputWorkspace* workspace, int32_t pointCount, int32_t texel, float out[3])
        {
            out[0] = out[1] = out[2] = 0.0f;
            InputWorkspaceDebugPoint point;
            if (pointCount > 0 && GetInputWorkspaceDebugPoint(workspace, texel % pointCount, point))
                memcpy(out, point.m_Position, sizeof(float) * 3);
        }

        void SolveSystem(BaseSystem& system, const KitRegistry& registry, const UpdateManagerWorkerProperties& properties)
        {
            SolutionSpace* space = system.GetSolutionSpace(system.GetCurrentSolutionSpaceIndex());
            // A system without a space has nowhere to store a result; its update counter has
            // already dropped for this step.
            if (!space)
                return;
            const int32_t width = space->GetWidth();
            const int32_t height = space->GetHeight();
            const size_t texels = size_t(width) * size_t(height);
            // Local buffers, because several systems may be solved at once on the thread group.
            std::vector<float> irradiance(texels * 4), direction(texels * 4);
            float environment[3];
            registry.EnvironmentOf(system.GetEnvironment(), environment);
            const SystemAlbedoData& albedo = system.GetAlbedoData();
            const int32_t pointCount = GetNumberOfPointsInInputWorkspace(system.GetInputWorkspace());
            for (size_t i = 0; i < texels; ++i)
            {
                float point[3], direct[3], toLight[3];
                PointOf(system.GetInputWorkspace(), pointCount, int32_t(i), point);
                DirectLightAt(registry.solveLights, point, direct, toLight);
                for (int c = 0; c < 3; ++c)
                {
                    // With albedo 0.5, bounce scale 1, direct light 0.6, environment 0.2, emission
                    // 0.1 and output scale 2, the result is 2 x (0.5 x 0.8 + 0.1) = 1.0. Emission
                    // is not touched by the bounce scale.
                    const float bounce = albedo.m_Albedo[c] * properties.m_BounceScale * (direct[c] + environment[c]);
                    irradiance[i * 4 + c] = properties.m_IndirectOutputScale * (bounce + albedo.m_Emission[c]);
                }
                irradiance[i * 4 + 3] = 1.0f;
                const float length = sqrtf(toLight[0] * toLight[0] + toLight[1] * toLight[1] + toLight[2] * toLight[2]);
                for (int c = 0; c < 3; ++c)
                    direction[i * 4 + c] = length > 0.0f ? toLight[c] / length : 0.0f;
                // Tells texels with a usable direction (1) from those where no light arrives or
                // the directions cancel (0).
                direction[i * 4 + 3] = length > 0.0f ? 1.0f : 0.0f;
            }
            space->StoreSolve(irradiance.data(), direction.data());
        }

        // Real second-order spherical harmonics basis at a unit direction.
        void ShBasis(const float d[3], float out[9])
        {
            const float x = d[0], y = d[1], z = d[2];
            // The linear terms are stored in the order y, z, x. For the direction (0, 0, 1) the
            // non-zero results are out[0] = 0.282, out[2] = 0.489 and out[6] = 0.631.
            out[0] = 0.282095f;
            out[1] = 0.488603f * y;
            out[2] = 0.488603f * z;
            out[3] = 0.488603f * x;
            out[4] = 1.092548f * x * y;
            out[5] = 1.092548f * y * z;
            out[6] = 0.315392f * (3.0f * z * z - 1.0f);
            out[7] = 1.092548f * x * z;
            out[8] = 0.546274f * (x * x - y * y);
        }

        void SolveProbeSet(BaseProbeSet& probeSet, const KitRegistry& registry)
        {
            const int32_t count = probeSet.GetProbeCount();
            std::vector<float> values(size_t(count) * 27, 0.0f);
            float environment[3];
            registry.EnvironmentOf(probeSet.GetEnvironment(), environment);
            for (int32_t p = 0; p < count; ++p)
            {
                // Each probe holds nine red, nine green and nine blue coefficients in a row: probe
                // 2 starts at float 54, its green part at 63.
                float* sh = values.data() + size_t(p) * 27;
                // The environment is the same from all directions, so it enters just the constant
                // coefficient of each channel.
                for (int c = 0; c < 3; ++c)
                    sh[c * 9] = environment[c];
                const ProbePosition position = probeSet.GetPosition(p);
                for (const StoredLight& light : registry.solveLights)
                {
                    float arriving[3], toLight[3], basis[9];
                    if (!LightAtPoint(light, position.m_Position, arriving, toLight))
                        continue;
                    // toLight has unit length here, as the basis requires, provided a directional
                    // light was given a non-zero direction.
                    ShBasis(toLight, basis);
                    for (int c = 0; c < 3; ++c)
                        for (int k = 0; k < 9; ++k)
                            sh[c * 9 + k] += arriving[c] * basis[k];
                }
            }
            probeSet.StoreSolve(values.data());
        }

        // Decides whether an object joins this step and uses up one turn: a counter of 2 gives two
        // solves and then stops at 0, while a negative counter is left alone and solves every
        // time.
        template<class T>
        bool TakesSolve(T& object)
        {
            const int32_t counter = object.GetUpdateCounter();
            if (counter == 0)
                return false;
            if (counter > 0)
                object.SetUpdateCounter(counter - 1);
            return true;
        }
    }

    // Runs as a command. A step count of 0 or less in the worker properties solves nothing.
    void BaseUpdateManager::SolveStep()
    {
        for (int i = 0; i < m_WorkerProperties.m_SolveStepsPerUpdate; ++i)
        {
            ++m_CompletedSolveSteps;
            KitRegistry& registry = *m_Registry;
            // The work lists are rebuilt in each pass because the counters change between passes:
            // with three steps per update, an object whose counter is 1 is solved in the first
            // pass only.
            registry.solveSystems.clear();
            registry.solveProbeSets.clear();
            registry.solveLights.clear();
            for (auto& entry : registry.lights)
                registry.solveLights.push_back(entry.second);
            for (auto& entry : registry.systems)
                if (TakesSolve(*entry.second))
                    registry.solveSystems.push_back(entry.second);
            for (auto& entry : registry.probeSets)
                if (TakesSolve(*entry.second))
                    registry.solveProbeSets.push_back(entry.second);
            RunSolveItems(int32_t(registry.solveSystems.size() + registry.solveProbeSets.size()));
        }
    }

    // Solves the items one after another on the current thread; also the fallback when no thread
    // group can be used.
    void BaseUpdateManager::RunSolveItems(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            RunSolveItem(i);
    }

    // With 3 systems and 2 probe sets, indices 0 to 2 are systems, 3 and 4 are probe sets 0 and 1,
    // and anything higher is ignored. May run on several threads at once, so it must only read the
    // registry and write to the object it solves.
    void BaseUpdateManager::RunSolveItem(int32_t index)
    {
        KitRegistry& registry = *m_Registry;
        const size_t i = size_t(index);
        if (i < registry.solveSystems.size())
            SolveSystem(*registry.solveSystems[i], registry, m_WorkerProperties);
        else if (i - registry.solveSystems.size() < registry.solveProbeSets.size())
            SolveProbeSet(*registry.solveProbeSets[i - registry.solveSystems.size()], registry);
    }

    // Delivers its result through destination, which has to stay valid until the command has run.
    // It holds null until then, and for good if the system is unknown, has no points or the
    // allocation fails. The caller owns the buffer and returns it with FreeAligned.
    void BaseUpdateManager::CopyInputLighting(const Guid& id, float** destination)
    {
        if (!destination)
            return;
        *destination = nullptr;
        auto copy = [id, destination](BaseUpdateManager& manager) {
            KitRegistry& registry = *manager.m_Registry;
            BaseSystem* system = manager.FindSystemInternal(id);
            if (!system)
                return;
            const int32_t count = GetNumberOfPointsInInputWorkspace(system->GetInputWorkspace());
            // 16 bytes are the four floats of one point.
            float* buffer = static_cast<float*>(AllocateAligned(size_t(count) * 16, 16, "inputBuffer"));
            if (!buffer)
                return;
            // Collected afresh, since solveLights still holds the lights of the last solve step.
            std::vector<StoredLight> lights;
            for (auto& entry : registry.lights)
                lights.push_back(entry.second);
            float environment[3];
            registry.EnvironmentOf(system->GetEnvironment(), environment);
            for (int32_t i = 0; i < count; ++i)
            {
                float point[3], direct[3], toLight[3];
                PointOf(system->GetInputWorkspace(), count, i, point);
                DirectLightAt(lights, point, direct, toLight);
                // The light falling on the point, without albedo, bounce scale or emission.
                for (int c = 0; c < 3; ++c)
                    buffer[i * 4 + c] = direct[c] + environment[c];
                buffer[i * 4 + 3] = 1.0f;
            }
            *destination = buffer;
        };
        Enqueue<FunctionCommand<decltype(copy)>>(copy);
    }

    MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties)
        : CpuUpdateManager(properties), m_ThreadGroup(properties.m_ThreadGroup)
    {
        // The manager takes over the group; its destructor stops and releases it.
        if (m_ThreadGroup)
            m_ThreadGroup->Start();
    }

    MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager()
    {
        // The worker may still hand steps to the group: it ends before the group stops.
        ShutdownWorker();
        // The base destructor calls ShutdownWorker again, which then finds no thread and does
        // nothing.
        if (m_ThreadGroup)
        {
            m_ThreadGroup->Stop();
            m_ThreadGroup->Release();
        }
    }

    namespace
    {
        // Task i of n solves items i, i + n, ... one per call.
        struct SolveSlice
        {
            MultithreadCpuUpdateManager* manager;
            void (*run)(MultithreadCpuUpdateManager*, int32_t);
            int32_t next;
            int32_t stride;
            int32_t count;
        };
        // With 10 items and 4 threads, task 1 solves items 1, 5 and 9, and task 3 solves 3 and 7.
        bool RunSolveSlice(void* data)
        {
            SolveSlice& slice = *static_cast<SolveSlice*>(data);
            // With fewer items than threads a slice can start past the end, and RunTask calls the
            // function once before it learns that no work is left.
            if (slice.next < slice.count)
            {
                slice.run(slice.manager, slice.next);
                slice.next += slice.stride;
            }
            return slice.next < slice.count;
        }
    }

    void MultithreadCpuUpdateManager::RunSolveItems(int32_t itemCount)
    {
        // Without a group, or with one that reports no threads, the current thread does the work.
        const int32_t count = m_ThreadGroup ? m_ThreadGroup->GetNumThreads() : 0;
        if (count <= 0)
        {
            BaseUpdateManager::RunSolveItems(itemCount);
            return;
        }
        Task* tasks = static_cast<Task*>(AllocateAligned(sizeof(Task) * size_t(count), alignof(Task), "solve tasks"));
        SolveSlice* slices = static_cast<SolveSlice*>(AllocateAligned(sizeof(SolveSlice) * size_t(count), alignof(SolveSlice), "solve slices"));
        if (tasks && slices)
        {
            auto run = [](MultithreadCpuUpdateManager* manager, int32_t item) { manager->RunSolveItem(item); };
            for (int32_t i = 0; i < count; ++i)
            {
                slices[i] = SolveSlice{this, run, i, count, itemCount};
                tasks[i] = Task{RunSolveSlice, &slices[i], nullptr};
            }
            // Blocks until the last slice is done, which keeps the task and slice arrays and the
            // registry's work lists valid for the threads that read them.
            m_ThreadGroup->Execute(tasks);
        }
        else
            BaseUpdateManager::RunSolveItems(itemCount);
        // Either pointer may be null here when its allocation failed; FreeAligned ignores that.
        FreeAligned(tasks);
        FreeAligned(slices);
    }
}
