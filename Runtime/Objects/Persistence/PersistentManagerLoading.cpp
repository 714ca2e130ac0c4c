// The persistent manager's loading half: production, reading, the activation queue,
// on-demand loads, batches and whole files, integration on the main thread.
#include "Runtime/Objects/Persistence/PersistentManager.h"

#include <limits.h>

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/TypeRecord.h"
#include "Runtime/Objects/Persistence/AwakeFromLoadQueue.h"
#include "Runtime/Objects/Persistence/PersistentManagerInternal.h"
#include "Runtime/Objects/Serialize/SerializedFile.h"

namespace
{
    const int kAwakeLoaded = 3;

    const char* const kRecursiveLoadMessage =
        "Recursive Serialization is not supported. You can't dereference a PPtr while loading. (Constructors of "
        "managed classes may not load objects either. See stacktrace.)";
}

void persistence::ReportProductionFailure(const TypeRecord* type)
{
    if (type != nullptr)
        ErrorString(Format("Could not produce class with ID %d.\nThis could be caused by a class being stripped from "
                           "the build even though it is needed. Try disabling 'Strip Engine Code' in Player Settings.",
                           type->classID)
                        .c_str());
    else
        ErrorString("Could not produce class with NULL type.");
}

class ManagedBehaviour;
class ManagedScript;

// [SECTION] Production
Object* PersistentManager::ProduceObject(SerializedFile& file, int32_t fileIndex, int64_t localID,
                                         InstanceID instanceID)
{
    const TypeRecord* type = nullptr;
    ScriptTypeReference script;
    MemLabelIdentifier label = kMemBaseObject;
    if (!file.GetProduceData(localID, &type, &script, &label))
        return nullptr;
    // Until integration calls RegisterLoadedObject, the new object is reached through its entry in
    // the activation queue, not through the table of live objects.
    Object* object = Object::CreateInstanceOfType(type, instanceID, label, kCreateObjectFromNonMainThread);
    if (object == nullptr)
    {
        persistence::ReportProductionFailure(type);
        return nullptr;
    }
    if (script.localID == 0 || !object->Is<ManagedBehaviour>())
        return object;
    // The behaviour keeps its script reference even when the script is missing, so that a
    // save writes it back; the bridge binds the class when the script is at hand.
    InstanceID scriptID = kInstanceIDNone;
    // The script reference is relative to the behaviour's own file, so fileIndex is passed
    // explicitly: m_CurrentReadFileIndex still names the file of the read that asked for this
    // object, or is -1 when no read is running.
    LocalKeyToInstanceIDInFile(fileIndex, LocalObjectKey{script.fileIndex, script.localID}, scriptID);
    Object* scriptObject = FindObjectInQueue(scriptID);
    // Queue first, then the table of live objects: a script read in the same batch is not
    // registered yet and is found only in the queue.
    if (scriptObject == nullptr || !scriptObject->Is<ManagedScript>())
    {
        ObjectTableAutoLock lock;
        scriptObject = Object::IDToPointer(scriptID);
    }
    if (scriptObject != nullptr && !scriptObject->Is<ManagedScript>())
        scriptObject = nullptr;
    const ScriptingHooks& hooks = GetScriptingHooks();
    hooks.SetBehaviourScript(object, scriptID, scriptObject, scriptObject != nullptr ? hooks.ScriptGetClass(scriptObject) : nullptr);
    return object;
}

