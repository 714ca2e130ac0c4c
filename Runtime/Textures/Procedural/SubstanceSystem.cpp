/*
 * Runs the texture generation engine on a low-priority worker thread and exchanges work with the
 * main thread through command queues. Requests gather in one queue, which Update swaps into the
 * working queue when the worker is idle; the worker's answers go into a result queue guarded by a
 * small atomic lock, and Update runs them. Finished pixels then wait per material until Update
 * uploads a few materials at a time and queues a fence wait. While the engine runs, its callbacks
 * may block the worker until Update supplies a texture, so the main thread has to keep calling
 * Update for work to finish. Engine handles, their users and the list of live linked records are
 * shared by both threads under one mutex.
 */
#include "Runtime/Textures/Procedural/SubstanceSystem.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/Image/TextureDataUtilities.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/SubstanceArchive.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    constinit SubstanceSystem* s_System = nullptr;

    // Indexed by a record's budgetStep while it is active and by its budgetLevel while it is not.
    // Memory pressure moves the step one entry forward.
    const uint64_t kBudgetTable[4] = {67108864ull, 134217728ull, 268435456ull, 0ull};
    // Budget for an inactive record whose budgetLevel lies outside the table.
    const uint64_t kInactiveBudget = 1;
    const uint8_t kProcessorAllowed = 9;
    const uint8_t kProcessorRefused = 1;

    // The table only: a destroyed object must not come back from its file.
    ProceduralMaterial* FindMaterial(InstanceID id)
    {
        Object* object = Object::IDToPointer(id);
        return object != nullptr && object->Is<ProceduralMaterial>() ? static_cast<ProceduralMaterial*>(object) : nullptr;
    }

    template<class T>
    T* FindObject(InstanceID id)
    {
        Object* object = Object::IDToPointer(id);
        return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
    }

    // One atomic step from one value to another, true for the single caller that made the change.
    // The result lock, the busy flag and both handshake flags are built on it.
    bool TryTake(std::atomic<int32_t>& flag, int32_t from, int32_t to)
    {
        return flag.compare_exchange_strong(from, to);
    }
}

// [SECTION] Creation
SubstanceSystem* GetSubstanceSystem()
{
    return __atomic_load_n(&s_System, __ATOMIC_SEQ_CST);
}

void CreateSubstanceSystem()
{
    // A second call keeps the existing system, so its queues and worker are not replaced.
    if (GetSubstanceSystem() != nullptr)
        return;
    SubstanceSystem* system = MORVA_NEW(SubstanceSystem, kMemSubstance)();
    __atomic_store_n(&s_System, system, __ATOMIC_SEQ_CST);
    SetProceduralMaterialSystem(system);
}

void DestroySubstanceSystem()
{
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr)
        return;
    // Both ways of reaching the system are cut before the delete, so a lookup made during
    // destruction finds null instead of a half-destroyed object.
    SetProceduralMaterialSystem(nullptr);
    __atomic_store_n(&s_System, (SubstanceSystem*)nullptr, __ATOMIC_SEQ_CST);
    MORVA_DELETE(system, kMemSubstance);
}

// [SECTION] The system
SubstanceSystem::SubstanceSystem()
    : m_RequestQueue(kMemSubstance), m_WorkingQueue(kMemSubstance), m_ResultQueue(kMemSubstance),
      m_ProcessorCount(GetProcessorCount())
{
    // Without a context the object is still built and the thread still starts; m_Context stays
    // null, and the destructor checks for that.
    if (substanceContextInit(&m_Context, this, kSubstanceEngineApiVersion, 0) != kSubstanceOk)
    {
        ErrorString("Failed to initialize substance engine context");
        m_Context = nullptr;
    }
    else
    {
        substanceContextSetCallback(m_Context, kSubstanceCallbackMalloc, reinterpret_cast<void*>(&OnMalloc));
        substanceContextSetCallback(m_Context, kSubstanceCallbackFree, reinterpret_cast<void*>(&OnFree));
        substanceContextSetCallback(m_Context, kSubstanceCallbackInputImageLock, reinterpret_cast<void*>(&OnImageLock));
        substanceContextSetCallback(m_Context, kSubstanceCallbackInputImageUnlock,
                                    reinterpret_cast<void*>(&OnImageUnlock));
        substanceContextSetCallback(m_Context, kSubstanceCallbackMemoryPressure,
                                    reinterpret_cast<void*>(&OnMemoryPressure));
        substanceContextSetCallback(m_Context, kSubstanceCallbackOutputCompleted,
                                    reinterpret_cast<void*>(&OnOutputCompleted));
    }
    m_Thread.SetName("MorvaSubstanceThread");
    if (m_Thread.Run(&WorkerMain, this, 0, -1))
        m_Thread.SetPriority(kThreadPriorityLow);
}

