/*
 * Keeps the process-wide registry of type records, found by class ID or by name, and turns their
 * base pointers into contiguous index ranges. Registration fills the maps and the hook list;
 * AssignRuntimeTypeIndices then builds a forest from the records and numbers it in pre-order,
 * which must happen before FindAllDerivedTypes can give results. Registered records belong to the
 * caller, while placeholders for unknown class IDs belong to the registry. Only the placeholders
 * are guarded by a lock, so registration and numbering must not overlap with lookups on other
 * threads.
 */
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"

#include <stddef.h>
#include <string.h>

#include <sparsehash/dense_hash_map>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ReadWriteLock.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

// [SECTION] Hashing and storage of the maps
namespace
{
    // Robert Jenkins' 32-bit integer mix.
    struct ClassIDHash
    {
        // dense_hash_map takes the bucket from the low bits of the hash, so the mix spreads
        // neighbouring class IDs over the table. The arithmetic is unsigned, so overflowing
        // additions simply wrap.
        size_t operator()(int32_t classID) const
        {
            uint32_t a = (uint32_t)classID;
            a = (a + 0x7ed55d16) + (a << 12);
            a = (a ^ 0xc761c23c) ^ (a >> 19);
            a = (a + 0x165667b1) + (a << 5);
            a = (a + 0xd3a2646c) ^ (a << 9);
            a = (a + 0xfd7046c5) + (a << 3);
            a = (a ^ 0xb55a4f09) ^ (a >> 16);
            return a;
        }
    };

    // 32-bit FNV-1a over the name's bytes; null is the map's empty key.
    struct NameHash
    {
        size_t operator()(const char* name) const
        {
            uint32_t hash = 0x811c9dc5u;
            // A null name skips the loop and gives the start value, the same hash as an empty
            // string; NameEqual tells the two apart.
            for (const unsigned char* p = (const unsigned char*)name; p != nullptr && *p != 0; ++p)
                hash = (hash ^ *p) * 16777619u;
            return hash;
        }
    };

    struct NameEqual
    {
        bool operator()(const char* a, const char* b) const
        {
            // strcmp runs only when both pointers are non-null, so a real name compared with the
            // map's null empty key gives false instead of reading through null.
            return a == b || (a != nullptr && b != nullptr && strcmp(a, b) == 0);
        }
    };

    // Map storage in the registry's label.
    template<class T>
    class LabelAllocator
    {
    public:
        typedef T value_type;
        typedef size_t size_type;
        typedef ptrdiff_t difference_type;
        typedef T* pointer;
        typedef const T* const_pointer;
        typedef T& reference;
        typedef const T& const_reference;
        template<class U> struct rebind { typedef LabelAllocator<U> other; };

        explicit LabelAllocator(MemLabelIdentifier label = kMemBaseObject) : m_Label(label) {}
        // Containers rebind the allocator to other element types; this conversion carries the
        // label along, so all of a map's storage stays in one label.
        template<class U> LabelAllocator(const LabelAllocator<U>& other) : m_Label(other.GetLabel()) {}

        pointer address(reference r) const { return &r; }
        const_pointer address(const_reference r) const { return &r; }
        pointer allocate(size_type n, const void* = nullptr)
        {
            // Alignment is raised to at least 16 bytes: a type aligned to 8 gets 16, one aligned
            // to 32 keeps 32.
            return static_cast<pointer>(AllocateOrAbort(n * sizeof(T), alignof(T) < 16 ? 16 : alignof(T), m_Label, __FILE__, __LINE__));
        }
        void deallocate(pointer p, size_type) { FreeWithLabel(p, m_Label); }
        size_type max_size() const { return (size_type)-1 / sizeof(T); }
        void construct(pointer p, const T& value) { new (p) T(value); }
        void destroy(pointer p) { p->~T(); }
        // Memory from one allocator may be freed through another only if both use the same label,
        // which is what equality has to mean here.
        bool operator==(const LabelAllocator& other) const { return m_Label == other.m_Label; }
        bool operator!=(const LabelAllocator& other) const { return m_Label != other.m_Label; }

