#pragma once
// [SECTION] PersistentManager: the process-wide store of every object of a serialized file.
// Each object of each file has a process-wide identity, the key (serialized file index,
// local ID), tied to a positive even instance ID in both directions (InstanceIDMap.h). A
// PPtr read from any file becomes an instance ID; an instance ID is loaded from its file
// on demand. The manager keeps the table of paths it has heard of (an index per path,
// never reused), opens a path's SerializedFile ("stream") when one of its objects is first
// needed, translates each open file's file IDs into process-wide file indices, remembers
// destroyed objects so they never load again, and closes files nobody needs.
//
// Sections: keys and records, the manager (paths, streams, instance IDs, queries, loading,
// integration), the process instance.
//
// Objects come to life in three steps:
//   production   the class's factory with the instance ID, outside the instance-ID table
//   reading      the file fills the object, then AwakeAfterLoadThreaded
//   integration  main thread: into the instance-ID table, then AwakeAfterLoad(3)
// Production and reading may run on a loading thread; between reading and integration an
// object waits in the activation queue.
//
// Typical calls:
//   PersistentManager& pm = *GetPersistentManager();
//   InstanceID id = pm.GetInstanceIDFromPathAndPathID("globalgamemanagers", 2);
//   Object* o = PPtr<Object>::FromInstanceID(id).Get();   // loads on demand
//   pm.LoadFileCompletely("globalgamemanagers.assets");     // read and integrate a file
//
//   // loading thread: read a batch, leave it queued
//   LoadProgress progress; progress.progress = &value; progress.weight = 0.9f; progress.total = n;
//   pm.LoadObjectsThreaded(ids, n, progress, true);
//   // main thread: integrate what is read, within a time budget
//   dynamic_array<InstanceID> queued(kMemTempAlloc); pm.CollectQueuedInstanceIDs(queued);
//   for (InstanceID q : queued) if (pm.TryLockQueue()) pm.IntegrateQueuedObject(q);
//
// Locks (all recursive): the manager lock (paths, streams, file maps, remaps, the
// instance-ID map, the current read file), the queue lock (the activation queue), the
// stream-set lock (the explicit streams). Order: manager lock, queue lock, the object lock
// (LockObjectTable); the stream-set lock innermost. A batch holds the manager lock from
// start to end; the queue lock is only held for short steps, so the main thread can
// integrate read objects while a batch runs.
//
// Paths are names as the program knows them ("sharedassets0.assets", "library/morva
// default resources"); two names that differ only in ASCII letter case are one file.

#include <stdint.h>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Persistence/PersistentManagerFwd.h"

class AwakeFromLoadQueue;
class InstanceIDMap;
class SerializedFile;
struct TypeRecord;

// [SECTION] Keys and records
// The process-wide identity of an object of a file. Index -1: none.
struct SerializedObjectKey
{
    int32_t serializedFileIndex = -1;
    int64_t localID = 0;

    bool operator<(const SerializedObjectKey& other) const
    {
        if (serializedFileIndex != other.serializedFileIndex)
            return serializedFileIndex < other.serializedFileIndex;
        return localID < other.localID;
    }
    bool operator==(const SerializedObjectKey& other) const
    {
        return serializedFileIndex == other.serializedFileIndex && localID == other.localID;
    }
};

// A reference as one file stores it (m_FileID, m_PathID): file ID 0 is the file itself,
// n >= 1 the n-th entry of its externals.
struct LocalObjectKey
{
    int32_t fileID = 0;
    int64_t localID = 0;
};

struct LoadRequest
{
    SerializedObjectKey key;
    InstanceID instanceID = kInstanceIDNone;
};

// Called for every object a batch reads.
typedef void (*LoadedObjectCallback)(Object* object, void* userData);
struct LoadedObjectCallbackEntry
{
    LoadedObjectCallback function;
    void* userData;
};

// Filled by the caller, advanced by the batches: once per request, before it is read,
// done = min(done + 1, total) and *progress = total == 0 ? 1 : done * weight / total.
struct LoadProgress
{
    float* progress = nullptr;
    float weight = 1.0f;
    float total = 0.0f;
    float done = 0.0f;
    dynamic_array<LoadedObjectCallbackEntry> callbacks;