SubstanceSystem::~SubstanceSystem()
{
    // Jobs not yet started are dropped; a running one finishes, served as it asks.
    m_GenerationEnabled = 0;
    // The quit signal comes before the wake-up: a worker asleep on the semaphore wakes, runs what
    // is in its working queue, and then sees the signal and leaves its loop.
    m_Thread.SignalQuit();
    m_WakeSemaphore.Signal();
    while (m_Thread.IsRunning())
    {
        // A running job may be blocked waiting for a texture or for the result lock. Nobody calls
        // Update any more, so both waits are answered here, the texture with plain red; otherwise
        // the thread would never end.
        if (TryTake(m_InputRequest.pending, 1, 0))
        {
            m_InputRequest.image->ClearImage(ColorRGBA32(255, 0, 0, 255));
            m_HandshakeSemaphore.Signal();
        }
        if (TryTake(m_ResultWaiter, 1, 0))
            m_HandshakeSemaphore.Signal();
        Thread::Sleep(0.001);
    }
    m_Thread.WaitForExit(false);
    m_WorkerBusy = 0;

    // The worker has exited, so the queues and lists below are freed without taking the result
    // lock.
    DestroyQueuedWork(m_RequestQueue);
    DestroyQueuedWork(m_WorkingQueue);
    DestroyQueuedWork(m_ResultQueue);
    for (ProceduralMaterialData* data : m_LinkList)
        MORVA_DELETE(data, kMemSubstance);
    m_LinkList.clear();
    for (auto& entry : m_DeliveredOutputs)
        for (const DeliveredOutput& delivered : entry.second)
            FreeEngineMemory(delivered.output.pixels);
    m_DeliveredOutputs.clear();
    for (auto& entry : m_JobOutputs)
        FreeEngineMemory(entry.second.pixels);
    m_JobOutputs.clear();

    // Records the materials still hold outlive the engine: their handles go now.
    {
        Mutex::AutoLock lock(m_HandleLock);
        m_HandleUsers.clear();
        for (SubstanceLinkedData* linked = m_LiveLinkedData; linked != nullptr; linked = linked->nextLive)
        {
            // Handles must go before the context released further down. Nulling handle and system
            // leaves the surviving records with no pointer into the destroyed engine.
            if (linked->handle != nullptr)
                substanceHandleRelease(linked->handle);
            linked->handle = nullptr;
            linked->system = nullptr;
        }
        m_LiveLinkedData = nullptr;
    }
    m_ActiveLinkedData = nullptr;
    if (m_Context != nullptr)
        substanceContextRelease(m_Context);
    m_Context = nullptr;
}

// Frees what unexecuted commands own: the material copy, the pixels of an output and the handle of
// a release command. Other commands may carry a handle too, such as the one that adds a handle
// user, but they don't own it.
void SubstanceSystem::DestroyQueuedWork(dynamic_array<SubstanceCommand>& queue)
{
    for (const SubstanceCommand& command : queue)
    {
        if (command.data != nullptr)
            MORVA_DELETE(command.data, kMemSubstance);
        if (command.type == kSubstanceCommandOutput)
            FreeEngineMemory(command.output.pixels);
        if (command.type == kSubstanceCommandReleaseHandle && command.handle != nullptr)
            substanceHandleRelease(command.handle);
    }
    queue.free_memory();
}

void* SubstanceSystem::WorkerMain(void* user)
{
    SubstanceSystem& self = *static_cast<SubstanceSystem*>(user);
    while (!self.m_Thread.IsQuitSignaled())
    {
        // One wake-up stands for one swapped queue. The busy flag is cleared after the whole queue
        // has run, since from then on Update may swap the working queue again.
        self.m_WakeSemaphore.Wait();
        self.RunQueue(self.m_WorkingQueue);
        self.m_WorkerBusy = 0;
    }
    return nullptr;
}

bool SubstanceSystem::IsBusy() const
{
    // A counted link request is work too: the worker may have taken its copy into the link
    // list before the next Update pushes the link command.
    return m_PendingCommands.load() > 0 || m_LinkRequests.load() > 0 || m_OutputsWaiting.load() > 0 ||
           m_FencesPending.load() > 0;
}

