#pragma once
// [SECTION] SubstanceSystem: the one driver of procedural materials. It owns the engine's
// context, the worker "MorvaSubstanceThread" (lowest priority) and three command queues:
// the main thread appends requests, hands them over as one batch per Update, and runs
// the results the worker pushed (under the result lock, which the main thread only ever
// tries). The worker links packages and runs generation jobs on private copies of the
// materials' procedural data; everything that touches engine objects runs on the main
// thread, except the texture-input handshake in which the worker waits for the main
// thread to read a texture for it.
//
//   SubstanceSystem* system = GetSubstanceSystem();   // null without procedural materials
//   if (system != nullptr) system->WaitForAll();
//
// Index: [SECTION] Commands, The system, Creation.

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <map>
#include <set>
#include <vector>

#include "Platform/Substance/SubstanceKit.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Scenes/ProceduralMaterialSystem.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"

class GfxDevice;
class ImageBuffer;
class ProceduralMaterial;
struct ProceduralMaterialData;
struct SubstanceLinkedData;

// An output as the engine returns it: pixels (engine-allocated, or the cache reader's)
// and the 8-byte description.
typedef SubstanceOutputRecord SubstanceOutputData;

// [SECTION] Commands
enum SubstanceCommandType : int32_t
{
    kSubstanceCommandAddHandleUser = 0,      // worker -> main
    kSubstanceCommandReleaseData = 1,        // main -> worker
    kSubstanceCommandError = 2,              // worker -> main
    kSubstanceCommandLink = 3,               // main -> worker
    kSubstanceCommandNothing = 4,
    kSubstanceCommandEnableGeneration = 5,
    kSubstanceCommandGenerate = 6,           // main -> worker
    kSubstanceCommandRequestRelease = 7,     // worker -> main
    kSubstanceCommandQueueLink = 8,          // main -> worker
    kSubstanceCommandLinked = 9,             // worker -> main
    kSubstanceCommandReleaseHandle = 10,     // main -> worker
    kSubstanceCommandCopyBack = 11,          // worker -> main
    kSubstanceCommandOutput = 12,            // worker -> main
    kSubstanceCommandWaitForFence = 13,      // main -> worker
    kSubstanceCommandNothingGenerated = 14,  // worker -> main
    kSubstanceCommandTypeCount = 15,
};

struct SubstanceCommand
{
    int32_t type;
    InstanceID material;
    InstanceID texture;
    uint32_t code;  // error code, or CPU fence
    const char* message;
    ProceduralMaterialData* data;
    SubstanceHandle* handle;
    GfxDevice* device;  // the fence's device
    SubstanceOutputData output;

    static SubstanceCommand Make(int32_t type)
    {
        SubstanceCommand command = {};
        command.type = type;
        return command;
    }
};

// [SECTION] The system
class SubstanceSystem : public ProceduralMaterialSystem
{
public:
    enum : int { kUploadsPerUpdate = 40, kQueueKeepCapacity = 32 };

    SubstanceSystem();
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    // ProceduralMaterialSystem
    bool HasPendingWork() const override { return IsBusy(); }
    void Update(bool skipAnimation) override;
    void WaitForAll() override;

    bool IsBusy() const;
    // Main thread only.
    void PushRequest(const SubstanceCommand& command);
    // Worker: with lock, under the result lock.
    void PushResult(const SubstanceCommand& command, bool lock);
    // The queued request of that type for the material (or, for type 1, the linked data).
    SubstanceCommand* FindRequest(int32_t type, InstanceID material, const SubstanceLinkedData* linked);
    void CountLinkRequest() { ++m_LinkRequests; }

    // [SECTION] Engine handles and their users
    void SetMemoryBudget(SubstanceLinkedData& linked, bool active, bool raise);
    void SetActive(SubstanceLinkedData* linked);
    void ReleaseHandle(SubstanceHandle* handle);
    void RemoveHandleUser(SubstanceHandle* handle, InstanceID material);
    void DropInputImages(SubstanceHandle* handle);
    // A record's last reference went (either thread).
    void OnLinkedDataReleased(SubstanceLinkedData& linked);
    void AddLiveLinkedData(SubstanceLinkedData& linked);

    // [SECTION] Animation (main thread)
    void AddAnimated(ProceduralMaterial& material);
    void RemoveAnimated(InstanceID material);

    // [SECTION] Worker side
    // Waits until the main thread read the texture into image (or filled it red).
    void RequestTextureInput(InstanceID material, InstanceID texture, ImageBuffer* image);
    SubstanceContext* GetEngineContext() const { return m_Context; }
    ProceduralMaterialData* GetCurrentJob() const { return m_CurrentJob; }
    std::map<InstanceID, SubstanceOutputData>& GetJobOutputs() { return m_JobOutputs; }
    std::map<uint32_t, ProceduralOutputDesc>& GetJobOutputMap() { return m_JobOutputMap; }
    // Through the engine's allocation callbacks' label.
    void* AllocateEngineMemory(size_t size, size_t alignment);
    void FreeEngineMemory(void* pointer);
    // The material being linked, for the renumbering callback.
    ProceduralMaterialData* GetLinkingMaterial() const { return m_LinkingMaterial; }
    void SetLinkingMaterial(ProceduralMaterialData* data) { m_LinkingMaterial = data; }
    int GetProcessorUsage() const { return m_ProcessorUsage; }
    void SetProcessorUsage(int usage) { m_ProcessorUsage = usage; }
    bool IsGenerationEnabled() const { return m_GenerationEnabled.load() >= 1; }
    void SetGenerationEnabled(bool enabled) { m_GenerationEnabled = enabled ? 1 : 0; }