// Queue lock held (both callers take it around the entry's use).
PersistentManager::QueuedObject* PersistentManager::ProduceQueuedObject(SerializedFile& file, int32_t fileIndex,
                                                                        int64_t localID, InstanceID instanceID,
                                                                        bool schedule)
{
    // A second request for an ID returns the entry that is there, so a reference and the read
    // itself meet in one object. The flag is only ever switched on: an entry made for a reference
    // becomes scheduled when its read is asked for, and a later reference does not turn it back.
    if (QueuedObject* entry = m_ActivationQueue->Find(instanceID))
    {
        if (schedule)
            entry->scheduled = true;
        return entry;
    }
    // Checked before production, since an object made for an ID the queue refuses would have no
    // entry to hold it.
    if (!ActivationQueue::Queueable(instanceID))
        return nullptr;
    Object* object = ProduceObject(file, fileIndex, localID, instanceID);
    if (object == nullptr)
        return nullptr;
    QueuedObject& entry = *m_ActivationQueue->Insert(instanceID);
    entry.instanceID = instanceID;
    entry.object = object;
    entry.read = false;
    entry.scheduled = schedule;
    return &entry;
}

// [SECTION] Reading
Object* PersistentManager::ReadObjectThreaded(InstanceID instanceID, const SerializedObjectKey& key,
                                              SerializedFile* file, bool persistent)
{
    Mutex::AutoLock lock(m_ManagerLock);
    return ReadObjectManagerLocked(instanceID, key, file, persistent);
}

// Finds or produces the object, fills it from the file, then marks its entry read. Callers must
// hold the manager lock, which guards m_CurrentReadFileIndex. LoadFileCompletelyThreaded passes
// the file it has already looked up; a null file is looked up from the key.
Object* PersistentManager::ReadObjectManagerLocked(InstanceID instanceID, const SerializedObjectKey& key,
                                                   SerializedFile* file, bool persistent)
{
    if (file == nullptr)
        file = GetFileForObject(key.serializedFileIndex, key.localID);
    if (file == nullptr)
        return nullptr;
    Object* object = nullptr;
    {
        Mutex::AutoLock queueLock(m_QueueLock);
        QueuedObject* entry = ProduceQueuedObject(*file, key.serializedFileIndex, key.localID, instanceID, true);
        if (entry == nullptr)
            return nullptr;
        // The pointer is copied out because the read below runs outside this queue lock and may
        // queue referenced objects, which can move the entry.
        object = entry->object;
    }
    // While the index is set, references in the data resolve against this file and LoadObject
    // refuses to start a load. The old value is put back rather than -1, so a nested read leaves
    // the outer one's file in place.
    const int32_t previous = m_CurrentReadFileIndex;
    m_CurrentReadFileIndex = key.serializedFileIndex;
    file->ReadObject(key.localID, 1, persistent, nullptr, nullptr, *object);
    m_CurrentReadFileIndex = previous;
    MarkQueuedObjectRead(instanceID);
    return object;
}

void PersistentManager::MarkQueuedObjectRead(InstanceID instanceID)
{
    Mutex::AutoLock queueLock(m_QueueLock);
    QueuedObject* entry = m_ActivationQueue->Find(instanceID);
    if (entry == nullptr)
        return;
    // The threaded awake comes before the flag: once read is true, LoadObject may integrate the
    // object and FindReadObjectInQueue hands it out.
    entry->object->AwakeAfterLoadThreaded();
    entry->read = true;
}

// [SECTION] Lookups during reads
Object* PersistentManager::FindOrProduceObjectThreaded(InstanceID instanceID)
{
    if (instanceID == kInstanceIDNone)
        return nullptr;
    // Manager lock first, whoever calls: the loading path's order holds for every thread.
    Mutex::AutoLock lock(m_ManagerLock);
    // Held from the table check through to production: with a gap between the steps, the object
    // could be queued or integrated meanwhile and a second one be produced under its ID.
    Mutex::AutoLock queueLock(m_QueueLock);
    {
        ObjectTableAutoLock objectLock;
        if (Object* live = Object::IDToPointer(instanceID))
            return live;
    }
    if (QueuedObject* entry = m_ActivationQueue->Find(instanceID))
        return entry->object;
    SerializedObjectKey key;
    if (!m_InstanceIDMap->InstanceIDToKey(instanceID, key))
        return nullptr;
    SerializedFile* file = GetFileForObject(key.serializedFileIndex, key.localID);
    if (file == nullptr)
        return nullptr;
    // Produced but not scheduled: the caller gets a pointer it can store now, and
    // LoadRemainingQueuedObjects reads the data later. Two objects that refer to each other
    // therefore load without recursion.
    QueuedObject* entry = ProduceQueuedObject(*file, key.serializedFileIndex, key.localID, instanceID, false);
    return entry != nullptr ? entry->object : nullptr;
}

