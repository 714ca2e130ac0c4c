/*
 * Reads a list of objects on the loading thread and hands them to the main thread through two
 * queues: one for textures whose upload is still pending, one for plain instance IDs. Perform
 * passes QueueLoadedObject as a callback to the persistent manager, so entries appear while the
 * read goes on, and adds whatever is still waiting at the end. The main thread drains the queues
 * in IntegrateIncrementally under a time budget, and IntegrateOnMainThread frees them.
 * LoadSceneOperation reuses the callback, the queues and the class test.
 */
#include "Runtime/Objects/Scenes/LoadOperation.h"

#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/BaseObjects/TypeRecord.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Scenes/ProceduralMaterialSystem.h"
#include "Runtime/Objects/Scenes/SceneUploadHooks.h"

namespace
{
    // At 4 bytes an ID the first block holds 4096 / 4 = 1024 IDs; the next block is 8192 bytes and
    // holds 2048.
    const uint32_t kInstanceIDQueueFirstBlockBytes = 4096;
    const uint32_t kUploadWaitQueueFirstBlockBytes = 32768;

    // Persistent class IDs of the classes integrated while the thread still reads.
    const int32_t kClassMaterial = 21;
    const int32_t kClassTexture = 27;  // Texture: every texture kind derives from it
    const int32_t kClassMesh = 43;
    const int32_t kClassAnimationClip = 74;
    const int32_t kClassSprite = 213;

    // A null type, a missing registry and an unregistered class ID all answer false, so such an
    // object is treated as not incrementally integrated.
    bool IsTypeDerivedFromClassID(const TypeRecord* type, int32_t classID)
    {
        if (type == nullptr)
            return false;
        TypeRegistry* registry = GetTypeRegistryIfExists();
        if (registry == nullptr)
            return false;
        const TypeRecord* base = registry->FindTypeByClassID(classID);
        return base != nullptr && type->IsDerivedFrom(base);
    }

    // Through the texture services' hooks; without them nothing is pending.
    bool GetPendingUpload(Object* object, void*& fenceHolder, int32_t& fenceValue)
    {
        fenceHolder = nullptr;
        fenceValue = 0;
        const SceneUploadHooks* hooks = GetSceneUploadHooks();
        return hooks != nullptr && hooks->getPendingUpload(object, fenceHolder, fenceValue);
    }

    bool IsUploadFencePassed(void* fenceHolder, int32_t fenceValue)
    {
        // Without hooks every fence counts as passed, so a queued record cannot block the queue
        // for good.
        const SceneUploadHooks* hooks = GetSceneUploadHooks();
        return hooks == nullptr || hooks->isUploadFencePassed(fenceHolder, fenceValue);
    }

    int64_t WholeMillisecondsSince(uint64_t startTicks)
    {
        // The division rounds down: 1,999,999 ns count as 1 ms, so a budget of 2 still admits
        // another object at that moment.
        return (int64_t)(TicksToNanoseconds(GetHostTicks() - startTicks) / 1000000u);
    }
}

bool IsIncrementallyIntegratedClass(const TypeRecord* type)
{
    return IsTypeDerivedFromClassID(type, kClassMaterial) || IsTypeDerivedFromClassID(type, kClassSprite) ||
           IsTypeDerivedFromClassID(type, kClassAnimationClip) || IsTypeDerivedFromClassID(type, kClassTexture) ||
           IsTypeDerivedFromClassID(type, kClassMesh);
}

// [SECTION] ThreadedLoadQueues
ThreadedLoadQueues::ThreadedLoadQueues()
    : m_InstanceIDs(kInstanceIDQueueFirstBlockBytes)
    , m_UploadWaits(kUploadWaitQueueFirstBlockBytes)
{
}

