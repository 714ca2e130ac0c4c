#include "Runtime/Core/Objects/UnloadUnusedAssets.h"

#include <time.h>

#include <algorithm>

#include <atomic>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Objects/BatchDelete.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Objects/InstanceIDDenseHashMap.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/InstanceIDTable.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Objects/Transform/Transform.h"

// Classes the pass names without needing their definitions: exact type records only.
class AssetBundle;
class Cubemap;
class CubemapArray;
class CustomRenderTexture;
class LowerResBlitTexture;
class ManagedBehaviour;
class ManagedScript;
class Mesh;
class NetworkManager;
class PreloadData;
class RenderTexture;
class ResourceManager;
class SparseTexture;
class TagManager;
class Texture;
class Texture2D;
class Texture2DArray;
class Texture3D;
class WebCamTexture;

// [SECTION] The state of one pass
namespace
{
    // One object of the pass. The word packs the runtime type index with three bits:
    //   bits  0-28  type index
    //   bit     29  marked
    //   bit     30  persistent
    //   bit     31  don't unload (hide flag 32)
    struct CollectorEntry
    {
        enum : uint32_t
        {
            kTypeIndexMask = (1u << 29) - 1,
            kMarked = 1u << 29,
            kPersistent = 1u << 30,
            kDontUnload = 1u << 31,
        };

        Object* object;
        uint32_t bits;
        InstanceID instanceID;  // a copy in the padding, so that later phases need not read the object

        uint32_t TypeIndex() const { return bits & kTypeIndexMask; }
        bool IsMarked() const { return (bits & kMarked) != 0; }
        bool IsPersistent() const { return (bits & kPersistent) != 0; }
        bool IsDontUnload() const { return (bits & kDontUnload) != 0; }
    };
    static_assert(sizeof(CollectorEntry) == 16, "the instance ID copy sits in what would be padding");
    static_assert((CollectorEntry::kTypeIndexMask & (CollectorEntry::kMarked | CollectorEntry::kPersistent |
                                                     CollectorEntry::kDontUnload)) == 0,
                  "collector entry fields overlap");

    enum : int { kHideFlagDontUnload = 32 };
    enum : uint32_t { kNoExactType = 0xFFFFFFFFu };  // matches no 29-bit type index

    uint32_t ExactIndex(const TypeRecord* type)
    {
        return type->HasRuntimeTypeIndex() ? (uint32_t)type->runtimeTypeIndex : kNoExactType;
    }

    // The exact type indices the pass dispatches on, read once per pass.
    struct ExactTypes
    {
        uint32_t gameObject;
        uint32_t transform;
        uint32_t managedBehaviour;
        // Classes whose references are not followed, as a bit per runtime type index.
        uint32_t unfollowed[RuntimeTypeTable::kMaxRuntimeTypes / 32];

        void Load()
        {
            gameObject = ExactIndex(::TypeOf<GameObject>());
            transform = ExactIndex(::TypeOf<Transform>());
            managedBehaviour = ExactIndex(::TypeOf<ManagedBehaviour>());
            for (uint32_t& word : unfollowed)
                word = 0;
            const TypeRecord* const unfollowedTypes[] = {
                ::TypeOf<ManagedScript>(), ::TypeOf<NetworkManager>(), ::TypeOf<ResourceManager>(),
                ::TypeOf<PreloadData>(), ::TypeOf<TagManager>(), ::TypeOf<AssetBundle>(),
                ::TypeOf<Mesh>(), ::TypeOf<Texture>(), ::TypeOf<Texture2D>(),
                ::TypeOf<LowerResBlitTexture>(), ::TypeOf<Texture3D>(), ::TypeOf<Texture2DArray>(),
                ::TypeOf<CubemapArray>(), ::TypeOf<Cubemap>(), ::TypeOf<SparseTexture>(),
                ::TypeOf<WebCamTexture>(), ::TypeOf<RenderTexture>(), ::TypeOf<CustomRenderTexture>(),
            };
            for (const TypeRecord* type : unfollowedTypes)
            {
                const uint32_t index = ExactIndex(type);
                if (index < RuntimeTypeTable::kMaxRuntimeTypes)
                    unfollowed[index >> 5] |= 1u << (index & 31);
            }
        }
        bool IsUnfollowed(uint32_t typeIndex) const
        {
            return typeIndex < RuntimeTypeTable::kMaxRuntimeTypes && (unfollowed[typeIndex >> 5] & (1u << (typeIndex & 31))) != 0;
        }
    };