Object* PersistentManager::FindReadObjectInQueue(InstanceID instanceID)
{
    Mutex::AutoLock queueLock(m_QueueLock);
    QueuedObject* entry = m_ActivationQueue->Find(instanceID);
    // An entry that is queued but not yet read gives null here, unlike in FindObjectInQueue, which
    // returns it in any state.
    return entry != nullptr && entry->read ? entry->object : nullptr;
}

Object* PersistentManager::FindObjectInQueue(InstanceID instanceID)
{
    Mutex::AutoLock queueLock(m_QueueLock);
    QueuedObject* entry = m_ActivationQueue->Find(instanceID);
    return entry != nullptr ? entry->object : nullptr;
}

size_t PersistentManager::GetQueuedObjectCount()
{
    Mutex::AutoLock queueLock(m_QueueLock);
    return m_ActivationQueue->entries.size();
}

// [SECTION] Loading on demand
Object* PersistentManager::LoadObject(InstanceID instanceID)
{
    if (instanceID == kInstanceIDNone)
        return nullptr;
    // Never a second object under a live ID.
    if (Object* live = Object::IDToPointer(instanceID))
        return live;
    // Already read (by a batch): integrate it without waiting for the manager lock.
    m_QueueLock.Lock();
    // IntegrateQueuedObject releases the queue lock on both outcomes. The lock order is manager,
    // then queue, so the queue lock must be gone before the manager lock is waited for below.
    if (Object* integrated = IntegrateQueuedObject(instanceID))
        return integrated;

    Mutex::AutoLock lock(m_ManagerLock);
    // The reads here set and restore the index under the manager lock, which its holder can take
    // again. Another thread's read is therefore over by now, and a value other than -1 comes from
    // a read further up this thread's own call stack.
    if (m_CurrentReadFileIndex != -1)
    {
        ErrorString(kRecursiveLoadMessage);
        return nullptr;
    }
    Object* object = LoadObjectLocked(instanceID);
    if (object == nullptr)
        return nullptr;
    LoadAndIntegrateAllPending();
    // Found again: an awake of the objects it pulled in may have destroyed it.
    return Object::IDToPointer(instanceID);
}

Object* PersistentManager::LoadObjectLocked(InstanceID instanceID)
{
    Mutex::AutoLock lock(m_ManagerLock);
    {
        Mutex::AutoLock queueLock(m_QueueLock);
        QueuedObject* entry = m_ActivationQueue->Find(instanceID);
        // A scheduled entry has its read done or under way and is returned as it is. One produced
        // just for a reference falls through and gets its data now.
        if (entry != nullptr && entry->scheduled)
            return entry->object;
    }
    SerializedObjectKey key;
    if (!m_InstanceIDMap->InstanceIDToKey(instanceID, key))
        return nullptr;
    return ReadObjectThreaded(instanceID, key, nullptr, true);
}