// The budget is tested before each object, not during it, so one slow object can overrun it. With
// a budget of 0 neither loop runs and the result just tells whether the queues are empty.
bool ThreadedLoadQueues::IntegrateWithin(int budgetMs)
{
    if (IsEmpty())
        return true;

    PersistentManager* manager = GetPersistentManager();
    const uint64_t start = GetHostTicks();

    while (WholeMillisecondsSince(start) < budgetMs)
    {
        UploadWaitRecord record;
        if (!m_UploadWaits.Front(record))
            break;
        // Records are taken strictly in order: one fence that has not passed also holds back the
        // later uploads and all plain IDs until a later call.
        if (!IsUploadFencePassed(record.fenceHolder, record.fenceValue))
            return false;
        if (manager != nullptr)
        {
            if (!manager->TryLockQueue())
                return false;
            manager->IntegrateQueuedObject(record.instanceID);
        }
        // Popped only after integration, so an early return above leaves the entry in front for
        // the next call. Without a manager entries are simply dropped.
        m_UploadWaits.PopFront();
    }

    while (WholeMillisecondsSince(start) < budgetMs)
    {
        InstanceID instanceID;
        if (!m_InstanceIDs.Front(instanceID))
            break;
        if (manager != nullptr)
        {
            if (!manager->TryLockQueue())
                return false;
            manager->IntegrateQueuedObject(instanceID);
        }
        m_InstanceIDs.PopFront();
    }

    return IsEmpty();
}

void ThreadedLoadQueues::FreeAll()
{
    m_InstanceIDs.FreeAll();
    m_UploadWaits.FreeAll();
}

// [SECTION] LoadOperation
LoadOperation::LoadOperation()
    : m_InstanceIDs(kMemThread)
    , m_KeepOrder(1)
    , m_DescriptionPath(kMemString)
{
}

// FreeAll leaves the head and tail null, so the queues' own destructors, which run next, find
// nothing to free.
LoadOperation::~LoadOperation()
{
    m_Queues.FreeAll();
}

void LoadOperation::QueueLoadedObject(Object* object, void* userData)
{
    if (object == nullptr || userData == nullptr)
        return;
    ThreadedLoadQueues& queues = *static_cast<ThreadedLoadQueues*>(userData);
    const TypeRecord* type = object->GetTypeRecord();

    void* fenceHolder;
    int32_t fenceValue;
    // The fence variables are filled only when the object is a texture, and are read only when the
    // hook reports a pending upload. A texture without one falls through to the plain queue.
    if (IsTypeDerivedFromClassID(type, kClassTexture) && GetPendingUpload(object, fenceHolder, fenceValue))
    {
        queues.PushUploadWait(UploadWaitRecord{fenceHolder, fenceValue, object->GetInstanceID()});
        return;
    }
    // Materials and sprites are not pushed here although IsIncrementallyIntegratedClass accepts
    // them; they come in with the collection of waiting objects after the read.
    if (IsTypeDerivedFromClassID(type, kClassAnimationClip) || IsTypeDerivedFromClassID(type, kClassTexture) ||
        IsTypeDerivedFromClassID(type, kClassMesh))
        queues.PushInstanceID(object->GetInstanceID());
}

void LoadOperation::Perform()
{
    if (ProceduralMaterialSystem* procedural = GetProceduralMaterialSystem())
        procedural->IncrementLoadCounter();
    PersistentManager* manager = GetPersistentManager();
    if (manager != nullptr)
    {
        LoadProgress progress;
        progress.progress = GetProgressAddress();
        progress.weight = 0.9f;
        progress.total = (float)m_InstanceIDs.size();
        progress.done = 0.0f;
        progress.callbacks.push_back(LoadedObjectCallbackEntry{&LoadOperation::QueueLoadedObject, &m_Queues});
        // The last argument asks for sorting, the opposite of m_KeepOrder, which starts at 1: by
        // default the list's order is kept.
        manager->LoadObjectsThreaded(m_InstanceIDs.data(), (int)m_InstanceIDs.size(), progress, m_KeepOrder == 0);

        dynamic_array<InstanceID> queued(kMemThread);
        manager->CollectQueuedInstanceIDs(queued);
        for (InstanceID instanceID : queued)
            m_Queues.PushInstanceID(instanceID);
    }

    // The swap empties the member, and the ID list's memory goes when the local leaves scope.
    dynamic_array<InstanceID> released(kMemThread);
    m_InstanceIDs.swap(released);
    SetProgress(1.0f);
}

bool LoadOperation::IntegrateIncrementally(int budgetMs)
{
    if (!m_Queues.IntegrateWithin(budgetMs))
        return false;
    // Procedural materials loaded with the objects finish their generation first.
    ProceduralMaterialSystem* procedural = GetProceduralMaterialSystem();
    return procedural == nullptr || !procedural->HasPendingWork();
}

// Frees the blocks without integrating what they still hold. The loading thread must have finished
// pushing by then, as FreeAll takes no lock.
void LoadOperation::IntegrateOnMainThread()
{
    m_Queues.FreeAll();
}