    double NowMilliseconds()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (double)now.tv_sec * 1000.0 + (double)now.tv_nsec / 1.0e6;
    }

    int LiveObjectCount(const InstanceIDTable* table)
    {
        return table != nullptr ? (int)table->Size() : 0;
    }
}

struct GarbageCollectorState
{
    enum : int32_t
    {
        kEmptyKey = -1,
        kDeletedKey = -2,
    };

    GarbageCollectorState()
        : objects(kMemTempAlloc), rootQueue(kMemDynamicArray), idToIndex(kMemTempAlloc), indexByID(kMemTempAlloc),
          pageNumbers(kMemTempAlloc), pagePlaces(kMemTempAlloc)
    {
        idToIndex.set_empty_key(kEmptyKey);
        idToIndex.set_deleted_key(kDeletedKey);
    }

    // Sets the marked bit and queues the entry unless its class leaves references unfollowed.
    void MarkAndQueue(int32_t index, dynamic_array<int32_t>& queue)
    {
        CollectorEntry& entry = objects[index];
        entry.bits |= CollectorEntry::kMarked;
        if (!types.IsUnfollowed(entry.TypeIndex()))
            queue.PushBack(index);
    }

    // The entry of an unmarked candidate, or -1. The caller marks what it gets.
    int32_t TakeUnmarkedCandidate(InstanceID instanceID)
    {
        if (pagedIDs)
        {
            const int32_t page = FindPage((uint32_t)instanceID >> kPageBits);
            const uint32_t within = (uint32_t)instanceID & (kPageIDs - 1);
            if (page < 0 || (within & idShift) != 0)
                return -1;
            const size_t at = ((size_t)page << (kPageBits - idShift)) + (within >> idShift);
            const int32_t index = indexByID[at];
            indexByID[at] = -1;  // marked: no longer a candidate
            if (index >= 0)
                PrefetchAhead(at);
            return index;
        }
        if (instanceID == kInstanceIDNone || instanceID == kEmptyKey || instanceID == kDeletedKey)
            return -1;
        InstanceIDDenseHashMap<int32_t>::const_iterator it = idToIndex.find(instanceID);
        if (it == idToIndex.end())
            return -1;
        return objects[it->second].IsMarked() ? -1 : it->second;
    }

    // Objects made together tend to reference each other in the order of their IDs (a
    // chain, a hierarchy), so marking often walks the table one slot at a time, up or
    // down. The candidates further along that way are likely marked soon: their entries
    // are asked for now, and the objects of the entries asked for before.
    enum : ptrdiff_t
    {
        kPrefetchEntrySlots = 24,
        kPrefetchObjectSlots = 12,
    };
    void PrefetchAhead(size_t at)
    {
        const ptrdiff_t step = at + 1 == lastMarkedSlot ? -1 : 1;
        lastMarkedSlot = at;
        const ptrdiff_t size = (ptrdiff_t)indexByID.size();
        const ptrdiff_t entrySlot = (ptrdiff_t)at + step * kPrefetchEntrySlots;
        if (entrySlot >= 0 && entrySlot < size && indexByID[entrySlot] >= 0)
            __builtin_prefetch(&objects[indexByID[entrySlot]]);
        const ptrdiff_t objectSlot = (ptrdiff_t)at + step * kPrefetchObjectSlots;
        if (objectSlot >= 0 && objectSlot < size && indexByID[objectSlot] >= 0)
        {
            const char* object = (const char*)objects[indexByID[objectSlot]].object;
            __builtin_prefetch(object);
            __builtin_prefetch(object + 64);
        }
    }