void SubstanceSystem::PushRequest(const SubstanceCommand& command)
{
    // Counted before it is queued and uncounted by RunQueue after it has run, so IsBusy covers the
    // whole life of a command.
    ++m_PendingCommands;
    m_RequestQueue.push_back(command);
}

// Pass false for lock when the result lock is already held, as LinkPending does for its batch. The
// lock is not recursive, and a second LockResults by its holder would wait forever.
void SubstanceSystem::PushResult(const SubstanceCommand& command, bool lock)
{
    if (lock)
        LockResults();
    ++m_PendingCommands;
    m_ResultQueue.push_back(command);
    if (lock)
        UnlockResults();
}

// Searches just the requests not yet handed to the worker. A data release is matched by its linked
// record, others by material. The pointer goes into the queue's own storage, so use it before
// anything is pushed.
SubstanceCommand* SubstanceSystem::FindRequest(int32_t type, InstanceID material, const SubstanceLinkedData* linked)
{
    for (SubstanceCommand& command : m_RequestQueue)
    {
        if (command.type != type)
            continue;
        if (type == kSubstanceCommandReleaseData ? command.data != nullptr && command.data->linkedData == linked
                                                 : command.material == material)
            return &command;
    }
    return nullptr;
}

// [SECTION] The result lock: the worker may wait for it, the main thread only tries.
void SubstanceSystem::LockResults()
{
    for (;;)
    {
        if (TryTake(m_ResultLock, 0, 1))
            return;
        // The waiter flag is raised first and the lock tried again after it. If the main thread
        // unlocked between the first try and the flag, it may have missed the flag, and without
        // the second try the worker could sleep with no signal coming.
        m_ResultWaiter = 1;
        if (TryTake(m_ResultLock, 0, 1))
        {
            // Free after all: take back the wake-up request, or the signal already on its way.
            if (!TryTake(m_ResultWaiter, 1, 0))
                m_HandshakeSemaphore.Wait();
            return;
        }
        // A signal means the main thread has let go, not that the lock is taken, so the loop tries
        // again.
        m_HandshakeSemaphore.Wait();
    }
}

void SubstanceSystem::UnlockResults()
{
    // Wakes nobody by itself; Update checks the waiter flag after calling it.
    m_ResultLock = 0;
}

// [SECTION] Queues and commands
void SubstanceSystem::RunQueue(dynamic_array<SubstanceCommand>& queue)
{
    const size_t ran = queue.size();
    // The size is read anew on each pass, so commands appended while the queue runs are executed
    // in the same run.
    for (size_t i = 0; i < queue.size(); ++i)
    {
        const SubstanceCommand command = queue[i];  // commands may append to the queue
        Execute(command);
        // Lowered after Execute, so follow-up work the command pushed is already counted and
        // IsBusy can't drop to false in between.
        --m_PendingCommands;
    }
    // A queue that grew past the limit gives its memory back; a smaller one keeps its storage for
    // the next batch.
    if (ran > (size_t)kQueueKeepCapacity || queue.size() > (size_t)kQueueKeepCapacity)
        queue.free_memory();
    else
        queue.clear();
}