        MemLabelIdentifier GetLabel() const { return m_Label; }

    private:
        MemLabelIdentifier m_Label;
    };

    template<class Key, class Value, class Hash, class Equal = std::equal_to<Key>>
    using LabelHashMap = google::dense_hash_map<Key, Value, Hash, Equal, LabelAllocator<std::pair<const Key, Value>>>;

    // The class-ID maps' empty key: not a class ID anything stores.
    const int32_t kReservedClassID = (int32_t)0x80000000;
    // Marks a record while its bases are being added to the forest (finds base cycles).
    const int32_t kAddingRuntimeTypeIndex = -2;

    // Null before Create and after Destroy. Constant initialisation lets static initialisers of
    // other units read it as null.
    constinit TypeRegistry* s_TypeRegistry = nullptr;

    const char* const kUnregisteredClassName = "[UNREGISTERED]";
}

struct TypeRegistry::Maps
{
    struct Hooks
    {
        int32_t classID;
        ClassHookFunction initializeClass;
        ClassHookFunction postInitializeClass;
        ClassHookFunction cleanupClass;
    };

    explicit Maps(MemLabelIdentifier label)
        : classIDs(0, ClassIDHash(), std::equal_to<int32_t>(), LabelAllocator<std::pair<const int32_t, TypeRecord*>>(label)),
          names(0, NameHash(), NameEqual(), LabelAllocator<std::pair<const char* const, TypeRecord*>>(label)),
          placeholders(0, ClassIDHash(), std::equal_to<int32_t>(), LabelAllocator<std::pair<const int32_t, TypeRecord*>>(label)),
          hooks(label), reservedPlaceholder(nullptr)
    {
        // dense_hash_map needs its empty key before the first insertion, and that key can then be
        // neither stored nor looked up. This is why RegisterType and FindTypeByClassID turn
        // kReservedClassID away and GetUnregisteredType keeps that placeholder outside the map.
        classIDs.set_empty_key(kReservedClassID);
        names.set_empty_key(nullptr);
        placeholders.set_empty_key(kReservedClassID);
    }

    LabelHashMap<int32_t, TypeRecord*, ClassIDHash> classIDs;
    // The keys are the className pointers themselves, not copies, so the strings must live as long
    // as the map.
    LabelHashMap<const char*, TypeRecord*, NameHash, NameEqual> names;
    LabelHashMap<int32_t, TypeRecord*, ClassIDHash> placeholders;
    dynamic_array<Hooks> hooks;  // ascending class ID
    // Guards placeholders and reservedPlaceholder only; the other members are used without it.
    ReadWriteLock placeholderLock;
    TypeRecord* reservedPlaceholder;  // the one class ID the placeholder map cannot hold
};

// [SECTION] Creation
TypeRegistry::TypeRegistry(MemLabelIdentifier label)
    : m_Label(label), m_Maps(MORVA_NEW(Maps, label)(label)), m_RegisteredCount(0), m_RuntimeTypes()
{
}

// The placeholders go first because their pointers are read from the maps. Registered records are
// left alone.
TypeRegistry::~TypeRegistry()
{
    for (auto it = m_Maps->placeholders.begin(); it != m_Maps->placeholders.end(); ++it)
        MORVA_DELETE(it->second, m_Label);
    MORVA_DELETE(m_Maps->reservedPlaceholder, m_Label);
    MORVA_DELETE(m_Maps, m_Label);
}

void TypeRegistry::Create()
{
    if (s_TypeRegistry == nullptr)
        s_TypeRegistry = MORVA_NEW(TypeRegistry, kMemBaseObject)(kMemBaseObject);
}