    dynamic_array<CollectorEntry> objects;
    dynamic_array<int32_t> rootQueue;
    // The candidate map: the entry index by instance ID. Over a compact range of IDs (the
    // usual case: IDs are handed out in sequence) a table indexed by ID, which looks up
    // without hashing and keeps the IDs of a chain of objects made together side by side;
    // else a hash map.
    InstanceIDDenseHashMap<int32_t> idToIndex;
    // The table is kept in pages of kPageIDs consecutive IDs, those that hold a candidate;
    // a small directory finds a page's place from its number (upper ID bits).
    enum : uint32_t
    {
        kPageBits = 10,
        kPageIDs = 1u << kPageBits,
        kNoPage = 0xFFFFFFFFu,  // no page number: IDs have 32 bits
    };
    int32_t FindPage(uint32_t number) const
    {
        for (uint32_t at = DirectorySlot(number);; at = (at + 1) & directoryMask)
        {
            if (pageNumbers[at] == number)
                return pagePlaces[at];
            if (pageNumbers[at] == kNoPage)
                return -1;
        }
    }
    uint32_t DirectorySlot(uint32_t number) const { return (number * 2654435761u >> 7) & directoryMask; }

    dynamic_array<int32_t> indexByID;  // per page, the entry of each ID or -1: not an unmarked candidate
    dynamic_array<uint32_t> pageNumbers;  // the directory, kNoPage where empty
    dynamic_array<int32_t> pagePlaces;
    size_t lastMarkedSlot = 0;
    uint32_t directoryMask = 0;
    uint32_t idShift = 0;  // 1 when every candidate's ID is even, as handed-out IDs are: a page holds the even ones
    bool pagedIDs = false;
    bool includeManagedReferences = true;
    int objectCountAtStart = 0;
    ExactTypes types;
};

// [SECTION] The traversal
// The marking core root providers reach: the pass's state and the work stack.
class UnreferencedAssetCollector
{
public:
    explicit UnreferencedAssetCollector(GarbageCollectorState& state) : m_State(state), m_Stack(kMemDynamicArray) {}
    UnreferencedAssetCollector(const UnreferencedAssetCollector&) = delete;
    UnreferencedAssetCollector& operator=(const UnreferencedAssetCollector&) = delete;

    GarbageCollectorState& m_State;
    dynamic_array<int32_t> m_Stack;
};

namespace
{
    // Follows what one marked entry references, reading every reference through the
    // object's remapping transfer unless its exact class has a path of its own.
    class GenericSlowGarbageCollector final : public UnreferencedAssetCollector, public GenerateIDFunctor
    {
    public:
        explicit GenericSlowGarbageCollector(GarbageCollectorState& state)
            : UnreferencedAssetCollector(state), m_RootPosition((int32_t)state.rootQueue.size()), m_Walk(nullptr),
              m_Transfer(kNoTransferFlags, false, this)
        {
        }

        InstanceID GenerateInstanceID(InstanceID oldID, uint32_t) override
        {
            MarkInstanceID(oldID, *this);
            return oldID;
        }

        // Starts a liveness walk that reports managed wrappers of engine objects; nothing
        // without scripts.
        void BeginLivenessWalk()
        {
            const ScriptingHooks& hooks = GetScriptingHooks();
            m_Walk = hooks.LivenessBegin(hooks.ClassForTypeRecord(::TypeOf<Object>()), kLivenessReportCapacity,
                                         OnLivenessReport, this);
        }
        void EndLivenessWalk()
        {
            if (m_Walk == nullptr)
                return;
            ScriptingLivenessState* walk = m_Walk;
            m_Walk = nullptr;
            GetScriptingHooks().LivenessEnd(walk);  // may still report
        }
        bool IsWalking() const { return m_Walk != nullptr; }
        void WalkFromStatics() { GetScriptingHooks().LivenessFromStatics(m_Walk); }
        void WalkFrom(ScriptingObjectPtr object)
        {
            if (m_Walk != nullptr && object != nullptr)
                GetScriptingHooks().LivenessFromObject(m_Walk, object);
        }