// Shared by both threads: the worker runs the working queue through it, the main thread the result
// queue. Which thread a case runs on follows from the queue its command was pushed to.
void SubstanceSystem::Execute(const SubstanceCommand& command)
{
    switch (command.type)
    {
        case kSubstanceCommandAddHandleUser:
        {
            // The user sets are also read and erased by other methods on either thread, hence the
            // lock.
            Mutex::AutoLock lock(m_HandleLock);
            m_HandleUsers[command.handle].insert(command.material);
            break;
        }
        case kSubstanceCommandReleaseData:
            if (command.data->linkedData != nullptr && command.data->linkedData->handle != nullptr)
                SetMemoryBudget(*command.data->linkedData, false, false);
            // The command owned this copy, and its execution is the end of it. The budget is
            // lowered first, while the linked data can still be reached through it.
            MORVA_DELETE(command.data, kMemSubstance);
            break;
        case kSubstanceCommandError:
        {
            ProceduralMaterial* material = FindMaterial(command.material);
            ErrorStringObject(Format("%s Material(%s) Error Code (%u)", command.message,
                                     material != nullptr ? material->GetName() : "INVALID", command.code)
                                  .c_str(),
                              command.material);
            break;
        }
        case kSubstanceCommandLink:
            LinkPending();
            break;
        case kSubstanceCommandEnableGeneration:
            m_GenerationEnabled = 1;
            break;
        case kSubstanceCommandGenerate:
            RunJob(command.data);
            break;
        case kSubstanceCommandRequestRelease:
            if (ProceduralMaterial* material = FindMaterial(command.material))
                material->QueueSubstance(kSubstanceRequestRelease);
            break;
        case kSubstanceCommandQueueLink:
            // Ownership of the copy moves to the link list, and LinkPending later passes it on in
            // a result command.
            m_LinkList.push_back(command.data);
            break;
        case kSubstanceCommandLinked:
        case kSubstanceCommandCopyBack:
        {
            ProceduralMaterial* material = FindMaterial(command.material);
            // The copy is deleted even if the material has been destroyed meanwhile. Generation is
            // queued after CopyBack, so it starts from the linked state.
            if (material != nullptr)
                material->CopyBack(*command.data);
            MORVA_DELETE(command.data, kMemSubstance);
            if (material != nullptr && command.type == kSubstanceCommandLinked)
                material->QueueSubstance(kSubstanceRequestGenerate);
            break;
        }
        case kSubstanceCommandReleaseHandle:
            substanceHandleRelease(command.handle);
            break;
        case kSubstanceCommandOutput:
            // Pixels are parked here, not uploaded, so that UploadDelivered can limit the work of
            // one update.
            m_DeliveredOutputs[command.material].push_back(DeliveredOutput{command.texture, command.output});
            ++m_OutputsWaiting;
            break;
        case kSubstanceCommandWaitForFence:
            if (command.device != nullptr)
                command.device->WaitOnCPUFence(command.code);
            // Lowered after the wait, and without a device too, since IsBusy counts the fence
            // until then.
            --m_FencesPending;
            break;
        case kSubstanceCommandNothingGenerated:
            if (ProceduralMaterial* material = FindMaterial(command.material))
                material->AddPendingGenerations(-1);
            break;
        default:
            break;  // 4 and anything unknown
    }
}

// Links everything gathered so far in one batch, then answers each material with a result command
// that takes over its copy.
void SubstanceSystem::LinkPending()
{
    if (m_LinkList.empty())
        return;
    PackSubstances(m_LinkList);
    bool generates = false;
    const bool playing = IsWorldPlaying();
    // Held across the whole batch, so the main thread sees either none or all of it. It also keeps
    // the copies alive while this loop and the lines after it still read them, since running a
    // result command deletes its data.
    LockResults();
    for (ProceduralMaterialData* data : m_LinkList)
    {
        // While the world is playing, a material with one of these two behaviours that nobody
        // asked to generate is linked and copied back without generating. If its generation was
        // requested, or the world isn't playing, it generates like the rest.
        const bool dropsUnrequested = data->loadingBehavior == kProceduralLoadingNothing ||
                                      data->loadingBehavior == kProceduralLoadingDoNothingAndCache;
        int32_t type = kSubstanceCommandLinked;
        if (data->IsBroken())
            type = kSubstanceCommandCopyBack;
        else if ((data->flags & ProceduralMaterialData::kGenerationRequested) == 0 && playing && dropsUnrequested)
            type = kSubstanceCommandCopyBack;
        if (type == kSubstanceCommandLinked && !dropsUnrequested)
            generates = true;
        SubstanceCommand command = SubstanceCommand::Make(type);
        command.material = data->materialID;
        command.data = data;
        PushResult(command, false);
    }
    if (generates)
    {
        // Reaches the worker after the generations the links above queue.
        SubstanceCommand command = SubstanceCommand::Make(kSubstanceCommandRequestRelease);
        command.material = m_LinkList.back()->materialID;
        PushResult(command, false);
    }
    UnlockResults();
    // Drops the pointers without deleting; the result commands own the copies now.
    m_LinkList.clear();
}