    LoadProgress() : callbacks(kMemSerialization) {}
    void Step();
    void Notify(Object* object) const;
};

// One per path index.
struct StreamEntry
{
    SerializedFile* file = nullptr;                       // null while the path is not open
    dynamic_array<int64_t>* destroyedLocalIDs = nullptr;  // never loaded again; label Serialization
    int32_t loadError = 0;                                // last InitializeRead result
};

// [SECTION] The manager
class PersistentManager
{
public:
    // Becomes the process instance (GetPersistentManager) before it returns, then fills the
    // converting read's conversion table.
    explicit PersistentManager(int cacheCount);
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // [SECTION] Paths (callers hold the manager lock when other threads may use the manager)
    // The path's index; -1 when it is not registered and create is false. A new path gets
    // the next index, a stream entry and two empty file maps.
    virtual int32_t IndexFromPath(const core::string& path, bool create) = 0;
    virtual int32_t IndexFromPathImpl(const core::string& path, bool create) = 0;
    // The path as first registered (its own label), empty for an unknown index.
    virtual core::string PathFromIndex(int32_t index) = 0;
    // The same, in a new string of the String label.
    virtual core::string PathFromIndexCopy(int32_t index) = 0;

    // A non-empty file path adds a remap unless the name has one already (kept); an empty
    // one removes it. Names compare ASCII case-insensitively.
    void SetPathRemap(const core::string& pathName, const core::string& filePath);
    // The remap's file path, else PathToAbsolutePath of the name.
    core::string ResolveFilePath(const core::string& pathName);

    // [SECTION] Streams
    // The entry of an index, its file opened first when needed (a missing file leaves it
    // closed, silently). Null for an unknown index. Callers hold the manager lock; the
    // pointer is valid until the next path is registered.
    StreamEntry* GetStream(int32_t index);
    // Registers the path, then GetStream; no lock of its own.
    SerializedFile* GetSerializedFile(const core::string& path);
    // The open file holding the local ID when it is not destroyed; else null. Manager lock.
    SerializedFile* GetFileForObject(int32_t fileIndex, int64_t localID);
    // (locked) Registered and open; does not register.
    bool IsStreamLoaded(const core::string& path);
    // (locked) Opens pathName's stream from filePath's byte range [fileStart, fileEnd)
    // (files inside archives) and keeps it loaded. False when open already (logged), when
    // the file is missing or cannot be read.
    bool LoadStreamExplicitly(const core::string& pathName, const core::string& filePath, uint32_t options,
                              uint64_t fileStart, int64_t fileEnd);
    bool IsStreamLoadedExplicitly(const core::string& path);
    // (locked) Closes one stream; its instance IDs stay paired.
    void UnloadStream(const core::string& path);
    // (locked) Closes every open stream that is neither kept loaded nor has a destroyed
    // object, then prints the counts.
    void UnloadUnusedStreams();
    // The message for a path that failed to open (it is registered and tried first); empty
    // when there is none.
    core::string GetLoadErrorMessage(const core::string& path);

    void Lock() { m_ManagerLock.Lock(); }
    void Unlock() { m_ManagerLock.Unlock(); }
    // The queue lock, for the time-sliced integration (IntegrateQueuedObject releases it).
    void LockQueue() { m_QueueLock.Lock(); }
    bool TryLockQueue() { return m_QueueLock.TryLock(); }
    void UnlockQueue() { m_QueueLock.Unlock(); }