        // Takes root queue entries from the last to the first; after each, drains the work
        // stack. Ends when both are exhausted; a later call drains what was marked since.
        void Traverse()
        {
            for (;;)
            {
                const int32_t index = m_RootPosition.fetch_sub(1, std::memory_order_relaxed) - 1;
                if (index >= 0)
                    MarkObjectDependencies(m_State.rootQueue[index]);
                while (!m_Stack.empty())
                {
                    const int32_t next = m_Stack.back();
                    m_Stack.pop_back();
                    MarkObjectDependencies(next);
                }
                if (index <= 0)
                    break;
            }
        }

        bool HasPendingWork() const { return !m_Stack.empty(); }

    private:
        enum { kLivenessReportCapacity = 1024 };

        static void OnLivenessReport(ScriptingObjectPtr* wrappers, int count, void* userData)
        {
            GenericSlowGarbageCollector& collector = *static_cast<GenericSlowGarbageCollector*>(userData);
            const ScriptingHooks& hooks = GetScriptingHooks();
            for (int i = 0; i < count; ++i)
                MarkInstanceID(hooks.WrapperInstanceID(wrappers[i]), collector);
        }

        void MarkComponentPart(const CollectorEntry& entry)
        {
            if (GameObject* gameObject = static_cast<Morva::Component*>(entry.object)->GetGameObjectPtr())
                MarkInstanceID(gameObject->GetInstanceID(), *this);
        }

        void MarkObjectDependencies(int32_t index)
        {
            const CollectorEntry entry = m_State.objects[index];
            const uint32_t type = entry.TypeIndex();
            const ExactTypes& types = m_State.types;

            if (type == types.gameObject)
            {
                const GameObject& gameObject = *static_cast<GameObject*>(entry.object);
                for (int i = 0, n = gameObject.GetComponentCount(); i < n; ++i)
                {
                    if (Morva::Component* component = gameObject.GetComponentPtrAtIndex(i))
                        MarkInstanceID(component->GetInstanceID(), *this);
                }
                return;
            }
            if (type == types.transform)
            {
                if (entry.IsPersistent())
                    MarkComponentPart(entry);
                const Transform& transform = *static_cast<Transform*>(entry.object);
                for (Transform* child : transform.GetChildren())
                {
                    if (child != nullptr)
                        MarkInstanceID(child->GetInstanceID(), *this);
                }
                if (Transform* parent = transform.GetParent())
                    MarkInstanceID(parent->GetInstanceID(), *this);
                return;
            }
            if (type == types.managedBehaviour && m_State.includeManagedReferences)
            {
                MarkManagedBehaviour(entry);
                return;
            }
            // Colliders, mesh filters, mesh renderers and materials get paths of their own
            // with their classes; until then the transfer visits a superset of what those
            // would follow.
            entry.object->TransferRemapPPtr(m_Transfer);
        }

        void MarkManagedBehaviour(const CollectorEntry& entry)
        {
            if (entry.IsPersistent())
                MarkComponentPart(entry);
            Object* behaviour = entry.object;
            const ScriptingHooks& hooks = GetScriptingHooks();
            if (Object* script = hooks.FindScriptForClass(hooks.BehaviourGetScriptClass(behaviour)))
                MarkInstanceID(script->GetInstanceID(), *this);
            WalkFrom(hooks.BehaviourGetInstance(behaviour));

            const ScriptingGCHandle& wrapper = behaviour->GetManagedWrapper();
            if (!wrapper.IsHeld())
                return;
            WalkFrom(wrapper.Resolve());
        }

        // The next root queue position; taken with an atomic decrement so that workers could
        // share the queue.
        std::atomic<int32_t> m_RootPosition;
        ScriptingLivenessState* m_Walk;
        RemapPPtrTransfer m_Transfer;
    };