// [SECTION] The main thread's step
void SubstanceSystem::Update(bool skipAnimation)
{
    // Any number of requests since the last update becomes one link command. It is queued behind
    // the copies already in the request queue, so they are in the link list when it runs.
    if (m_LinkRequests.exchange(0) > 0)
        PushRequest(SubstanceCommand::Make(kSubstanceCommandLink));

    // Try once and carry on: if the worker holds the lock, the results wait for the next update
    // and the frame isn't held up.
    if (TryTake(m_ResultLock, 0, 1))
    {
        RunQueue(m_ResultQueue);
        UnlockResults();
        // Comes after the unlock, so the woken worker finds the lock free.
        if (TryTake(m_ResultWaiter, 1, 0))
            m_HandshakeSemaphore.Signal();
    }

    if (!m_RequestQueue.empty() && TryTake(m_WorkerBusy, 0, 1))
    {
        // The worker left the working queue empty when it cleared the busy flag, so the swap also
        // gives the main thread an empty request queue.
        m_RequestQueue.swap(m_WorkingQueue);
        m_WakeSemaphore.Signal();
    }

    ServeTextureInput();
    // Animation is left out during WaitForAll, where new time values could keep producing work and
    // the wait might not end.
    if (!m_WaitingForAll.load() && !skipAnimation && IsWorldPlaying())
        AnimateMaterials();
    UploadDelivered();
}

void SubstanceSystem::AnimateMaterials()
{
    const TimeManager* time = GetTimeManagerIfExists();
    const float now = time != nullptr ? (float)time->GetTime() : 0.0f;
    for (size_t i = 0; i < m_AnimatedMaterials.size();)
    {
        // A destroyed material is erased in place and the index stays put, because the next entry
        // has moved into its slot.
        ProceduralMaterial* material = FindMaterial(m_AnimatedMaterials[i]);
        if (material == nullptr)
        {
            m_AnimatedMaterials.erase(m_AnimatedMaterials.begin() + (ptrdiff_t)i);
            continue;
        }
        material->ApplyTime(now);
        ++i;
    }
}

void SubstanceSystem::UploadDelivered()
{
    size_t count = m_DeliveredOutputs.size();
    // The limit counts materials, not outputs: all outputs of a chosen material are uploaded
    // together.
    count = count < (size_t)kUploadsPerUpdate ? count : (size_t)kUploadsPerUpdate;
    std::vector<void*> uploaded;
    for (size_t n = 0; n < count; ++n)
    {
        auto entry = m_DeliveredOutputs.begin();
        ProceduralMaterial* material = FindMaterial(entry->first);
        if (material == nullptr)
        {
            for (const DeliveredOutput& delivered : entry->second)
                FreeEngineMemory(delivered.output.pixels);
            // Outputs of a destroyed material still have to be uncounted, or IsBusy would stay
            // true.
            m_OutputsWaiting -= (int32_t)entry->second.size();
            m_DeliveredOutputs.erase(entry);
            continue;
        }
        uploaded.clear();
        for (const DeliveredOutput& delivered : entry->second)
        {
            // A texture that no longer exists has its pixels freed at once. Pixels that were
            // uploaded are kept until the whole material is done.
            if (ProceduralTexture* texture = FindObject<ProceduralTexture>(delivered.texture))
            {
                texture->UploadOutput(delivered.output);
                uploaded.push_back(delivered.output.pixels);
            }
            else
                FreeEngineMemory(delivered.output.pixels);
            --m_OutputsWaiting;
        }
        ProceduralMaterialData& data = material->GetProceduralData();
        // Gives back the user PackSubstances counted for this material. Clearing the flag makes it
        // happen once, even if more outputs arrive later.
        if ((data.flags & ProceduralMaterialData::kHoldsLinkedUser) != 0)
        {
            data.flags &= ~(uint32_t)ProceduralMaterialData::kHoldsLinkedUser;
            if (data.linkedData != nullptr)
                __atomic_sub_fetch(&data.linkedData->users, 1, __ATOMIC_SEQ_CST);
        }
        // One generation per material entry, however many outputs it held.
        material->AddPendingGenerations(-1);
        for (void* pixels : uploaded)
            FreeEngineMemory(pixels);
        m_DeliveredOutputs.erase(entry);
    }
    // Once the last waiting output is uploaded, a fence goes in behind the uploads and the worker
    // waits on it. IsBusy stays true until then, so WaitForAll covers the device's work as well.
    if (count > 0 && m_OutputsWaiting.load() == 0)
    {
        GfxDevice* device = GetUncheckedGraphicsDevice();
        SubstanceCommand command = SubstanceCommand::Make(kSubstanceCommandWaitForFence);
        command.device = device;
        command.code = device != nullptr ? device->InsertCPUFence() : 0;
        ++m_FencesPending;
        PushRequest(command);
    }
}

void SubstanceSystem::WaitForAll()
{
    m_WaitingForAll = true;
    const bool main = Thread::CurrentThreadIsMainThread();
    // On the main thread the loop drives Update itself. Any other caller just sleeps and relies on
    // the main thread to keep updating.
    while (IsBusy())
    {
        if (main)
            Update(false);
        Thread::Sleep(0.001);
    }
    m_WaitingForAll = false;
}