// Reads the stored data over the live object in place, so pointers to it stay valid. The object is
// not queued for this, which is why both awakes are called here directly.
bool PersistentManager::ReloadFromDisk(Object* object)
{
    if (object == nullptr)
        return false;
    Mutex::AutoLock lock(m_ManagerLock);
    const InstanceID instanceID = object->GetInstanceID();
    SerializedObjectKey key;
    if (!m_InstanceIDMap->InstanceIDToKey(instanceID, key))
    {
        ErrorStringObject("Trying to reload asset from disk that is not stored on disk", instanceID);
        return false;
    }
    SerializedFile* file = GetFileForObject(key.serializedFileIndex, key.localID);
    if (file == nullptr)
    {
        ErrorStringObject("Trying to reload asset but can't find object on disk", instanceID);
        return false;
    }
    const int32_t previous = m_CurrentReadFileIndex;
    m_CurrentReadFileIndex = key.serializedFileIndex;
    file->ReadObject(key.localID, 1, true, nullptr, nullptr, *object);
    object->AwakeAfterLoadThreaded();
    m_CurrentReadFileIndex = previous;
    // The index is restored before this call because an awake may load other objects, which
    // LoadObject refuses while a read is marked as running.
    object->AwakeAfterLoad(kAwakeLoaded);
    LoadAndIntegrateAllPending();
    return true;
}

// [SECTION] Batches
void PersistentManager::RemoveLoadedOrQueuedIDs(InstanceID* instanceIDs, int count)
{
    {
        // IDs are blanked in place, so position i still matches the caller's parallel arrays. The
        // queue is checked before the live objects because integration moves objects that way: one
        // that moves between the two steps is already blanked, while the reverse order could miss
        // it.
        Mutex::AutoLock queueLock(m_QueueLock);
        for (int i = 0; i < count; ++i)
        {
            if (instanceIDs[i] != kInstanceIDNone && m_ActivationQueue->Find(instanceIDs[i]) != nullptr)
                instanceIDs[i] = kInstanceIDNone;
        }
    }
    ObjectTableAutoLock objectLock;
    RemoveLoadedInstanceIDs(instanceIDs, count);
}

void PersistentManager::ResolveLoadRequests(dynamic_array<LoadRequest>& requests, bool sort)
{
    m_InstanceIDMap->ResolveLoadRequests(requests, sort);
}

void PersistentManager::LoadObjectsThreaded(const InstanceID* instanceIDs, int count, LoadProgress& progress, bool sort)
{
    if (count <= 0 || instanceIDs == nullptr)
        return;
    Mutex::AutoLock lock(m_ManagerLock);

    dynamic_array<InstanceID> ids(kMemSerialization);
    ids.resize_without_fill((size_t)count, true);
    std::copy(instanceIDs, instanceIDs + count, ids.begin());
    RemoveLoadedOrQueuedIDs(ids.data(), count);

    dynamic_array<LoadRequest> requests(kMemSerialization);
    requests.reserve((size_t)count);
    for (InstanceID id : ids)
    {
        LoadRequest request;
        request.instanceID = id;
        requests.push_back(request);
    }
    ResolveLoadRequests(requests, sort);

    // An ID listed twice is read once.
    SerializationSet<InstanceID> seen;
    for (const LoadRequest& request : requests)
    {
        // Skipped requests step the progress too, while Notify is called only for objects that
        // were read.
        progress.Step();
        if (request.instanceID == kInstanceIDNone || !seen.insert(request.instanceID).second)
            continue;
        if (Object* object = ReadObjectThreaded(request.instanceID, request.key, nullptr, true))
            progress.Notify(object);
    }
    LoadRemainingQueuedObjects();
}