    // [SECTION] Phases
    void FindLiveObjects(GarbageCollectorState& state, const InstanceIDTable& table)
    {
        dynamic_array<CollectorEntry>& objects = state.objects;
        objects.reserve(table.Size());
        for (InstanceIDTable::Position p = table.Begin(); p != table.End(); p = table.SkipEmptyBuckets(p + 1))
        {
            if (Object* object = table.GetObjectAt(p))
                objects.PushBack(CollectorEntry{object, 0, table.GetInstanceIDAt(p)});
        }
        // The table holds objects in hash order, so reading their flags jumps through memory:
        // fetch far enough ahead that many reads are in flight once the objects outgrow the
        // cache.
        enum { kPrefetchDistance = 32 };
        for (size_t i = 0, n = objects.size(); i < n; ++i)
        {
            if (i + kPrefetchDistance < n)
                __builtin_prefetch(objects[i + kPrefetchDistance].object);
            const Object& object = *objects[i].object;
            uint32_t bits = object.GetCachedTypeIndex() & CollectorEntry::kTypeIndexMask;
            if (object.IsPersistent())
                bits |= CollectorEntry::kPersistent;
            if ((object.GetHideFlags() & kHideFlagDontUnload) != 0)
                bits |= CollectorEntry::kDontUnload;
            objects[i].bits = bits;
        }

        const ExactTypes& types = state.types;
        const TypeRecord& assetBundle = *::TypeOf<AssetBundle>();
        const TypeRecord& component = *::TypeOf<Morva::Component>();
        size_t count = objects.size();
        size_t i = 0;
        while (i < count)
        {
            const CollectorEntry& entry = objects[i];
            const uint32_t type = entry.TypeIndex();
            bool drop = false;
            bool mark = false;
            if (TypeRecord::IsTypeIndexDerivedFrom(type, assetBundle))
                drop = true;  // bundles unload only through their own call
            else if (entry.IsPersistent())
                mark = entry.IsDontUnload();
            else if (type == types.gameObject || type == types.transform)
                drop = true;  // scene objects are reached through their components
            else if (type == types.managedBehaviour)
                mark = static_cast<Morva::Component*>(entry.object)->GetGameObjectPtr() != nullptr || entry.IsDontUnload();
            else if (TypeRecord::IsTypeIndexDerivedFrom(type, component))
                mark = true;
            else
                mark = entry.IsDontUnload();

            if (drop)
            {
                objects[i] = objects[count - 1];
                --count;
                continue;
            }
            if (mark)
                state.MarkAndQueue((int32_t)i, state.rootQueue);
            ++i;
        }
        objects.resize_without_fill(count);
    }

    // The paged table is used while its pages hold at least this many candidates on average.
    enum { kCandidatesPerPage = 16 };

    bool CreatePagedObjectMapping(GarbageCollectorState& state, UnloadUnusedAssetsReport& report)
    {
        typedef GarbageCollectorState State;
        const dynamic_array<CollectorEntry>& objects = state.objects;
        size_t candidates = 0;
        uint32_t oddBits = 0;
        for (const CollectorEntry& entry : objects)
        {
            if (!entry.IsMarked())
            {
                ++candidates;
                oddBits |= (uint32_t)entry.instanceID;
            }
        }
        // The directory, sized for the most pages the table may have.
        const size_t maxPages = std::max<size_t>(candidates / kCandidatesPerPage, 4);
        size_t directory = 16;
        while (directory < maxPages * 2)
            directory *= 2;
        state.directoryMask = (uint32_t)directory - 1;
        state.pageNumbers.resize(directory, State::kNoPage);
        state.pagePlaces.resize(directory, -1);
        int32_t pages = 0;
        for (const CollectorEntry& entry : objects)
        {
            if (entry.IsMarked())
                continue;
            const uint32_t number = (uint32_t)entry.instanceID >> State::kPageBits;
            uint32_t at = state.DirectorySlot(number);
            while (state.pageNumbers[at] != State::kNoPage && state.pageNumbers[at] != number)
                at = (at + 1) & state.directoryMask;
            if (state.pageNumbers[at] == number)
                continue;
            if ((size_t)pages == maxPages)
            {
                // Spread too thinly: hashed instead.
                state.pageNumbers.free_memory();
                state.pagePlaces.free_memory();
                return false;
            }
            state.pageNumbers[at] = number;
            state.pagePlaces[at] = pages++;
        }

        state.pagedIDs = true;
        state.idShift = (oddBits & 1u) == 0 ? 1 : 0;
        const uint32_t pageBits = State::kPageBits - state.idShift;
        state.indexByID.resize((size_t)pages << pageBits, -1);
        for (size_t i = 0; i < objects.size(); ++i)
        {
            if (objects[i].IsMarked())
                continue;
            const uint32_t id = (uint32_t)objects[i].instanceID;
            const size_t place = (size_t)state.FindPage(id >> State::kPageBits);
            state.indexByID[(place << pageBits) + ((id & (State::kPageIDs - 1)) >> state.idShift)] = (int32_t)i;
        }
        report.candidateTableByID = true;
        report.mapBucketsSized = report.mapBucketsFilled = state.indexByID.size();
        report.candidateCount = (int)candidates;
        return true;
    }