// [SECTION] Texture inputs
void SubstanceSystem::RequestTextureInput(InstanceID material, InstanceID texture, ImageBuffer* image)
{
    m_InputRequest.material = material;
    m_InputRequest.texture = texture;
    m_InputRequest.image = image;
    // Raised after the three fields are filled in, because the main thread reads them as soon as
    // it takes the flag. The worker then sleeps until ServeTextureInput or the destructor signals,
    // and the image must stay valid that long.
    m_InputRequest.pending.exchange(1);
    m_HandshakeSemaphore.Wait();
}

void SubstanceSystem::ServeTextureInput()
{
    // Taking the flag commits this call to exactly one signal; each path below ends with it, since
    // the worker is asleep until it comes.
    if (!TryTake(m_InputRequest.pending, 1, 0))
        return;
    ImageBuffer& image = *m_InputRequest.image;
    if (Texture2D* texture = FindObject<Texture2D>(m_InputRequest.texture))
    {
        const SharedTextureData* pixels = texture->GetPixelData();
        const bool inMemory = pixels != nullptr && pixels->HasBuffer();
        if (inMemory && texture->ExtractImage(image, 2, true, 0))
        {
            if (texture->GetUsageMode() == 3 && image.GetFormat() == kTexFormatRGBA32)
                UnpackNormalMapImage(image);
            image.FlipImageY();
            m_HandshakeSemaphore.Signal();
            return;
        }
        const ProceduralMaterial* material = FindMaterial(m_InputRequest.material);
        const char* name = material != nullptr ? material->GetName() : "INVALID";
        if (!inMemory)
            ErrorStringObject(
                Format("ProceduralMaterial(%s): Unexpected error (Texture input is not in RAM), try a reimport", name)
                    .c_str(),
                texture->GetInstanceID());
        else
            ErrorStringObject(Format("ProceduralMaterial(%s): Texture input is compressed in undecompressable format, "
                                     "you should switch it to RAW, then reimport the material",
                                     name)
                                  .c_str(),
                              texture->GetInstanceID());
    }
    // A missing or unreadable texture is replaced with plain red, so the job goes on with a valid
    // image.
    image.ClearImage(ColorRGBA32(255, 0, 0, 255));
    m_HandshakeSemaphore.Signal();
}

// [SECTION] Engine handles and their users
void SubstanceSystem::SetMemoryBudget(SubstanceLinkedData& linked, bool active, bool raise)
{
    if (linked.handle == nullptr)
        return;
    SubstanceHardwareResources record;
    memset(&record, 0, sizeof(record));
    const int processors = m_ProcessorCount > 1 ? m_ProcessorCount : 1;
    // With 8 processors and usage 2, entries 0 to 3 are allowed and 4 to 31 refused; usage 1
    // allows entry 0 alone. A single processor still gets a half of 1.
    const int half = processors / 2 > 1 ? processors / 2 : 1;
    for (int i = 0; i < 32; ++i)
    {
        const bool refused = (m_ProcessorUsage == 2 && i >= half) || (m_ProcessorUsage == 1 && i > 0);
        record.processors[i] = refused ? kProcessorRefused : kProcessorAllowed;
    }
    // The step is advanced before the lookup, so step 0 under pressure takes the second entry,
    // 134217728. An active step outside 0 to 3 falls back to the first entry.
    if (raise)
        ++linked.budgetStep;
    if (active)
        record.memoryBudget = linked.budgetStep >= 0 && linked.budgetStep <= 3 ? kBudgetTable[linked.budgetStep]
                                                                               : kBudgetTable[0];
    else
        record.memoryBudget = linked.budgetLevel >= 0 && linked.budgetLevel <= 3 ? kBudgetTable[linked.budgetLevel]
                                                                                 : kInactiveBudget;
    if (substanceHandleSetHardwareResources(linked.handle, &record) != kSubstanceOk)
        ErrorString("Failed to set substance memory budget");
    // Skipped when raising, because that happens in the memory callback, inside an engine call
    // already under way.
    if (!raise && substanceHandleStart(linked.handle, 0) != kSubstanceOk)
        ErrorString("Failed to update substance memory budget");
}