// Pointers handed out by GetUnregisteredType die here, while registered records survive. A later
// Create starts with empty maps.
void TypeRegistry::Destroy()
{
    MORVA_DELETE(s_TypeRegistry, kMemBaseObject);
    s_TypeRegistry = nullptr;
}

TypeRegistry& GetTypeRegistry()
{
    // An early call logs the error and still returns a usable, empty registry;
    // GetTypeRegistryIfExists reports the same state as null.
    if (s_TypeRegistry == nullptr)
    {
        ErrorString("The type registry was used before the object model was set up.");
        TypeRegistry::Create();
    }
    return *s_TypeRegistry;
}

TypeRegistry* GetTypeRegistryIfExists()
{
    return s_TypeRegistry;
}

// [SECTION] Registration
void TypeRegistry::RegisterType(const TypeRegistrationDesc& desc)
{
    const TypeRecord& init = desc.init;
    // Each refusal returns before anything is written, so a rejected registration leaves the
    // record, the maps and the count as they were.
    if (desc.type == nullptr || init.className == nullptr)
    {
        ErrorString(Format("Cannot register the class with ClassID %d: it has no record or no name.", init.classID).c_str());
        return;
    }
    if (init.classID == kReservedClassID)
    {
        ErrorString(Format("Cannot register class %s: ClassID %d is reserved.", init.className, init.classID).c_str());
        return;
    }
    if (m_RegisteredCount >= RuntimeTypeTable::kMaxRuntimeTypes)
    {
        ErrorString(Format("Cannot register class %s (ClassID %d): the type registry holds at most %d types.",
                           init.className, init.classID, (int)RuntimeTypeTable::kMaxRuntimeTypes).c_str());
        return;
    }

    // A conflict is logged but not refused: the later record takes over the class ID. The message
    // is built before the record is overwritten, since both registrations may name the same
    // record.
    auto existing = m_Maps->classIDs.find(init.classID);
    if (existing != m_Maps->classIDs.end())
        ErrorString(Format("ClassID %d (%s) conflicts with that of another class (%s). Please resolve the conflict.",
                           init.classID, init.className, existing->second->className).c_str());

    TypeRecord& record = *desc.type;
    record = init;
    // Numbering relies on every record starting unnumbered.
    record.runtimeTypeIndex = TypeRecord::kUnassignedRuntimeTypeIndex;
    // With a count of 0 the unsigned comparison in IsTypeIndexDerivedFrom is false for every
    // index, so an unnumbered type matches nothing, not even itself.
    record.descendantCount = 0;
    if (record.classNamespace == nullptr)
        record.classNamespace = "";

    m_Maps->classIDs[record.classID] = &record;

    if (desc.initializeClass != nullptr || desc.postInitializeClass != nullptr || desc.cleanupClass != nullptr)
    {
        dynamic_array<Maps::Hooks>& hooks = m_Maps->hooks;
        // Inserting in order makes the hook passes independent of registration order. With IDs 1,
        // 8 and 25 present, 20 stops at position 2 and goes in before 25.
        size_t at = 0;
        while (at < hooks.size() && hooks[at].classID < record.classID)
            ++at;
        Maps::Hooks entry = {record.classID, desc.initializeClass, desc.postInitializeClass, desc.cleanupClass};
        if (at < hooks.size() && hooks[at].classID == record.classID)
            hooks[at] = entry;
        else
            hooks.insert(hooks.begin() + at, entry);
    }

    // A replaced entry keeps the earlier record's name as its key: the same bytes, and
    // records outlive the registry.
    m_Maps->names[record.className] = &record;
    // Counts accepted calls, not distinct IDs: registering one class ID twice adds 2 here but only
    // 1 to GetRegisteredTypeCount.
    ++m_RegisteredCount;
}

void TypeRegistry::RegisterPlainType(int32_t classID, TypeRecord& record, const char* name, const char* nameSpace)
{
    // Fields left unset keep their defaults, so a plain type has no base and is numbered as a
    // root.
    TypeRegistrationDesc desc;
    desc.init.className = name;
    desc.init.classNamespace = nameSpace;
    desc.init.classID = classID;
    desc.type = &record;
    RegisterType(desc);
}

