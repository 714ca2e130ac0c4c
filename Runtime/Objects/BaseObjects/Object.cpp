/*
 * Carries engine objects from creation to deletion. CreateInstanceOfType builds one through its
 * type's factory, gives it an instance ID, caches its type index in the flags word and, depending
 * on the mode, enters it in the process-wide ID table. That table serves look-ups by ID and
 * searches by type, which read the cached index. New run-time IDs are negative; an ID above zero
 * that is not in the table is passed on to the persistent manager. DeleteObjectInternal undoes
 * this in a fixed order: events, table entry, clean-up hook, managed wrapper, destructor, memory.
 */
#include "Runtime/Objects/BaseObjects/Object.h"

#include <stddef.h>

#include <algorithm>
#include <atomic>

#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Memory/FixedBlockPool.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/InstanceIDTable.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Persistence/PersistentManagerFwd.h"

MORVA_ATTACH_CLASS(Object, 0);

// [SECTION] Process state
namespace
{
    constinit Mutex s_ObjectLock;

    // Lowered by 2 for every run-time ID: the first is -12.
    constinit std::atomic<int64_t> s_InstanceIDCounter{-10};

    constinit InstanceIDTable* s_InstanceIDTable = nullptr;

    constinit int s_CallbackRestrictionFlags = 0;

    // The event nodes' pool; the lock keeps it whole when objects die off the main thread.
    constinit FixedBlockPool* s_EventNodePool = nullptr;
    constinit Mutex s_EventNodePoolLock;
}

struct ObjectEventNode
{
    void* userData;
    ObjectEventNode* next;
    ObjectEventCallback callback;  // null once unlinked: a walk that still holds the node skips it
    int32_t referenceCount;        // the list's reference plus one per walk in progress
};

void LockObjectTable()
{
    s_ObjectLock.Lock();
}

void UnlockObjectTable()
{
    s_ObjectLock.Unlock();
}

InstanceIDTable* GetInstanceIDTable()
{
    return s_InstanceIDTable;
}

// [SECTION] Set-up and tear-down
namespace
{
    void CreateEventNodePool(void*)
    {
        Mutex::AutoLock lock(s_EventNodePoolLock);
        if (s_EventNodePool == nullptr)
            s_EventNodePool = MORVA_NEW(FixedBlockPool, kMemManager)(kMemManager, false, "EventManager",
                                                                     (int)sizeof(ObjectEventNode), 4096, 16);
    }

    void DestroyEventNodePool(void*)
    {
        Mutex::AutoLock lock(s_EventNodePoolLock);
        MORVA_DELETE(s_EventNodePool, kMemManager);
        s_EventNodePool = nullptr;
    }

    InitializeAndCleanupRegistrar s_ObjectModelRegistrar(ObjectModelSetup, ObjectModelTeardown, 0);
    InitializeAndCleanupRegistrar s_EventNodePoolRegistrar(CreateEventNodePool, DestroyEventNodePool, 0);

    ObjectEventNode* AllocateEventNode()
    {
        Mutex::AutoLock lock(s_EventNodePoolLock);
        if (s_EventNodePool == nullptr)
            s_EventNodePool = MORVA_NEW(FixedBlockPool, kMemManager)(kMemManager, false, "EventManager",
                                                                     (int)sizeof(ObjectEventNode), 4096, 16);
        return static_cast<ObjectEventNode*>(s_EventNodePool->Allocate());
    }

    // Whoever drops the last reference frees the node. If a callback removes itself, the count
    // goes from 2 (list and walk) to 1, and the walk's own release brings it to 0.
    void ReleaseEventNode(ObjectEventNode* node)
    {
        if (__atomic_sub_fetch(&node->referenceCount, 1, __ATOMIC_ACQ_REL) != 0)
            return;
        Mutex::AutoLock lock(s_EventNodePoolLock);
        if (s_EventNodePool != nullptr)
            s_EventNodePool->Deallocate(node);
    }
}