void SubstanceSystem::SetActive(SubstanceLinkedData* linked)
{
    // Under the handle lock: the record given up may be released on the main thread.
    Mutex::AutoLock lock(m_HandleLock);
    // Emptied while budgets change. The old record is lowered only if it uses another handle; with
    // a shared handle, the active budget set next replaces the old one anyway.
    SubstanceLinkedData* old = m_ActiveLinkedData.exchange(nullptr);
    if (old != nullptr && linked != nullptr && old->handle != linked->handle)
        SetMemoryBudget(*old, false, false);
    if (linked != nullptr)
        SetMemoryBudget(*linked, true, false);
    m_ActiveLinkedData = linked;
}

void SubstanceSystem::ReleaseHandle(SubstanceHandle* handle)
{
    if (handle == nullptr)
        return;
    // The worker may be using the engine right now, so the release is queued behind its work. Just
    // the main thread sets the busy flag, in Update, so an idle worker stays idle during a direct
    // release here.
    if (Thread::CurrentThreadIsMainThread() && m_WorkerBusy.load() != 0)
    {
        SubstanceCommand command = SubstanceCommand::Make(kSubstanceCommandReleaseHandle);
        command.handle = handle;
        PushRequest(command);
        return;
    }
    substanceHandleRelease(handle);
}

void SubstanceSystem::RemoveHandleUser(SubstanceHandle* handle, InstanceID material)
{
    Mutex::AutoLock lock(m_HandleLock);
    auto entry = m_HandleUsers.find(handle);
    if (entry == m_HandleUsers.end())
        return;
    entry->second.erase(material);
    // Empty sets are removed, so a handle without users has no entry and counts as 0.
    if (entry->second.empty())
        m_HandleUsers.erase(entry);
}

size_t SubstanceSystem::GetHandleUserCount(SubstanceHandle* handle)
{
    Mutex::AutoLock lock(m_HandleLock);
    auto entry = m_HandleUsers.find(handle);
    return entry != m_HandleUsers.end() ? entry->second.size() : 0;
}

void SubstanceSystem::DropInputImages(SubstanceHandle* handle)
{
    // The ids are copied so that the lock isn't held while materials are looked up and their
    // images freed.
    std::set<InstanceID> users;
    {
        Mutex::AutoLock lock(m_HandleLock);
        auto entry = m_HandleUsers.find(handle);
        if (entry != m_HandleUsers.end())
            users = entry->second;
    }
    for (InstanceID id : users)
        if (ProceduralMaterial* material = FindMaterial(id))
            for (TextureInputBuffer& buffer : material->GetProceduralData().textureInputs)
                buffer.FreeImage();
}

void SubstanceSystem::AddLiveLinkedData(SubstanceLinkedData& linked)
{
    Mutex::AutoLock lock(m_HandleLock);
    // Adds the record at the head of a doubly linked list, which lets OnLinkedDataReleased take it
    // out without a search and the destructor reach each one that is left.
    linked.previousLive = nullptr;
    linked.nextLive = m_LiveLinkedData;
    if (m_LiveLinkedData != nullptr)
        m_LiveLinkedData->previousLive = &linked;
    m_LiveLinkedData = &linked;
}

// Detaches a record from everything that could still lead to it: the handle's users, the active
// pointer and the live list.
void SubstanceSystem::OnLinkedDataReleased(SubstanceLinkedData& linked)
{
    SubstanceHandle* handle;
    {
        Mutex::AutoLock lock(m_HandleLock);
        handle = linked.handle;
        if (handle != nullptr)
            m_HandleUsers.erase(handle);
        SubstanceLinkedData* expected = &linked;
        // Cleared only if this record is the active one; SetActive takes the same lock, so it
        // can't be lowering this record's budget at the same moment.
        m_ActiveLinkedData.compare_exchange_strong(expected, nullptr);
        if (linked.previousLive != nullptr)
            linked.previousLive->nextLive = linked.nextLive;
        else if (m_LiveLinkedData == &linked)
            m_LiveLinkedData = linked.nextLive;
        if (linked.nextLive != nullptr)
            linked.nextLive->previousLive = linked.previousLive;
        linked.previousLive = linked.nextLive = nullptr;
        linked.handle = nullptr;
    }
    // The handle was read under the lock but is released outside it, which keeps the engine call,
    // or the queued command, out of the locked part.
    ReleaseHandle(handle);
}