int32_t TypeRegistry::GetRegisteredTypeCount() const
{
    return (int32_t)m_Maps->classIDs.size();
}

// [SECTION] Runtime type indices
namespace
{
    // The links are positions in the node array, with -1 for none; a node's children form a list
    // threaded through nextSibling.
    struct TypeNode
    {
        TypeRecord* record;
        int32_t firstChild;
        int32_t nextSibling;
    };

    class TypeForest
    {
    public:
        explicit TypeForest(MemLabelIdentifier label) : m_Nodes(label) { m_Nodes.reserve(RuntimeTypeTable::kMaxRuntimeTypes); }

        // Appends a node for the record after its unadded bases; while the forest is built
        // a record's runtime type index holds its node's position.
        void Add(TypeRecord* record)
        {
            TypeRecord* base = const_cast<TypeRecord*>(record->base);
            // Must be set before the recursion, so that a looping chain meets the marker. If A
            // derives from B and B from A, Add(A) calls Add(B), which finds A marked and makes B a
            // root; A then becomes B's child.
            record->runtimeTypeIndex = kAddingRuntimeTypeIndex;
            if (base != nullptr && base->runtimeTypeIndex == kAddingRuntimeTypeIndex)
            {
                ErrorString(Format("The class %s derives from itself; it is numbered as a root.", record->className).c_str());
                base = nullptr;
            }
            // The base needs a position before a child can be linked to it. This also numbers a
            // base that was never registered itself.
            if (base != nullptr && base->runtimeTypeIndex == TypeRecord::kUnassignedRuntimeTypeIndex)
                Add(base);
            if (base != nullptr && base->runtimeTypeIndex < 0)
                base = nullptr;  // the base found no room

            // Checked after the recursion, because adding the bases may have used the last free
            // place.
            if (m_Nodes.size() >= (size_t)RuntimeTypeTable::kMaxRuntimeTypes)
            {
                ErrorString(Format("Cannot number class %s: the runtime type table holds at most %d types.",
                                   record->className, (int)RuntimeTypeTable::kMaxRuntimeTypes).c_str());
                record->runtimeTypeIndex = TypeRecord::kUnassignedRuntimeTypeIndex;
                return;
            }
            const int32_t position = (int32_t)m_Nodes.size();
            m_Nodes.push_back(TypeNode{record, -1, -1});
            record->runtimeTypeIndex = position;
            if (base != nullptr)
                LinkChild(base->runtimeTypeIndex, position);
        }

        // Pre-order from start; answers the next free index.
        int32_t Number(int32_t position, int32_t start)
        {
            // A root with children A and B, where A has a child C, numbered from 0, gives root 0,
            // A 1, C 2, B 3 and counts 4, 2, 1, 1. C is derived from A since 2 - 1 < 2; B is not,
            // since 3 - 1 is not below 2.
            TypeRecord* record = m_Nodes[position].record;
            record->runtimeTypeIndex = start;
            int32_t next = start + 1;
            for (int32_t child = m_Nodes[position].firstChild; child != -1; child = m_Nodes[child].nextSibling)
                next = Number(child, next);
            record->descendantCount = next - start;
            return next;
        }

        size_t GetCount() const { return m_Nodes.size(); }
        TypeRecord* GetRecord(size_t position) const { return m_Nodes[position].record; }

    private:
        // Children stay sorted by name in byte order; an equal name goes before the one present.
        void LinkChild(int32_t parent, int32_t child)
        {
            const char* name = m_Nodes[child].record->className;
            // link addresses the index to patch, first the parent's firstChild and then a
            // sibling's nextSibling, so inserting at the front needs no special case. Sorting
            // keeps the order of differently named siblings independent of the hash map's
            // iteration order.
            int32_t* link = &m_Nodes[parent].firstChild;
            while (*link != -1 && strcmp(m_Nodes[*link].record->className, name) < 0)
                link = &m_Nodes[*link].nextSibling;
            m_Nodes[child].nextSibling = *link;
            *link = child;
        }