void ObjectModelSetup(void*)
{
    TypeRegistry::Create();
    if (s_InstanceIDTable == nullptr)
        s_InstanceIDTable = MORVA_NEW(InstanceIDTable, kMemBaseObject)(kMemBaseObject, InstanceIDTable::kDefaultExpectedElements);
    RegisterObjectClass();
}

void ObjectModelTeardown(void*)
{
    MORVA_DELETE(s_InstanceIDTable, kMemBaseObject);
    s_InstanceIDTable = nullptr;
    TypeRegistry::Destroy();
}

// [SECTION] Object
Object::Object(MemLabelIdentifier label, CreationMode)
    : m_InstanceID(kInstanceIDNone),
      m_Flags(((uint32_t)label & kLabelMask) | (kNoTypeIndex << kTypeIndexShift)),
      m_EventList(nullptr),
      m_ManagedWrapper()
{
}

// Does no unregistering. PrepareForDelete has to run before it, while the derived parts of the
// object still exist.
Object::~Object()
{
}

int Object::GetInstanceIDOffset()
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(Object, m_InstanceID) == 8, "managed code reads the instance ID at byte offset 8");
    return (int)offsetof(Object, m_InstanceID);
#pragma GCC diagnostic pop
}

void Object::SetHideFlags(int flags)
{
    // Masking after the shift drops bits of flags that do not fit, so they cannot reach the other
    // fields packed into the same word.
    m_Flags = (m_Flags & ~(uint32_t)kHideFlagsMask) | (((uint32_t)flags << kHideFlagsShift) & kHideFlagsMask);
}

void Object::SetIsPersistent(bool persistent)
{
    if (persistent)
        m_Flags |= kPersistentBit;
    else
        m_Flags &= ~(uint32_t)kPersistentBit;
}

// Replaces the held wrapper; null only detaches it. The strong handle keeps the wrapper alive
// until it is replaced or PrepareForDelete lets it go.
void Object::SetManagedWrapper(ScriptingObjectPtr wrapper)
{
    const ScriptingHooks& hooks = GetScriptingHooks();
    if (m_ManagedWrapper.IsHeld())
    {
        // A wrapper whose engine object is gone (or was given another wrapper) stands for
        // nothing: managed code sees it as a destroyed object.
        hooks.SetCachedNativePointer(m_ManagedWrapper.Resolve(), nullptr);
        m_ManagedWrapper.Release();
    }
    if (wrapper == nullptr)
        return;
    // The pointer first: a thread that finds the wrapper in the holder finds it bound.
    hooks.SetCachedNativePointer(wrapper, this);
    m_ManagedWrapper.Acquire(wrapper, ScriptingGCHandle::kStrong);
    // If no handle could be taken, the binding is undone: a wrapper must not point to an object
    // that does not hold it.
    if (!m_ManagedWrapper.IsHeld())
        hooks.SetCachedNativePointer(wrapper, nullptr);
}

const char* Object::GetClassName() const
{
    if (TypeRegistry* registry = GetTypeRegistryIfExists())
    {
        if (const TypeRecord* type = registry->GetTypeByRuntimeTypeIndex((int32_t)GetCachedTypeIndex()))
            return type->className;
    }
    return GetTypeRecord()->className;
}

// [SECTION] Registration
void Object::RecacheTypeIndex()
{
    const TypeRecord* type = GetTypeRecord();
    uint32_t index = kNoTypeIndex;
    // kNoTypeIndex is reserved for "no index", so a real index must lie below it to be stored.
    if (type != nullptr && type->HasRuntimeTypeIndex() && (uint32_t)type->runtimeTypeIndex < kNoTypeIndex)
        index = (uint32_t)type->runtimeTypeIndex;
    // Stored only when it changes: a loaded object is registered on the main thread while
    // loading threads may be testing its type through references they read, and creation
    // cached the same index already.
    const uint32_t flags = (m_Flags & ~(kTypeIndexMask << kTypeIndexShift)) | (index << kTypeIndexShift);
    if (flags != m_Flags)
        m_Flags = flags;
}