namespace
{
    // Whether some ID is listed twice; then repeated[i] is 1 for every listing after an
    // ID's first. A list in ascending order (a file's IDs as they were handed out) has no
    // repeats, which one pass shows.
    bool MarkRepeatedIDs(const InstanceID* ids, int count, dynamic_array<uint8_t>& repeated)
    {
        // The comparison is strict, so an equal neighbour also ends the pass; kInstanceIDNone is
        // passed over. When this pass settles the answer, repeated is left unsized, so a caller
        // may index it only after a true result.
        bool ascending = true;
        bool any = false;
        InstanceID last = 0;
        for (int i = 0; i < count && ascending; ++i)
        {
            if (ids[i] == kInstanceIDNone)
                continue;
            ascending = !any || ids[i] > last;
            last = ids[i];
            any = true;
        }
        if (ascending)
            return false;
        struct Listing
        {
            InstanceID id;
            int index;
            // Ties are ordered by index, which puts an ID's first listing at the front of its
            // group. For the IDs 104, 0, 106, 104 the sorted (id, index) pairs are (104, 0), (104,
            // 3), (106, 2), so repeated[3] becomes 1 and repeated[0] stays 0.
            bool operator<(const Listing& other) const { return id != other.id ? id < other.id : index < other.index; }
        };
        dynamic_array<Listing> order(kMemTempAlloc);
        order.reserve((size_t)count);
        for (int i = 0; i < count; ++i)
            if (ids[i] != kInstanceIDNone)
                order.push_back(Listing{ids[i], i});
        std::sort(order.begin(), order.end());
        repeated.resize((size_t)count, 0);
        bool found = false;
        for (size_t k = 1; k < order.size(); ++k)
        {
            if (order[k].id == order[k - 1].id)
            {
                repeated[(size_t)order[k].index] = 1;
                found = true;
            }
        }
        return found;
    }
}

// Returns 1 when the file has no open stream or its IDs do not fit, otherwise 0; a single object
// that cannot be read does not change the result. With count -1 the file's own list of loadable
// objects is used, otherwise the caller's instanceIDs array receives the IDs.
int PersistentManager::LoadFileCompletelyThreaded(const core::string& path, const int64_t* localIDs,
                                                  InstanceID* instanceIDs, int count, bool reserve,
                                                  LoadProgress& progress)
{
    Mutex::AutoLock lock(m_ManagerLock);
    const int32_t index = IndexFromPath(path, true);
    StreamEntry* entry = GetStream(index);
    if (entry == nullptr || entry->file == nullptr)
        return 1;
    SerializedFile* file = entry->file;

    dynamic_array<int64_t> ownLocalIDs(kMemSerialization);
    dynamic_array<InstanceID> ownInstanceIDs(kMemSerialization);
    if (count == -1)
    {
        GetLoadableObjectIDsOfFile(path, ownLocalIDs);
        count = (int)ownLocalIDs.size();
        progress.total += (float)count;
        ownInstanceIDs.resize((size_t)count, kInstanceIDNone, true);
        localIDs = ownLocalIDs.data();
        instanceIDs = ownInstanceIDs.data();
    }
    if (count <= 0 || localIDs == nullptr || instanceIDs == nullptr)
        count = 0;

    if (reserve)
    {
        int64_t largest = 0;
        for (int i = 0; i < count; ++i)
            largest = std::max(largest, localIDs[i]);
        // In 64 bits: IDs past the int32 range would wrap onto other objects' IDs.
        const int64_t start = (int64_t)m_InstanceIDMap->GetHighestID() + 2;
        // With a highest ID of 100 and local IDs 1, 2 and 5, start is 102, last is 112 and the
        // objects get 104, 106 and 112. The check is made in 128 bits because doubling a large
        // local ID could overflow 64; INT64_MAX then stands for a block that does not fit.
        const int64_t last = start + 2 * (__int128)largest > INT32_MAX ? INT64_MAX : start + 2 * largest;
        if (last > INT32_MAX)
        {
            ErrorString(Format("Could not load '%s': its largest local ID %lld does not fit the instance-ID range.",
                               path.c_str(), (long long)largest)
                            .c_str());
            return 1;
        }
        m_InstanceIDMap->SetHighestID((int32_t)last);
        m_InstanceIDMap->SetReservedRange((int32_t)start, (int32_t)last, index);
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = localIDs[i] > 0 ? (InstanceID)(start + 2 * localIDs[i]) : kInstanceIDNone;
    }
    else
    {
        m_InstanceIDMap->Reserve(index, (size_t)count);
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = m_InstanceIDMap->KeyToInstanceID(SerializedObjectKey{index, localIDs[i]});
        // Objects already live or queued are not read again, and their slots hold kInstanceIDNone
        // when the function returns.
        RemoveLoadedOrQueuedIDs(instanceIDs, count);
    }
    {
        Mutex::AutoLock queueLock(m_QueueLock);
        m_ActivationQueue->Reserve((size_t)count);
    }

    dynamic_array<uint8_t> repeated(kMemTempAlloc);
    // The removal of queued IDs ran before the first read, so it cannot catch an ID listed twice
    // in this call; without these marks the second listing would read the same object again.
    const bool anyRepeated = MarkRepeatedIDs(instanceIDs, count, repeated);
    for (int i = 0; i < count; ++i)
    {
        progress.Step();
        const InstanceID id = instanceIDs[i];
        // anyRepeated is tested first, since repeated has no elements when the list was ascending.
        if (id == kInstanceIDNone || (anyRepeated && repeated[(size_t)i] != 0))
            continue;
        if (Object* object = ReadObjectManagerLocked(id, SerializedObjectKey{index, localIDs[i]}, file, !reserve))
            progress.Notify(object);
    }
    // References into this file still resolve inside the range.
    LoadRemainingQueuedObjects();
    if (reserve)
        m_InstanceIDMap->ClearReservedRange();
    return 0;
}