        dynamic_array<TypeNode> m_Nodes;
    };
}

void TypeRegistry::AssignRuntimeTypeIndices()
{
    // Start from unnumbered records, so that a second call numbers afresh.
    for (auto it = m_Maps->classIDs.begin(); it != m_Maps->classIDs.end(); ++it)
    {
        // Bounded, since a faulty base chain may loop.
        TypeRecord* record = it->second;
        for (int depth = 0; record != nullptr && depth < RuntimeTypeTable::kMaxRuntimeTypes; ++depth)
        {
            // The whole base chain is cleared, since a base can be numbered without being in the
            // map.
            record->runtimeTypeIndex = TypeRecord::kUnassignedRuntimeTypeIndex;
            record->descendantCount = 0;
            record = const_cast<TypeRecord*>(record->base);
        }
    }
    m_RuntimeTypes = RuntimeTypeTable();

    TypeForest forest(m_Label);
    // Adding class ID 0 first gives its tree the lowest indices; the remaining trees follow in the
    // map's iteration order.
    auto root = m_Maps->classIDs.find(0);
    if (root != m_Maps->classIDs.end())
        forest.Add(root->second);
    for (auto it = m_Maps->classIDs.begin(); it != m_Maps->classIDs.end(); ++it)
        if (it->second->runtimeTypeIndex == TypeRecord::kUnassignedRuntimeTypeIndex)
            forest.Add(it->second);

    const size_t count = forest.GetCount();
    // The positions stored while building would pass for finished indices, so they are cleared to
    // let the next loop see which records are still unnumbered.
    for (size_t i = 0; i < count; ++i)
        forest.GetRecord(i)->runtimeTypeIndex = TypeRecord::kUnassignedRuntimeTypeIndex;

    // Positions are read from the forest, not from the records, during numbering.
    int32_t next = 0;
    // A base sits at a lower position than the types derived from it, so the first unnumbered
    // record found is the root of its tree, and Number finishes that tree before the loop moves
    // on.
    for (size_t i = 0; i < count; ++i)
        if (forest.GetRecord(i)->runtimeTypeIndex == TypeRecord::kUnassignedRuntimeTypeIndex)
            next = forest.Number((int32_t)i, next);

    m_RuntimeTypes.count = next;
    for (size_t i = 0; i < count; ++i)
    {
        const TypeRecord* record = forest.GetRecord(i);
        // The table is the inverse of runtimeTypeIndex, which makes a type and its descendants one
        // contiguous slice.
        m_RuntimeTypes.types[record->runtimeTypeIndex] = record;
    }
}

// [SECTION] Lookups
const TypeRecord* TypeRegistry::FindTypeByClassID(int32_t classID) const
{
    if (classID == kReservedClassID)
        return nullptr;
    auto it = m_Maps->classIDs.find(classID);
    return it != m_Maps->classIDs.end() ? it->second : nullptr;
}

const TypeRecord* TypeRegistry::FindTypeByName(const char* name, bool ignoreCase) const
{
    if (name == nullptr)
        return nullptr;
    if (!ignoreCase)
    {
        auto it = m_Maps->names.find(name);
        return it != m_Maps->names.end() ? it->second : nullptr;
    }
    // Ignoring case needs a linear scan, because the hash depends on case. If several names differ
    // only in case, iteration order decides which is returned.
    for (auto it = m_Maps->names.begin(); it != m_Maps->names.end(); ++it)
        if (StrICmp(it->second->className, name) == 0)
            return it->second;
    return nullptr;
}