void Object::AssignNewInstanceID()
{
    ObjectTableAutoLock lock;
    AssignNewInstanceIDNoLock();
}

// The caller holds the object lock. fetch_sub returns the value before the subtraction, so 2 is
// taken off once more: the first call reads -10 and uses -12, the next uses -14. The type index is
// cached before the insert because type searches read it from objects in the table.
void Object::AssignNewInstanceIDNoLock()
{
    const int64_t counter = s_InstanceIDCounter.fetch_sub(2, std::memory_order_relaxed) - 2;
    m_InstanceID = (InstanceID)(uint32_t)(uint64_t)counter;
    RecacheTypeIndex();
    if (s_InstanceIDTable != nullptr)
        s_InstanceIDTable->Insert(m_InstanceID, this);
}

// Enters an object whose ID was set earlier, such as one made with kCreateObjectFromNonMainThread.
// It takes no lock itself.
void Object::RegisterLoadedObject()
{
    RecacheTypeIndex();
    if (s_InstanceIDTable != nullptr)
        s_InstanceIDTable->Insert(m_InstanceID, this);
}

// [SECTION] Creation
Object* Object::CreateInstanceOfType(const TypeRecord* type, InstanceID instanceID, MemLabelIdentifier label,
                                     CreationMode mode)
{
    if (type == nullptr || type->factory == nullptr)
        return nullptr;
    Object* object = type->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    // Without a given ID the object gets a run-time one here in every mode;
    // kCreateObjectDefaultNoLock only says that the caller already holds the lock.
    if (instanceID == kInstanceIDNone)
    {
        if (mode == kCreateObjectDefaultNoLock)
            object->AssignNewInstanceIDNoLock();
        else
            object->AssignNewInstanceID();
        return object;
    }

    // The type index is cached even where the object is not entered yet, so type tests on it work
    // before the main thread registers it.
    object->m_InstanceID = instanceID;
    object->RecacheTypeIndex();
    if (s_InstanceIDTable != nullptr)
    {
        if (mode == kCreateObjectDefaultNoLock)
            s_InstanceIDTable->Insert(instanceID, object);
        else if (mode == kCreateObjectDefault)
            s_InstanceIDTable->InsertLocked(instanceID, object);
        // kCreateObjectFromNonMainThread: the main thread registers it when it integrates it.
    }
    return object;
}

// [SECTION] Destruction
void Object::PrepareForDelete()
{
    // Observers come first, while the object is whole and its ID is still set. Events added by
    // these callbacks are released with the rest, uncalled.
    if (m_EventList != nullptr)
    {
        InvokeEvent(kObjectEventWillDestroy);
        ReleaseEventNodes();
    }

    // Only this object's own entry: an object that never entered the table (or whose ID
    // another object holds) must not take the entry with it.
    if (s_InstanceIDTable != nullptr && s_InstanceIDTable->Lookup(m_InstanceID) == this)
        s_InstanceIDTable->Erase(m_InstanceID);

    // From here IDToPointer no longer finds the object, but its m_InstanceID is still set for the
    // clean-up to read.
    CleanupBeforeDestroy();

    m_InstanceID = kInstanceIDNone;

    if (m_ManagedWrapper.IsHeld())
        SetManagedWrapper(nullptr);
}

void Object::DestructAndFree(Object* object)
{
    if (object == nullptr)
        return;
    // The label lives in the object's flags word, so it is read before the destructor ends the
    // object's life.
    const MemLabelIdentifier label = object->GetMemoryLabel();
    object->~Object();
    FreeWithLabel(object, label);
}

// The persistent manager has to be told before PrepareForDelete clears the ID. The object lock is
// held from there to the release of the memory, so the event callbacks run under it.
void DeleteObjectInternal(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent())
        PersistentManagerForgetInstanceID(object->GetInstanceID());

    ObjectTableAutoLock lock;
    object->PrepareForDelete();
    Object::DestructAndFree(object);
}