int PersistentManager::LoadFileCompletely(const core::string& path)
{
    Mutex::AutoLock lock(m_ManagerLock);
    LoadProgress progress;
    const int result = LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, false, progress);
    // Runs whatever the result was and takes the whole queue, so objects that earlier batches left
    // there are integrated as well.
    IntegrateAllQueuedObjects();
    return result;
}

void PersistentManager::LoadRemainingQueuedObjects()
{
    Mutex::AutoLock lock(m_ManagerLock);
    dynamic_array<LoadRequest> requests(kMemSerialization);
    // Reading an entry can produce new ones for its own references, so passes repeat until no
    // unscheduled entry is left. If B is queued and refers to C, the first pass reads B and queues
    // C, the second reads C and the third finds nothing.
    for (;;)
    {
        requests.clear();
        {
            // The IDs are collected first and read afterwards, since reading inserts into the
            // table walked here.
            Mutex::AutoLock queueLock(m_QueueLock);
            for (const auto& pair : m_ActivationQueue->entries)
            {
                if (!pair.second.scheduled)
                {
                    LoadRequest request;
                    request.instanceID = pair.first;
                    requests.push_back(request);
                }
            }
        }
        if (requests.empty())
            return;
        dynamic_array<InstanceID> listed(kMemSerialization);
        for (const LoadRequest& request : requests)
            listed.push_back(request.instanceID);
        ResolveLoadRequests(requests, true);
        for (const LoadRequest& request : requests)
        {
            if (request.instanceID != kInstanceIDNone)
                ReadObjectThreaded(request.instanceID, request.key, nullptr, true);
        }

        // An entry that could not be read (its ID lost its key, its file or its object in
        // the meantime) would be listed on every pass. Direct pointers may hold it already,
        // so it stays: read with its default state, integrated with the others.
        for (InstanceID id : listed)
        {
            bool unread = false;
            {
                Mutex::AutoLock queueLock(m_QueueLock);
                QueuedObject* entry = m_ActivationQueue->Find(id);
                // Still unscheduled means that this pass never got as far as ProduceQueuedObject
                // for the entry. Setting the flag keeps it off the next list, which is what lets
                // the loop end.
                if (entry != nullptr && !entry->scheduled)
                {
                    entry->scheduled = true;
                    unread = true;
                }
            }
            if (!unread)
                continue;
            ErrorStringObject(Format("The object with instance ID %d was referenced while loading but could not be "
                                     "read from its file; it keeps its default state.",
                                     id)
                                  .c_str(),
                              id);
            MarkQueuedObjectRead(id);
        }
    }
}