    // Worker commands (the generation job and the link live in their own units).
    void RunJob(ProceduralMaterialData* data);
    void PackSubstances(std::vector<ProceduralMaterialData*>& list);
    // The engine's input-image callback for the running job.
    void ApplyTextureInput(ProceduralMaterialData& job, uint32_t inputIndex, SubstanceImageDescription& description);
    // An engine failure of the job, logged on the main thread with the material's name.
    void PushJobError(const ProceduralMaterialData& job, const char* message, uint32_t code);
    // The processors the budget record spreads over; the machine's unless a test set it.
    void SetProcessorCountForTests(int count) { m_ProcessorCount = count; }

    // [SECTION] State the tests read
    int GetPendingCommandCount() const { return m_PendingCommands.load(); }
    int GetOutputsWaiting() const { return m_OutputsWaiting.load(); }
    int GetFencesPending() const { return m_FencesPending.load(); }
    size_t GetRequestCount() const { return m_RequestQueue.size(); }
    size_t GetDeliveredMaterialCount() const { return m_DeliveredOutputs.size(); }
    const std::vector<InstanceID>& GetAnimatedMaterials() const { return m_AnimatedMaterials; }
    size_t GetHandleUserCount(SubstanceHandle* handle);
    bool IsWorkerBusy() const { return m_WorkerBusy.load() != 0; }
    // Blocks of the engine's allocation callback not yet given back.
    int64_t GetLiveEngineBlocks() const { return m_LiveEngineBlocks.load(); }

private:
    static void* WorkerMain(void* self);
    void RunQueue(dynamic_array<SubstanceCommand>& queue);
    void Execute(const SubstanceCommand& command);
    void ExecuteOnMain(const SubstanceCommand& command);
    void ExecuteOnWorker(const SubstanceCommand& command);
    void LinkPending();
    void LockResults();
    void UnlockResults();
    void ServeTextureInput();
    void AnimateMaterials();
    void UploadDelivered();
    void DestroyQueuedWork(dynamic_array<SubstanceCommand>& queue);

    // The job's bookkeeping between its input and output passes.
    struct JobState
    {
        bool anything = false;
        std::set<uint32_t> toCompute;
    };
    bool Generate(ProceduralMaterialData& data);
    void ApplyInputs(ProceduralMaterialData& data, int pass, JobState& state);
    void PushOutputs(ProceduralMaterialData& data, int pass, JobState& state, const std::set<uint32_t>& loaded);
    static void OnUIDRenumbered(void* user, uint32_t kind, uint32_t oldUID, uint32_t newUID);

    static void OnOutputCompleted(void* user, SubstanceHandle* handle, uint32_t outputIndex);
    static void OnMemoryPressure(void* user, SubstanceHandle* handle);
    static void* OnMalloc(void* user, size_t size, size_t alignment);
    static void OnFree(void* user, void* pointer);
    static void OnImageLock(void* user, SubstanceHandle* handle, uint32_t inputIndex,
                            SubstanceImageDescription* description);
    static void OnImageUnlock(void* user, SubstanceHandle* handle, uint32_t inputIndex,
                              SubstanceImageDescription* description);

    SubstanceContext* m_Context = nullptr;
    std::map<uint32_t, ProceduralOutputDesc> m_JobOutputMap;  // worker
    Semaphore m_WakeSemaphore;
    Semaphore m_HandshakeSemaphore;
    std::atomic<int32_t> m_PendingCommands{0};
    std::atomic<int32_t> m_WorkerBusy{0};
    dynamic_array<SubstanceCommand> m_RequestQueue;
    dynamic_array<SubstanceCommand> m_WorkingQueue;
    dynamic_array<SubstanceCommand> m_ResultQueue;
    std::atomic<int32_t> m_ResultLock{0};
    std::atomic<int32_t> m_ResultWaiter{0};
    std::atomic<int32_t> m_LinkRequests{0};
    std::vector<ProceduralMaterialData*> m_LinkList;  // worker
    ProceduralMaterialData* m_CurrentJob = nullptr;    // worker
    ProceduralMaterialData* m_LinkingMaterial = nullptr;  // worker
    std::map<InstanceID, SubstanceOutputData> m_JobOutputs;  // worker
    struct DeliveredOutput
    {
        InstanceID texture;
        SubstanceOutputData output;
    };
    std::map<InstanceID, std::vector<DeliveredOutput>> m_DeliveredOutputs;  // main
    std::atomic<int32_t> m_OutputsWaiting{0};
    std::atomic<int32_t> m_FencesPending{0};
    std::atomic<int32_t> m_GenerationEnabled{1};
    struct InputRequest
    {
        InstanceID material = kInstanceIDNone;
        InstanceID texture = kInstanceIDNone;
        ImageBuffer* image = nullptr;
        std::atomic<int32_t> pending{0};
    } m_InputRequest;
    std::vector<InstanceID> m_AnimatedMaterials;  // main
    Thread m_Thread;
    int m_ProcessorUsage = 1;
    int m_ProcessorCount = 1;
    std::atomic<bool> m_WaitingForAll{false};
    std::atomic<int64_t> m_LiveEngineBlocks{0};
    std::atomic<SubstanceLinkedData*> m_ActiveLinkedData{nullptr};
    // Which materials pushed texture inputs into which handle; records also die on the
    // worker, so the map and the live-record list are kept under a lock of their own.
    Mutex m_HandleLock;
    std::map<SubstanceHandle*, std::set<InstanceID>> m_HandleUsers;
    SubstanceLinkedData* m_LiveLinkedData = nullptr;
};

// [SECTION] Creation: the procedural material class's hooks.
SubstanceSystem* GetSubstanceSystem();
// Makes the system (once) and installs it for the loaders, the resources binding and the
// textures' reload-all.
void CreateSubstanceSystem();
void DestroySubstanceSystem();