// [SECTION] Events
void Object::AddEvent(ObjectEventCallback callback, void* userData)
{
    ObjectEventNode* node = AllocateEventNode();
    if (node == nullptr)
        return;
    node->userData = userData;
    node->callback = callback;
    node->referenceCount = 1;
    // Added at the front, so the newest event is called first and a walk in progress does not
    // visit it. Adding the same pair twice makes two calls.
    node->next = m_EventList;
    m_EventList = node;
}

// Unlinks one match only, the one added last. Going through the address of the link treats the
// head and later nodes alike.
void Object::RemoveEvent(ObjectEventCallback callback, void* userData)
{
    for (ObjectEventNode** link = &m_EventList; *link != nullptr; link = &(*link)->next)
    {
        ObjectEventNode* node = *link;
        if (node->callback != callback || node->userData != userData)
            continue;
        *link = node->next;
        node->next = nullptr;
        node->callback = nullptr;
        ReleaseEventNode(node);
        return;
    }
}

bool Object::HasEvent(ObjectEventCallback callback, void* userData) const
{
    for (const ObjectEventNode* node = m_EventList; node != nullptr; node = node->next)
    {
        if (node->callback == callback && node->userData == userData)
            return true;
    }
    return false;
}

void Object::InvokeEvent(int eventKind)
{
    // The walk visits the nodes present when it starts, each held by one more reference,
    // so a callback may unlink any of them (its own too) without the walk losing its way;
    // an unlinked node is skipped and freed when the walk lets go of it.
    enum { kInlineNodes = 32 };
    ObjectEventNode* inlineNodes[kInlineNodes];
    dynamic_array<ObjectEventNode*> moreNodes(kMemTempAlloc);

    // References are taken for all nodes before the first callback runs. Of 35 nodes, 0 to 31 go
    // to the inline array and 32 to 34 to moreNodes[0] to moreNodes[2].
    int count = 0;
    for (ObjectEventNode* node = m_EventList; node != nullptr; node = node->next)
    {
        __atomic_add_fetch(&node->referenceCount, 1, __ATOMIC_ACQ_REL);
        if (count < kInlineNodes)
            inlineNodes[count] = node;
        else
            moreNodes.push_back(node);
        ++count;
    }

    for (int i = 0; i < count; ++i)
    {
        ObjectEventNode* node = i < kInlineNodes ? inlineNodes[i] : moreNodes[i - kInlineNodes];
        // Read only now, since an earlier callback in this walk may have cleared it.
        if (ObjectEventCallback callback = node->callback)
            callback(node->userData, this, eventKind);
        ReleaseEventNode(node);
    }
}

void Object::ReleaseEventNodes()
{
    ObjectEventNode* node = m_EventList;
    m_EventList = nullptr;
    while (node != nullptr)
    {
        // Read before the release, which may hand the node back to the pool.
        ObjectEventNode* next = node->next;
        node->next = nullptr;
        node->callback = nullptr;
        ReleaseEventNode(node);
        node = next;
    }
}

// [SECTION] Class queries
namespace
{
    // Visits every entry in the table, however few match, and takes no lock. append must not add
    // or remove table entries, as the walk holds positions into the table.
    template<class Append>
    void CollectObjectsOfType(const TypeRecord* type, Append append)
    {
        if (type == nullptr || s_InstanceIDTable == nullptr)
            return;
        const InstanceIDTable& table = *s_InstanceIDTable;
        const InstanceIDTable::Position end = table.End();
        for (InstanceIDTable::Position p = table.Begin(); p != end; p = table.SkipEmptyBuckets(p + 1))
        {
            Object* object = table.GetObjectAt(p);
            if (TypeRecord::IsTypeIndexDerivedFrom(object->GetCachedTypeIndex(), *type))
                append(object);
        }
    }
}