    // [SECTION] Instance IDs
    // Callers hold the manager lock.
    InstanceIDMap& GetInstanceIDMap() { return *m_InstanceIDMap; }
    // (locked) Registers the path; the instance ID of (its index, local ID).
    InstanceID GetInstanceIDFromPathAndPathID(const core::string& path, int64_t localID);
    // A reference read from the file being read (the current read file index).
    void LocalKeyToInstanceID(const LocalObjectKey& key, InstanceID& out);
    // The same relative to a given file: local ID 0 or an unlisted file ID give 0.
    void LocalKeyToInstanceIDInFile(int32_t fileIndex, const LocalObjectKey& key, InstanceID& out);
    // Writing references: the key of the ID in the write target's file IDs. Without a
    // write target (the engine never sets one) a key of zeros.
    void InstanceIDToLocalKey(InstanceID instanceID, LocalObjectKey& out);
    // The object's pairing is removed (a live object that is not persistent is left
    // alone); with destroyFromFile its local ID is also never loaded again from its file.
    void ForgetObject(InstanceID instanceID, bool destroyFromFile);
    // (locked) Drops every pairing of the path's file; false for an unknown path.
    bool ForgetInstanceIDsOfFile(const core::string& path);
    // (locked) Appends the live objects' IDs paired with the path's file, in key order.
    void GetLoadedInstanceIDsAtPath(const core::string& path, dynamic_array<InstanceID>& out);

    // [SECTION] Queries about objects on disk (each locked; each opens the file when needed)
    const TypeRecord* GetClassOfInstanceIDOnDisk(InstanceID instanceID);
    // One class per ID appended (null where unknown); the second also one key ({-1, 0}
    // for an ID without one).
    void GetClassesOfInstanceIDs(const dynamic_array<InstanceID>& instanceIDs,
                                 dynamic_array<const TypeRecord*>& classes);
    void GetClassesAndKeysOfInstanceIDs(const dynamic_array<InstanceID>& instanceIDs,
                                        dynamic_array<const TypeRecord*>& classes,
                                        dynamic_array<SerializedObjectKey>& keys);
    const TypeRecord* GetClassOfObjectAtPath(const core::string& path, int64_t localID);
    // Has a key, its file holds it (not destroyed), its class is known and not abstract.
    bool IsObjectAvailableOnDisk(InstanceID instanceID);
    // Local IDs of the file's objects whose class has a factory, in table order, without
    // destroyed ones; appended.
    void GetLoadableObjectIDsOfFile(const core::string& path, dynamic_array<int64_t>& localIDs);
    void GetLoadableObjectsOfFile(const core::string& path, dynamic_array<int64_t>& localIDs,
                                  dynamic_array<const TypeRecord*>& classes);

    // [SECTION] Loading on demand (main thread)
    // The object of a positive ID, read, integrated and woken with everything it pulled in
    // before it returns; null when it cannot be loaded or when called inside a read.
    Object* LoadObject(InstanceID instanceID);
    // With the manager lock held: the queued object when it is scheduled, else the object
    // read now (queued, not integrated).
    Object* LoadObjectLocked(InstanceID instanceID);
    // Rereads a live persistent object in place; it keeps its ID.
    bool ReloadFromDisk(Object* object);

    // [SECTION] Lookups during reads (any thread that holds the manager lock)
    // Live object, else queued one (any state), else a newly produced, unread one.
    Object* FindOrProduceObjectThreaded(InstanceID instanceID);
    // Queue lookups, under the queue lock: read objects only / any state.
    Object* FindReadObjectInQueue(InstanceID instanceID);
    Object* FindObjectInQueue(InstanceID instanceID);

    // [SECTION] Batches (loading thread or main thread); the objects stay queued
    void LoadObjectsThreaded(const InstanceID* instanceIDs, int count, LoadProgress& progress, bool sort);
    // All objects of the file (count -1) or the listed ones; with a list the IDs are
    // written to instanceIDs. reserve: fresh consecutive IDs that never enter the map (a
    // scene file). 0 on success; 1 when the file cannot be opened or its IDs do not fit.
    int LoadFileCompletelyThreaded(const core::string& path, const int64_t* localIDs, InstanceID* instanceIDs,
                                   int count, bool reserve, LoadProgress& progress);
    // Main thread: every object of the file, then everything queued is integrated.
    int LoadFileCompletely(const core::string& path);
    // Reads every produced but unscheduled entry until there is none.
    void LoadRemainingQueuedObjects();
    // Sets to 0 every ID that is queued or live.
    void RemoveLoadedOrQueuedIDs(InstanceID* instanceIDs, int count);

