#pragma once
// [SECTION] The kit's update manager. Requests are commands: while the manager's worker
// runs threaded they are queued and the worker executes them in order; in immediate mode
// (no thread factory installed, or threading not asked for) each runs at once on the
// caller's thread. An update flushes, writes finished output, then queues the next solve
// step (CanStartUpdate answers false while earlier commands wait, so a caller that checks
// it first never blocks).
//
// The worker thread is started through the thread factory the engine installs
// (SetThreadFactory), so it runs on an engine thread. The multithreaded manager hands its
// solve work to the thread group of its construction properties, which it starts at
// construction and stops and releases at destruction.
//
// Systems and probe sets are added at once (after a flush) and removed through the queue
// (destroyed by the next update); solution spaces, parameter commands by GUID, light
// records, the environment and input-lighting copies go through the queue. The solve is
// documented in GIKitFormat.md. CreateSystem is the factory slot subclasses replace.
// Threads: every public call from one owner thread; commands run on the worker. Update
// flushes first, so writing output through the GPU textures happens on the owner thread.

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

    // The solver's settings (GIKitFormat.md gives what the solve uses).
    struct UpdateManagerWorkerProperties
    {
        int32_t m_State = 1;
        float m_IndirectOutputScale = 1.0f;
        float m_BounceScale = 0.9f;
        float m_TemporalCoherenceThreshold = 1.0f;
        float m_ProbeThreshold = 0.0625f;
        float m_Scale = 1.0f;
        int32_t m_Reserved = 0;
        uint16_t m_Flags = 0x78;
        int32_t m_SolveStepsPerUpdate = 1;
    };
    constexpr uint16_t kWorkerPropertiesReapply = 1u << 7;

    struct UpdateManagerProperties
    {
        IThreadGroup* m_ThreadGroup = nullptr;  // owned by the manager from construction
        bool m_Threaded = true;                 // a worker thread when a factory is installed
        UpdateManagerWorkerProperties m_WorkerProperties;
        int32_t m_IrradianceOutputFormat = kIrradianceOutputRGBM;
        int32_t m_OutputFormatByteOrder = 1;
        int32_t m_SolveType = 0;  // 0 non-directional, 1 directional, 2 directional specular
        int32_t m_SolveTypeParameter = 0;
        int64_t m_WorkerThreadAffinity = -1;
    };

    class Command
    {
    public:
        virtual ~Command() {}
        virtual void Execute(BaseUpdateManager& manager) = 0;
    };

    // [SECTION] Solution spaces: a system's solved output, written through its two GPU
    // textures (irradiance, directionality) by the owner's update.
    class SolutionSpace
    {
    public:
        SolutionSpace(const RadSystemCore* core, IGpuTexture* irradiance, IGpuTexture* directionality, int32_t outputFormat);
        ~SolutionSpace();  // releases both textures
        SolutionSpace(const SolutionSpace&) = delete;
        SolutionSpace& operator=(const SolutionSpace&) = delete;

        const RadSystemCore* GetCore() const { return m_Core; }
        int32_t GetOutputFormat() const { return m_OutputFormat; }
        int32_t GetWidth() const { return m_Width; }
        int32_t GetHeight() const { return m_Height; }
        // A solve produced values not yet written.
        bool HasNewOutput() const { return m_HasNewOutput; }
        // Writes the values through the textures (a null target is skipped); false when
        // there was nothing new.
        bool WriteOutput();
        // Whether output of texture i (0 irradiance, 1 directionality) has been written.
        bool HasOutput(int i) const { return i >= 0 && i < 2 && m_HasOutput[i]; }
        bool HasBeenWritten() const { return m_Written; }

        // Worker side: the solve's values, four floats per texel each.
        void StoreSolve(const float* irradiance, const float* direction);
        // Owner side, for tests: the last solved irradiance of texel i.
        const float* GetSolvedIrradiance(int32_t i) const;

    private:
        const RadSystemCore* m_Core;
        IGpuTexture* m_Textures[2];
        int32_t m_OutputFormat;
        int32_t m_Width = 0;
        int32_t m_Height = 0;
        float* m_Irradiance = nullptr;
        float* m_Direction = nullptr;
        bool m_HasNewOutput = false;
        bool m_HasOutput[2] = {false, false};
        bool m_Written = false;
    };
    // The readiness query: the space's output has been written at least once.
    bool IsOutputReady(const SolutionSpace* space);

    // What a system's surfaces reflect and emit: the buffers (the kit reads their values
    // when the set-albedo command is made, so the caller may rewrite them afterwards).
    struct SystemAlbedoData
    {
        const void* m_Reserved0 = nullptr;
        const void* m_Reserved1 = nullptr;
        const AlbedoBuffer* m_AlbedoBuffer = nullptr;
        const EmissiveBuffer* m_EmissiveBuffer = nullptr;
        const void* m_Reserved2 = nullptr;
        uint64_t m_Word = 1;
        float m_Albedo[4] = {0, 0, 0, 0};
        float m_Emission[4] = {0, 0, 0, 0};
    };
    SystemAlbedoData MakeSystemAlbedoData(const AlbedoBuffer* albedo, const EmissiveBuffer* emissive);

    // [SECTION] Systems and probe sets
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

        // One solution space at most; the index is -1 without one.
        void SetSolutionSpace(SolutionSpace* space) { m_SolutionSpace = space; }
        int32_t GetSolutionSpaceCount() const { return m_SolutionSpace ? 1 : 0; }
        int32_t GetCurrentSolutionSpaceIndex() const { return m_SolutionSpace ? 0 : -1; }
        SolutionSpace* GetSolutionSpace(int32_t index) const { return index == 0 ? m_SolutionSpace : nullptr; }

        // Parameter targets (SetParameterCommand).
        void SetEnvironment(Guid environment)
        {
            if (environment != m_Environment)
                m_Environment = environment;
        }
        Guid GetEnvironment() const { return m_Environment; }
        void SetAlbedoData(SystemAlbedoData data) { m_Albedo = data; }
        const SystemAlbedoData& GetAlbedoData() const { return m_Albedo; }

        // Writes finished output through the solution space's textures (the owner's update).
        virtual void UpdateGpuTextures();

    private:
        const InputWorkspace* m_InputWorkspace;
        const PrecomputedVisibilityData* m_Visibility;
        int32_t m_UpdateCounter = 0;
        SolutionSpace* m_SolutionSpace = nullptr;
        Guid m_Environment;
        SystemAlbedoData m_Albedo;
    };

    struct ProbePosition
    {
        float m_Position[4];
    };
    constexpr int32_t kProbeCoefficientsPerChannel = 9;
    constexpr size_t kProbeOutputBytes = 27 * sizeof(float);

    class BaseProbeSet
    {
    public:
        BaseProbeSet(const RadProbeSetCore* core, const ProbePosition* positions, int32_t positionCount, float* output);
        ~BaseProbeSet();
        BaseProbeSet(const BaseProbeSet&) = delete;
        BaseProbeSet& operator=(const BaseProbeSet&) = delete;

        Guid GetId() const { return m_Core->m_MetaData.m_ProbeSetId; }
        int32_t GetProbeCount() const { return m_Core->m_MetaData.m_NumProbes; }
        // Bumped by the owner's update each time new values reach the caller's memory.
        int32_t GetOutputVersion() const { return m_OutputVersion; }
        int32_t GetUpdateCounter() const { return m_UpdateCounter; }
        void SetUpdateCounter(int32_t counter) { m_UpdateCounter = counter; }
        void SetEnvironment(Guid environment)
        {
            if (environment != m_Environment)
                m_Environment = environment;
        }
        Guid GetEnvironment() const { return m_Environment; }
        ProbePosition GetPosition(int32_t i) const;

        void StoreSolve(const float* values);  // worker side: 27 floats per probe
        bool WriteOutput();                     // owner side: into the caller's memory

    private:
        const RadProbeSetCore* m_Core;
        const ProbePosition* m_Positions;
        int32_t m_PositionCount;
        float* m_Output;
        float* m_Solved = nullptr;
        bool m_HasNewOutput = false;
        int32_t m_OutputVersion = 0;
        int32_t m_UpdateCounter = 0;
        Guid m_Environment;
    };

    // [SECTION] Lights (fields as the runtime fills them).
    enum LightRecordType : int32_t
    {
        kLightSpot = 0,
        kLightPoint = 1,
        kLightDirectional = 2,
    };
    constexpr int kFalloffSampleCount = 13;
    // Falloff by distance over range at the kit's sample distances (GIKitFormat.md).
    struct LightFalloffTable
    {
        LightFalloffTable();
        int32_t m_Reserved0 = 0;
        int32_t m_Reserved1 = 0;
        float m_Values[kFalloffSampleCount + 1];
    };
    extern const float kFalloffSampleDistances[kFalloffSampleCount];

    struct Spotlight
    {
        int32_t m_Type = kLightSpot;
        uint8_t m_Flag = 0;
        uint64_t m_Word = 0;
        float m_Position[4] = {0, 0, 0, 1};
        float m_Direction[4] = {0, 0, 1, 0};
        float m_Colour[4] = {0, 0, 0, 0};
        int32_t m_Int = 0;
        float m_Range = 0.0f;
        float m_ConeAngle = 0.0f;   // radians, full cone
        float m_InnerAngle = 0.0f;  // radians, full cone
        const LightFalloffTable* m_FalloffTable = nullptr;
    };
    struct PointLight
    {
        int32_t m_Type = kLightPoint;
        uint8_t m_Flag = 0;
        uint64_t m_Word = 0;
        float m_Position[4] = {0, 0, 0, 1};
        float m_Colour[4] = {0, 0, 0, 0};
        int32_t m_Int = 0;
        float m_Range = 0.0f;
        const LightFalloffTable* m_FalloffTable = nullptr;
    };
    struct DirectionalLight
    {
        int32_t m_Type = kLightDirectional;
        uint8_t m_Flag = 0;
        uint64_t m_Word = 0;
        float m_Direction[4] = {0, 0, 1, 0};
        float m_Colour[4] = {0, 0, 0, 0};
        int32_t m_Int = -1;
    };

    // A light as the solve sees it (any of the three records).
    struct StoredLight
    {
        int32_t type = kLightPoint;
        float position[3] = {0, 0, 0};
        float direction[3] = {0, 0, 1};  // where the light points
        float colour[4] = {0, 0, 0, 0};
        float range = 0.0f;
        float cosOuter = -1.0f;
        float cosInner = -1.0f;
        float falloff[kFalloffSampleCount + 1];
    };
    StoredLight ToStoredLight(const Spotlight& light);
    StoredLight ToStoredLight(const PointLight& light);
    StoredLight ToStoredLight(const DirectionalLight& light);
    // The light's colour reaching a point: falloff, cone; the unit direction towards the
    // light in toLight. False when nothing arrives.
    bool LightAtPoint(const StoredLight& light, const float point[3], float colour[3], float toLight[3]);
    // The falloff at distance over range t (0..1), interpolated over the table.
    float SampleFalloff(const float table[kFalloffSampleCount + 1], float t);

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

    struct KitRegistry;

    class BaseUpdateManager : public IUpdateManager
    {
    public:
        explicit BaseUpdateManager(const UpdateManagerProperties& properties);
        ~BaseUpdateManager() override;  // shuts the worker down, runs what was queued, frees every object
        BaseUpdateManager(const BaseUpdateManager&) = delete;
        BaseUpdateManager& operator=(const BaseUpdateManager&) = delete;

        // For managers made through the kit's allocator: destroys and frees.
        void Release() override;
        // Flushes, destroys removed objects, has every system write its finished output and
        // every probe set copy its values out (on the caller's thread), then queues the next
        // solve step over the objects whose update counter is not 0.
        void Update() override;
        bool CanStartUpdate() override;
        void FlushCommands() override;
        void ShutdownWorker() override;
        void SetWorkerProperties(const UpdateManagerWorkerProperties& properties) override;
        // Every registered system and probe set takes the counter (-1: solve every step; a
        // positive count is used up one solve at a time).
        void SetUpdateCounter(int32_t counter) override;
        BaseSystem* CreateSystem(const InputWorkspace* workspace, const PrecomputedVisibilityData* visibility) override;

        // [SECTION] Systems (queries flush first)
        bool HasSystem(const Guid& id);
        BaseSystem* AllocateSystem(const InputWorkspace* workspace, const PrecomputedVisibilityData* visibility, int32_t flag);
        bool AddSystem(BaseSystem* system);  // false: null, invalid id or already registered
        void RemoveSystem(const Guid& id, int32_t flag);  // queued; destroyed by the next update
        // Detached from their systems and destroyed (queued).
        void ReleaseSolutionSpaces(SolutionSpace* const* spaces, int32_t count);
        // Null for a missing core or an unknown format; takes both textures on success.
        SolutionSpace* AllocateSystemSolutionSpace(const RadSystemCore* core, IGpuTexture* const textures[2], int32_t outputFormat);
        // Owner side, after a flush: the registered system (tests, debug views).
        BaseSystem* FindSystem(const Guid& id);

        // [SECTION] Probe sets
        // Null unless coefficients is 9 and outputBytes holds the core's probe count.
        BaseProbeSet* AllocateProbeSet(const RadProbeSetCore* core, int32_t flag, const ProbePosition* positions, int32_t positionCount,
                                       int32_t coefficients, float* output, size_t outputBytes);
        static void DestroyProbeSet(BaseProbeSet* probeSet);
        bool AddProbeSet(BaseProbeSet* probeSet);
        void RemoveProbeSet(const Guid& id, int32_t flag);
        BaseProbeSet* FindProbeSet(const Guid& id);

        // [SECTION] Lights and environment (queued)
        void UpdateLight(const Guid& id, const StoredLight& light);
        void RemoveLight(const Guid& id);
        // values: 6 x resolution^2 four-float values; the kit keeps their average.
        void UpdateEnvironment(const Guid& id, int32_t resolution, const float* values);
        void ClearEnvironment(const Guid& id);
        // Applies the queued environment changes.
        void RefreshEnvironment();
        // Owner side, after a flush (tests, debug views): the light stored under the GUID,
        // false when there is none; how many are stored; an environment's average colour,
        // false while it has none.
        bool FindLight(const Guid& id, StoredLight& out);
        size_t GetLightCount();
        bool FindEnvironment(const Guid& id, float average[3]);
        // Four floats per input point of the system, allocated through the kit ("inputBuffer");
        // *destination stays null for an unknown system.
        void CopyInputLighting(const Guid& system, float** destination);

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
        // Commands' view of the registered objects (worker side).
        BaseSystem* FindSystemInternal(const Guid& id);
        BaseProbeSet* FindProbeSetInternal(const Guid& id);
        KitRegistry& GetRegistry() { return *m_Registry; }

    protected:
        // One solve step over the registered objects (worker side).
        virtual void SolveStep();
        // Runs count work items (RunSolveItem); inline here, on the thread group below.
        virtual void RunSolveItems(int32_t count);
        void RunSolveItem(int32_t index);

    private:
        friend struct UpdateManagerState;
        UpdateManagerState* m_State;
        KitRegistry* m_Registry;
        UpdateManagerWorkerProperties m_WorkerProperties;  // worker side
        int32_t m_UpdateCounter = 0;                       // worker side
        int64_t m_CompletedSolveSteps = 0;                 // worker side
    };

    // Calls (target.*function)(argument) on the registered system or probe set with the
    // GUID; nothing when it is absent.
    template<class Target, class Argument>
    class SetParameterCommand : public Command
    {
    public:
        typedef void (Target::*Function)(Argument);
        SetParameterCommand(const Guid& id, Function function, const Argument& argument)
            : m_Id(id), m_Function(function), m_Argument(argument) {}
        void Execute(BaseUpdateManager& manager) override
        {
            if (Target* target = Find(manager))
                (target->*m_Function)(m_Argument);
        }

    private:
        Target* Find(BaseUpdateManager& manager)
        {
            if constexpr (__is_same(Target, BaseProbeSet))
                return manager.FindProbeSetInternal(m_Id);
            else
                return manager.FindSystemInternal(m_Id);
        }
        Guid m_Id;
        Function m_Function;
        Argument m_Argument;
    };

    // Carries one light record to the worker.
    template<class Light>
    class UpdateLightCommandGeneric : public Command
    {
    public:
        UpdateLightCommandGeneric(const Light& light, const Guid& id, bool flag0, bool flag1)
            : m_Light(light), m_Id(id), m_Flag0(flag0), m_Flag1(flag1) {}
        void Execute(BaseUpdateManager& manager) override;

    private:
        Light m_Light;
        Guid m_Id;
        uint8_t m_Flag0;
        uint8_t m_Flag1;
        int32_t m_Value0 = 0;
        int32_t m_Value1 = 1;
    };
    void StoreLightInternal(BaseUpdateManager& manager, const Guid& id, const StoredLight& light);
    template<class Light>
    void UpdateLightCommandGeneric<Light>::Execute(BaseUpdateManager& manager)
    {
        StoreLightInternal(manager, m_Id, ToStoredLight(m_Light));
    }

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
        // One task per worker; each call of a task's function solves one item.
        void RunSolveItems(int32_t count) override;

    private:
        IThreadGroup* m_ThreadGroup;
    };
}