// [SECTION] Integration
Object* PersistentManager::IntegrateQueuedObject(InstanceID instanceID)
{
    // Entered with the queue lock held.
    QueuedObject* entry = m_ActivationQueue->Find(instanceID);
    if (entry == nullptr || !entry->read)
    {
        m_QueueLock.Unlock();
        return nullptr;
    }
    Object* object = entry->object;
    m_ActivationQueue->Erase(instanceID);
    {
        // Registered before the queue lock is released, so that FindOrProduceObjectThreaded, which
        // checks the table and the queue under that lock, finds the object in one of the two.
        ObjectTableAutoLock objectLock;
        object->RegisterLoadedObject();
    }
    m_QueueLock.Unlock();
    // Called after the queue lock is released, because an awake may load further objects, which
    // takes the manager lock.
    object->AwakeAfterLoad(kAwakeLoaded);
    return object;
}

void PersistentManager::DrainQueueToAwakeQueue(AwakeFromLoadQueue& queue)
{
    // The caller holds the queue lock. Entries are taken whether read or not, so references must
    // have gone through LoadRemainingQueuedObjects first.
    CopyQueueToAwakeQueue(queue);
    m_ActivationQueue->entries.clear();
}

void PersistentManager::CopyQueueToAwakeQueue(AwakeFromLoadQueue& queue)
{
    for (auto& pair : m_ActivationQueue->entries)
    {
        if (pair.second.object != nullptr)
            queue.Add(*pair.second.object);
    }
}

void PersistentManager::IntegrateAllQueuedObjects()
{
    // No batch may be half-way through an object it queued.
    Mutex::AutoLock lock(m_ManagerLock);
    AwakeFromLoadQueue queue(kMemSerialization);
    {
        Mutex::AutoLock queueLock(m_QueueLock);
        DrainQueueToAwakeQueue(queue);
    }
    // The whole batch is registered before the first object wakes, so an awake can find the others
    // by ID.
    queue.RegisterObjects();
    queue.AwakeAll();
}

void PersistentManager::LoadAndIntegrateAllPending()
{
    Mutex::AutoLock lock(m_ManagerLock);
    Mutex::AutoLock queueLock(m_QueueLock);
    // An awake may queue further objects, so reading and integrating alternate until the queue
    // stays empty. Both calls take the locks held here once more on the same thread.
    while (!m_ActivationQueue->entries.empty())
    {
        LoadRemainingQueuedObjects();
        IntegrateAllQueuedObjects();
    }
}

void PersistentManager::CollectQueuedInstanceIDs(dynamic_array<InstanceID>& out)
{
    // This temporary queue serves only to list the IDs grouped by its lists; the activation queue
    // keeps its entries and nothing is registered or woken.
    AwakeFromLoadQueue queue(kMemSerialization);
    {
        Mutex::AutoLock queueLock(m_QueueLock);
        CopyQueueToAwakeQueue(queue);
    }
    for (int list = 0; list < AwakeFromLoadQueue::kQueueCount; ++list)
    {
        for (const AwakeFromLoadQueue::Item& item : queue.GetQueue(list))
            out.push_back(item.instanceID);
    }
}

void PersistentManager::MoveObjectsToAwakeQueue(const InstanceID* instanceIDs, int count, AwakeFromLoadQueue& queue)
{
    Mutex::AutoLock queueLock(m_QueueLock);
    for (int i = 0; i < count; ++i)
    {
        QueuedObject* entry = m_ActivationQueue->Find(instanceIDs[i]);
        // An ID that is not queued is skipped without a message, as is a repeated one, whose entry
        // is gone after the first listing. Registering and waking the moved objects is left to the
        // user of the queue passed in.
        if (entry == nullptr)
            continue;
        if (entry->object != nullptr)
            queue.Add(*entry->object);
        m_ActivationQueue->Erase(instanceIDs[i]);
    }
}