    // [SECTION] Integration (main thread)
    // Entered with the queue lock held (LockQueue / TryLockQueue); always releases it. A
    // read object is registered and woken; null for one that is not queued or not read.
    Object* IntegrateQueuedObject(InstanceID instanceID);
    // Every queued object, in awake-queue order.
    void IntegrateAllQueuedObjects();
    // Reads and integrates until the queue is empty.
    void LoadAndIntegrateAllPending();
    // Appends the queued IDs in awake-queue list order (unsorted within a list).
    void CollectQueuedInstanceIDs(dynamic_array<InstanceID>& out);
    // Moves the listed queued objects into the caller's queue (not registered); IDs that
    // are not queued are ignored.
    void MoveObjectsToAwakeQueue(const InstanceID* instanceIDs, int count, AwakeFromLoadQueue& queue);
    // Number of queued entries (any state).
    size_t GetQueuedObjectCount();

protected:
    // Appends an empty stream entry and two empty file maps for a new path index.
    void AddStream();

private:
    struct FileIDMaps;
    struct ActivationQueue;
    struct PathRemaps;
    struct ExplicitStreams;
    struct QueuedObject;

    void RegisterExternals(int32_t index);
    void CloseStream(StreamEntry& entry, int32_t index);

    Object* ProduceObject(SerializedFile& file, int32_t fileIndex, int64_t localID, InstanceID instanceID);
    // Queue lock held.
    QueuedObject* ProduceQueuedObject(SerializedFile& file, int32_t fileIndex, int64_t localID, InstanceID instanceID,
                                      bool schedule);
    Object* ReadObjectThreaded(InstanceID instanceID, const SerializedObjectKey& key, SerializedFile* file,
                               bool persistent);
    // The same with the manager lock held (a whole file's loop).
    Object* ReadObjectManagerLocked(InstanceID instanceID, const SerializedObjectKey& key, SerializedFile* file,
                                    bool persistent);
    void MarkQueuedObjectRead(InstanceID instanceID);
    void DrainQueueToAwakeQueue(AwakeFromLoadQueue& queue);
    void CopyQueueToAwakeQueue(AwakeFromLoadQueue& queue);
    void ResolveLoadRequests(dynamic_array<LoadRequest>& requests, bool sort);

    dynamic_array<StreamEntry> m_Streams;
    FileIDMaps* m_FileIDMaps;  // global-to-local and local-to-global, one pair per index
    InstanceIDMap* m_InstanceIDMap;
    PathRemaps* m_PathRemaps;
    int32_t m_CacheCount;
    int32_t m_CurrentReadFileIndex;  // the file whose object is being read; -1 none
    int32_t m_WriteTargetFileIndex;  // never set by the engine: -1
    ExplicitStreams* m_ExplicitStreams;
    Mutex m_ManagerLock;
    Mutex m_QueueLock;
    Mutex m_StreamSetLock;
    ActivationQueue* m_ActivationQueue;
};

// The one instance: paths are kept by name, looked up by their lower-cased form.
class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(int cacheCount);
    ~PathNamePersistentManager() override;

    int32_t IndexFromPath(const core::string& path, bool create) override;
    int32_t IndexFromPathImpl(const core::string& path, bool create) override;
    core::string PathFromIndex(int32_t index) override;
    core::string PathFromIndexCopy(int32_t index) override;

private:
    struct PathTable;
    PathTable* m_Paths;
};

// [SECTION] The process instance
// Start-up: the PathNamePersistentManager with cache count 2 (a second call does nothing).
void CreatePersistentManager();
// Shut-down: destroys it, clears the global, then shuts down the AsyncReadManager.
void CleanupPersistentManager();
// GetPersistentManager(): PersistentManagerFwd.h.

// Tests: makes manager (null allowed) the process instance; answers the previous one.
PersistentManager* SetPersistentManagerForTests(PersistentManager* manager);