// Appends to list, but a sort covers the whole list, earlier content included. Run-time IDs count
// down, so ascending order puts newer objects first: -14, -12, then a loaded 100.
void Object::FindObjectsOfType(const TypeRecord* type, dynamic_array<Object*>& list, bool sort)
{
    CollectObjectsOfType(type, [&list](Object* object) { list.push_back(object); });
    if (sort)
        std::sort(list.begin(), list.end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

void Object::FindObjectIDsOfType(const TypeRecord* type, dynamic_array<InstanceID>& list, bool sort)
{
    CollectObjectsOfType(type, [&list](Object* object) { list.push_back(object->GetInstanceID()); });
    if (sort)
        std::sort(list.begin(), list.end());
}

// Loads nothing and takes no lock itself; ResolveFromLoadingThread holds the object lock around
// its call.
Object* Object::IDToPointer(InstanceID instanceID)
{
    if (instanceID == kInstanceIDNone || s_InstanceIDTable == nullptr)
        return nullptr;
    return s_InstanceIDTable->Lookup(instanceID);
}

// [SECTION] Look-ups by ID
// The persistent manager's halves go through its requests (PersistentManagerFwd.h);
// negative IDs never reach it.
bool IsObjectAvailable(InstanceID instanceID)
{
    if (Object::IDToPointer(instanceID) != nullptr)
        return true;
    // Zero fails here as well as a negative ID, so a run-time object that is gone counts as
    // unavailable.
    return instanceID > 0 && PersistentManagerCanLoadInstanceID(instanceID);
}

Object* LoadObjectByInstanceID(InstanceID instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    return PersistentManagerLoadInstanceID(instanceID);
}

Object* ResolveInstanceID(InstanceID instanceID)
{
    if (instanceID == kInstanceIDNone)
        return nullptr;
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    return LoadObjectByInstanceID(instanceID);
}

// With threadSafe no load is started through LoadObjectByInstanceID: the table is asked first,
// then the persistent manager for an object still being loaded, which may not be in the table
// until the main thread registers it.
Object* ResolveFromLoadingThread(InstanceID instanceID, bool threadSafe)
{
    if (!threadSafe)
        return ResolveInstanceID(instanceID);
    if (instanceID == kInstanceIDNone)
        return nullptr;
    {
        // The scope ends the lock before the persistent manager is called.
        ObjectTableAutoLock lock;
        if (Object* object = Object::IDToPointer(instanceID))
            return object;
    }
    if (instanceID < 0)
        return nullptr;
    return PersistentManagerFindObjectBeingLoaded(instanceID);
}

// Clears entries in place and keeps the length: {5, 8, 12} with only 8 in the table becomes {5,
// kInstanceIDNone, 12}.
void RemoveLoadedInstanceIDs(InstanceID* instanceIDs, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (Object::IDToPointer(instanceIDs[i]) != nullptr)
            instanceIDs[i] = kInstanceIDNone;
    }
}

SerializedObjectIdentifier InstanceIDToSerializedIdentifier(InstanceID instanceID)
{
    SerializedObjectIdentifier identifier;
    if (instanceID != kInstanceIDNone)
        PersistentManagerInstanceIDToSerializedIdentifier(instanceID, &identifier.serializedFileIndex,
                                                          &identifier.localIdentifierInFile);
    return identifier;
}

InstanceID SerializedIdentifierToInstanceID(int32_t serializedFileIndex, int64_t localIdentifierInFile)
{
    return PersistentManagerSerializedIdentifierToInstanceID(serializedFileIndex, localIdentifierInFile);
}

// [SECTION] Callback restriction and play state
int GetCallbackRestrictionFlags()
{
    return s_CallbackRestrictionFlags;
}

// Replaces the whole set of flags; the returned value lets a caller put the old set back.
int SetCallbackRestrictionFlags(int flags)
{
    const int previous = s_CallbackRestrictionFlags;
    s_CallbackRestrictionFlags = flags;
    return previous;
}

// Stays true until SetWorldPlayingForTests changes it.
static bool s_WorldPlaying = true;

bool IsWorldPlaying()
{
    return s_WorldPlaying;
}

void SetWorldPlayingForTests(bool playing)
{
    s_WorldPlaying = playing;
}