// [SECTION] Animation
void SubstanceSystem::AddAnimated(ProceduralMaterial& material)
{
    if ((material.GetFlags() & ProceduralMaterialData::kAnimated) == 0)
        return;
    // A material is listed once; a duplicate would have its time applied twice per update.
    for (InstanceID id : m_AnimatedMaterials)
        if (id == material.GetInstanceID())
            return;
    m_AnimatedMaterials.push_back(material.GetInstanceID());
}

void SubstanceSystem::RemoveAnimated(InstanceID material)
{
    for (size_t i = 0; i < m_AnimatedMaterials.size(); ++i)
        if (m_AnimatedMaterials[i] == material)
        {
            m_AnimatedMaterials.erase(m_AnimatedMaterials.begin() + (ptrdiff_t)i);
            return;
        }
}

// [SECTION] Engine callbacks (worker, inside the engine calls it makes)
void* SubstanceSystem::AllocateEngineMemory(size_t size, size_t alignment)
{
    void* memory = AllocateWithLabel(size, alignment, kMemSubstance, kAllocateOptionMayFail, __FILE__, __LINE__);
    if (memory == nullptr)
        ErrorString(Format("Could not allocate %d bytes in OnMalloc (SubstanceSystem)", (int)size).c_str());
    else
        ++m_LiveEngineBlocks;
    return memory;
}

void SubstanceSystem::FreeEngineMemory(void* pointer)
{
    // Null is accepted, so callers can free pixels without a check, and the live count is left
    // alone.
    if (pointer == nullptr)
        return;
    FreeWithLabel(pointer, kMemSubstance);
    --m_LiveEngineBlocks;
}

void* SubstanceSystem::OnMalloc(void* user, size_t size, size_t alignment)
{
    return static_cast<SubstanceSystem*>(user)->AllocateEngineMemory(size, alignment);
}

void SubstanceSystem::OnFree(void* user, void* pointer)
{
    static_cast<SubstanceSystem*>(user)->FreeEngineMemory(pointer);
}

void SubstanceSystem::OnImageLock(void* user, SubstanceHandle*, uint32_t inputIndex, SubstanceImageDescription* description)
{
    SubstanceSystem& self = *static_cast<SubstanceSystem*>(user);
    // The engine passes an input index, and the job being run tells which material it refers to.
    // Outside a job the description is left as it was.
    if (self.m_CurrentJob != nullptr && description != nullptr)
        self.ApplyTextureInput(*self.m_CurrentJob, inputIndex, *description);
}

void SubstanceSystem::OnImageUnlock(void*, SubstanceHandle*, uint32_t, SubstanceImageDescription*) {}

void SubstanceSystem::OnMemoryPressure(void* user, SubstanceHandle*)
{
    SubstanceSystem& self = *static_cast<SubstanceSystem*>(user);
    if (self.m_CurrentJob == nullptr)
        return;
    SubstanceLinkedData* linked = self.m_CurrentJob->linkedData;
    // Step 3 is the last entry of the budget table, so pressure beyond it changes nothing.
    if (linked != nullptr && linked->budgetStep != 3)
        self.SetMemoryBudget(*linked, true, true);
}

void SubstanceSystem::OnOutputCompleted(void* user, SubstanceHandle* handle, uint32_t outputIndex)
{
    SubstanceSystem& self = *static_cast<SubstanceSystem*>(user);
    SubstanceOutputDesc description;
    if (substanceHandleGetOutputDesc(handle, outputIndex, &description) != kSubstanceOk)
        return;
    // The map is keyed by the UID the engine reports, and leads back to the texture the pixels are
    // for.
    auto found = self.m_JobOutputMap.find(description.uid);
    if (found == self.m_JobOutputMap.end())
    {
        WarningString(Format("Received Substance output %08x with no associated texture", description.uid).c_str());
        return;
    }
    if (found->second.GetLinkedUID() != description.uid)
        return;
    const InstanceID texture = found->second.textureID;
    // Keyed by texture, so one job leaves at most one set of pixels for each.
    SubstanceOutputData& output = self.m_JobOutputs[texture];
    // A second delivery for the texture replaces the first.
    self.FreeEngineMemory(output.pixels);
    output.pixels = nullptr;
    if (substanceHandleGetOutputs(handle, kSubstanceRetrieveByUID, description.uid, 1, &output) != kSubstanceOk)
    {
        ErrorStringObject("Failed to retrieve substance texture data",
                          self.m_CurrentJob != nullptr ? self.m_CurrentJob->materialID : kInstanceIDNone);
        // Removes the entry whose pixels were just cleared, so no output without pixels stays
        // behind.
        self.m_JobOutputs.erase(texture);
    }
}