    void CreateObjectMapping(GarbageCollectorState& state, UnloadUnusedAssetsReport& report)
    {
        if (CreatePagedObjectMapping(state, report))
            return;
        const dynamic_array<CollectorEntry>& objects = state.objects;
        // Sized up front: filling never rehashes, marking only looks up.
        state.idToIndex.resize(objects.size() * 2);
        report.mapBucketsSized = state.idToIndex.bucket_count();
        for (size_t i = 0; i < objects.size(); ++i)
        {
            if (!objects[i].IsMarked())
                state.idToIndex.insert(std::make_pair(objects[i].instanceID, (int32_t)i));
        }
        report.mapBucketsFilled = state.idToIndex.bucket_count();
        report.candidateCount = (int)state.idToIndex.size();
    }

    void MarkObjects(GarbageCollectorState& state)
    {
        for (int slot = 0; slot < kGlobalGameManagerSlotCount; ++slot)
        {
            if (GameManager* manager = GetGameManagerIfExists(slot))
                MarkInstanceIDAsRoot(manager->GetInstanceID(), state);
        }
        // Finished asset-bundle requests mark what they loaded through the roots callbacks.

        GenericSlowGarbageCollector collector(state);
        if (state.includeManagedReferences)
            collector.BeginLivenessWalk();
        GetEngineCallbacks().collectUnreferencedAssetRoots.Invoke(collector);
        if (collector.IsWalking())
            collector.WalkFromStatics();

        collector.Traverse();
        // Ending the walk may report wrappers it still held; what they reach is followed in
        // another round, with a fresh walk from the behaviours met there.
        for (;;)
        {
            collector.EndLivenessWalk();
            if (!collector.HasPendingWork())
                break;
            if (state.includeManagedReferences)
                collector.BeginLivenessWalk();
            collector.Traverse();
        }
    }

    void DeleteObjects(GarbageCollectorState& state, UnloadUnusedAssetsReport& report)
    {
        const dynamic_array<CollectorEntry>& objects = state.objects;
        dynamic_array<InstanceID> unused(kMemTempAlloc);
        dynamic_array<InstanceID> behaviours(kMemTempAlloc);
        unused.reserve(objects.size());
        for (const CollectorEntry& entry : objects)
        {
            if (entry.IsMarked())
                continue;
            const InstanceID instanceID = entry.instanceID;
            unused.PushBack(instanceID);
            if (entry.TypeIndex() == state.types.managedBehaviour)
                behaviours.PushBack(instanceID);
        }

        const ScriptingHooks& hooks = GetScriptingHooks();
        for (InstanceID instanceID : behaviours)
        {
            if (Object* behaviour = Object::IDToPointer(instanceID))
                hooks.ManagedBehaviourPreUnload(behaviour);
        }
        report.deletedCount = (int)unused.size();
        BatchDeleteObjects(unused.data(), unused.size());
    }
}

// [SECTION] Marking
void MarkInstanceIDAsRoot(InstanceID instanceID, GarbageCollectorState& state)
{
    const int32_t index = state.TakeUnmarkedCandidate(instanceID);
    if (index >= 0)
        state.MarkAndQueue(index, state.rootQueue);
}