// Gives one lasting placeholder per class ID, so repeated calls return the same pointer. It does
// not check whether the ID is registered, and the placeholder stays unnumbered, so it fails every
// type test.
const TypeRecord* TypeRegistry::GetUnregisteredType(int32_t classID)
{
    Maps& maps = *m_Maps;
    {
        // The enclosing block releases the read lock before the write lock is requested below;
        // holding it on would make the thread wait for itself.
        ReadWriteLock::AutoReadLock lock(maps.placeholderLock);
        if (classID == kReservedClassID)
        {
            if (maps.reservedPlaceholder != nullptr)
                return maps.reservedPlaceholder;
        }
        else
        {
            auto it = maps.placeholders.find(classID);
            if (it != maps.placeholders.end())
                return it->second;
        }
    }

    // Filled in before the write lock is taken, so the lock is held briefly and other threads see
    // only a complete record.
    TypeRecord* created = MORVA_NEW(TypeRecord, m_Label)();
    created->className = kUnregisteredClassName;
    created->classID = classID;
    created->size = -1;

    ReadWriteLock::AutoWriteLock lock(maps.placeholderLock);
    // The map inserts a null pointer for a missing ID, so a null slot means no other thread stored
    // a placeholder between the two locks.
    TypeRecord*& slot = classID == kReservedClassID ? maps.reservedPlaceholder : maps.placeholders[classID];
    if (slot == nullptr)
        slot = created;
    else
        MORVA_DELETE(created, m_Label);  // another thread was first
    return slot;
}

void TypeRegistry::FindAllDerivedTypes(const TypeRecord& type, dynamic_array<const TypeRecord*>& list, bool onlyNonAbstract) const
{
    // The table must point back to this very record, which keeps out placeholders, types
    // registered since the last numbering and records replaced under their class ID. The list is
    // then left unchanged.
    if (type.descendantCount <= 0 || type.runtimeTypeIndex < 0 ||
        type.runtimeTypeIndex + type.descendantCount > m_RuntimeTypes.count ||
        m_RuntimeTypes.types[type.runtimeTypeIndex] != &type)
        return;  // not numbered in this registry
    // Results are appended to what the list already holds. Index 5 with count 3 visits entries 5,
    // 6 and 7, the type itself first; skipped abstract types only leave spare capacity.
    list.reserve(list.size() + (size_t)type.descendantCount);
    const int32_t end = type.runtimeTypeIndex + type.descendantCount;
    for (int32_t i = type.runtimeTypeIndex; i < end; ++i)
    {
        const TypeRecord* record = m_RuntimeTypes.types[i];
        if (onlyNonAbstract && record->isAbstract)
            continue;
        list.push_back(record);
    }
}

// [SECTION] Class hooks
void TypeRegistry::CallInitializeClassHooks()
{
    // The array is walked in place, so a hook must not register a class that has hooks, which
    // would shift entries under the loop.
    const dynamic_array<Maps::Hooks>& hooks = m_Maps->hooks;
    for (size_t i = 0; i < hooks.size(); ++i)
        if (hooks[i].initializeClass != nullptr)
            hooks[i].initializeClass();
}

void TypeRegistry::CallPostInitializeClassHooks()
{
    // A separate pass, so that when it follows CallInitializeClassHooks, every initialize hook has
    // run before the first of these.
    const dynamic_array<Maps::Hooks>& hooks = m_Maps->hooks;
    for (size_t i = 0; i < hooks.size(); ++i)
        if (hooks[i].postInitializeClass != nullptr)
            hooks[i].postInitializeClass();
}

void TypeRegistry::CallCleanupClassHooks()
{
    // Runs in ascending class ID too, not in reverse, so a cleanup hook cannot count on classes
    // with lower IDs still being set up. Entries stay in the list, and another call would run them
    // again.
    const dynamic_array<Maps::Hooks>& hooks = m_Maps->hooks;
    for (size_t i = 0; i < hooks.size(); ++i)
        if (hooks[i].cleanupClass != nullptr)
            hooks[i].cleanupClass();
}