void MarkInstanceID(InstanceID instanceID, UnreferencedAssetCollector& collector)
{
    const int32_t index = collector.m_State.TakeUnmarkedCandidate(instanceID);
    if (index >= 0)
        collector.m_State.MarkAndQueue(index, collector.m_Stack);
}

// [SECTION] The pass
void UnloadUnusedAssetsImmediate(bool includeManagedReferences, UnloadUnusedAssetsReport* reportOut)
{
    UnloadUnusedAssetsReport report;
    InstanceIDTable* table = GetInstanceIDTable();
    if (table == nullptr)
    {
        if (reportOut != nullptr)
            *reportOut = report;
        return;
    }

    const double start = NowMilliseconds();
    GarbageCollectorState state;
    state.includeManagedReferences = includeManagedReferences;
    state.objectCountAtStart = LiveObjectCount(table);
    state.types.Load();

    FindLiveObjects(state, *table);
    const double afterFind = NowMilliseconds();

    CreateObjectMapping(state, report);
    const double afterMapping = NowMilliseconds();

    MarkObjects(state);
    const double afterMark = NowMilliseconds();

    if (LiveObjectCount(table) != state.objectCountAtStart)
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");

    const double beforeDelete = NowMilliseconds();
    DeleteObjects(state, report);
    const double end = NowMilliseconds();

    report.loadedCount = LiveObjectCount(table);
    report.unloadedCount = state.objectCountAtStart - report.loadedCount;
    report.totalMs = end - start;
    report.findLiveObjectsMs = afterFind - start;
    report.createObjectMappingMs = afterMapping - afterFind;
    report.markObjectsMs = afterMark - afterMapping;
    report.deleteObjectsMs = end - beforeDelete;

    PrintfConsole("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", report.unloadedCount,
                  report.loadedCount);
    PrintfConsole("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
                  report.totalMs, report.findLiveObjectsMs, report.createObjectMappingMs, report.markObjectsMs,
                  report.deleteObjectsMs);
    if (reportOut != nullptr)
        *reportOut = report;
}

// [SECTION] Destroying the scene's game objects
namespace
{
    enum : int { kHideFlagDontSave = 4 };

    constinit DropLoadedScenesFunction s_DropLoadedScenes = nullptr;
}

void SetDropLoadedScenesFunction(DropLoadedScenesFunction function)
{
    s_DropLoadedScenes = function;
}

void DestroyAllSceneGameObjects()
{
    // The device's outstanding work may still use the objects that go.
    if (IsGraphicsDeviceCreated())
        GetGraphicsDevice().Finish();
    const double start = NowMilliseconds();

    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    Object::FindObjectsOfType(::TypeOf<GameObject>(), gameObjects);
    dynamic_array<InstanceID> sceneObjects(kMemTempAlloc);
    sceneObjects.reserve(gameObjects.size());
    for (Object* object : gameObjects)
    {
        if (!object->IsPersistent() && (object->GetHideFlags() & kHideFlagDontSave) == 0)
            sceneObjects.PushBack(object->GetInstanceID());
    }
    gameObjects.free_memory();

    // Roots first: each takes its children with it.
    for (InstanceID instanceID : sceneObjects)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr || !object->Is<GameObject>())
            continue;
        Transform* transform = static_cast<GameObject*>(object)->QueryTransform();
        if (transform != nullptr && transform->GetParent() == nullptr)
            DestroyObjectImmediate(object, false);
    }
    // Whatever the roots did not take (children of kept parents, objects without transform).
    for (InstanceID instanceID : sceneObjects)
    {
        if (Object* object = Object::IDToPointer(instanceID))
            DestroyObjectImmediate(object, false);
    }

    dynamic_array<int32_t> droppedScenes(kMemTempAlloc);
    if (s_DropLoadedScenes != nullptr)
        s_DropLoadedScenes(droppedScenes);
    for (int32_t handle : droppedScenes)
        GetEngineCallbacks().sceneUnloaded.Invoke(handle);

    PrintfConsole("UnloadTime: %f ms\n", NowMilliseconds() - start);
}
