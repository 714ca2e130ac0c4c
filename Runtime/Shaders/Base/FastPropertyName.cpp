/*
 * Turns shader property names into integer ids through one sorted table shared by the process.
 * Init takes one of three paths by s_State: it records the request before start-up, resolves it
 * while the table is built, and ignores it after clean-up. Start-up creates the table and then
 * replays the recorded requests through the same Init. Resolving searches under the shared lock
 * first and takes the exclusive lock only to add a name. Built-in parameters get tagged ids from
 * the device's registry, and other names are numbered in order of arrival.
 */
#include "Runtime/Shaders/Base/FastPropertyName.h"

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Threads/ReadWriteSpinLock.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Shaders/Base/NameSearch.h"

namespace
{
    // Serves both as the text for an unset id and as a name Resolve refuses to register, so
    // reading it back cannot create a real property.
    const char* const kNoName = "<noninit>";

    // Names in strcmp order (bisection), each a copy the table owns, and the user names by
    // index (the same copies).
    class FastPropertyNameTable
    {
    public:
        FastPropertyNameTable() : m_Sorted(kMemShader), m_UserNames(kMemShader) {}
        // Frees through m_Sorted alone. m_UserNames points at the same copies, so freeing from it
        // too would release them twice.
        ~FastPropertyNameTable()
        {
            for (const Entry& entry : m_Sorted)
                MORVA_FREE(kMemShader, entry.name);
        }
        FastPropertyNameTable(const FastPropertyNameTable&) = delete;
        FastPropertyNameTable& operator=(const FastPropertyNameTable&) = delete;

        // The position where name is or would go; found tells which.
        size_t LowerBound(const char* name, bool& found) const
        {
            // The search and the insertions must share strcmp's order, or bisection would miss
            // names already present.
            return LowerBoundByName(
                m_Sorted.size(), name, [this](size_t i) { return m_Sorted[i].name; }, strcmp, found);
        }

        int32_t IndexAt(size_t position) const { return m_Sorted[position].index; }

        // Takes ownership of copy.
        void Insert(size_t position, char* copy, int32_t index)
        {
            // The position must come from LowerBound under the same exclusive lock. Insertion
            // shifts later entries, so positions go stale, while ids and name pointers stay valid.
            m_Sorted.insert(m_Sorted.begin() + position, Entry{copy, index});
            // Only untagged ids enter the user list. A user id must equal the list's length before
            // the push, since UserName uses it directly as a subscript.
            if (((uint32_t)index & FastPropertyName::kBuiltinTagMask) == 0)
                m_UserNames.PushBack(copy);
        }

        int32_t NextUserIndex() const { return (int32_t)m_UserNames.size(); }
        size_t GetUserNameCount() const { return m_UserNames.size(); }

        const char* UserName(int32_t index) const
        {
            return index >= 0 && (size_t)index < m_UserNames.size() ? m_UserNames[index] : kNoName;
        }

        // Of every name whose hash matches, the last in name order.
        int32_t FindByHash(uint32_t hash) const
        {
            // The list is sorted by name, not by hash, so the search hashes every entry. It does
            // not stop at a match, which is what makes the last one win.
            int32_t result = -1;
            for (const Entry& entry : m_Sorted)
            {
                if (ComputePropertyNameHash(entry.name) == hash)
                    result = entry.index;
            }
            return result;
        }

    private:
        struct Entry
        {
            char* name;
            int32_t index;
        };
        dynamic_array<Entry> m_Sorted;
        dynamic_array<const char*> m_UserNames;
    };

    constinit RegisteredStatic<FastPropertyNameTable> s_Table(kMemShader, 16, "FastPropertyNames", "Shaders");
    // Guards s_Table's object pointer and contents.
    constinit ReadWriteSpinLock s_TableLock;

    // Decides what Init does with a name; the table pointer alone could not tell "not yet built"
    // from "already destroyed".
    enum TableState : int
    {
        kTableNotBuilt = 0,  // registrations are deferred
        kTableBuilt = 1,
        kTableCleanedUp = 2,  // after shut-down nothing is recorded any more
    };
    constinit TableState s_State = kTableNotBuilt;

    // Registrations made before the table exists (static initialisation). The first 500
    // live in static storage; beyond them the list moves to the heap and keeps growing.
    struct DeferredName
    {
        FastPropertyName* id;
        const char* name;
    };
    enum { kInlineDeferredCount = 500 };
    // Constant initialisation makes this storage and its counters ready before any static
    // constructor runs, so globals in other source files can register names in whatever order they
    // are constructed.
    constinit DeferredName s_InlineDeferred[kInlineDeferredCount] = {};
    constinit DeferredName* s_Deferred = nullptr;
    constinit size_t s_DeferredCount = 0;
    constinit size_t s_DeferredCapacity = 0;

    // Stores the two pointers without copying the text. The array is chosen on first use and
    // doubles when full, from 500 entries to 1000 and so on.
    void Defer(FastPropertyName* id, const char* name)
    {
        if (s_Deferred == nullptr)
        {
            s_Deferred = s_InlineDeferred;
            s_DeferredCapacity = kInlineDeferredCount;
        }
        if (s_DeferredCount == s_DeferredCapacity)
        {
            const size_t capacity = s_DeferredCapacity * 2;
            DeferredName* grown = static_cast<DeferredName*>(
                AllocateOrAbort(capacity * sizeof(DeferredName), alignof(DeferredName), kMemShader, __FILE__, __LINE__));
            memcpy(grown, s_Deferred, s_DeferredCount * sizeof(DeferredName));
            // The first array is static storage and must not go to the allocator; only earlier
            // heap arrays are freed.
            if (s_Deferred != s_InlineDeferred)
                MORVA_FREE(kMemShader, s_Deferred);
            s_Deferred = grown;
            s_DeferredCapacity = capacity;
        }
        s_Deferred[s_DeferredCount++] = DeferredName{id, name};
    }

    // Returns to the initial empty state, so a later Defer starts again with the static array.
    void ReleaseDeferred()
    {
        if (s_Deferred != nullptr && s_Deferred != s_InlineDeferred)
            MORVA_FREE(kMemShader, s_Deferred);
        s_Deferred = nullptr;
        s_DeferredCount = 0;
        s_DeferredCapacity = 0;
    }

    char* CopyName(const char* name)
    {
        const size_t length = strlen(name);
        char* copy = static_cast<char*>(AllocateOrAbort(length + 1, 1, kMemShader, __FILE__, __LINE__));
        // The extra byte copies the terminating zero, which strcmp and strlen rely on later.
        memcpy(copy, name, length + 1);
        return copy;
    }

    // The built-in id of name, or -1.
    int32_t BuiltinId(const char* name)
    {
        // Tries vectors, then matrices, then textures, and the first list that knows the name
        // decides the tag. Position 5 in the vector list gives 0x40000005.
        int position = 0;
        if (FindBuiltinVectorParam(name, position))
            return (int32_t)(FastPropertyName::kBuiltinVectorTag | (uint32_t)position);
        if (FindBuiltinMatrixParam(name, position))
            return (int32_t)(FastPropertyName::kBuiltinMatrixTag | (uint32_t)position);
        if (FindBuiltinTextureParam(name, position))
            return (int32_t)(FastPropertyName::kBuiltinTextureTag | (uint32_t)position);
        return FastPropertyName::kNotInitialized;
    }

    void InitializeFastPropertyNamesEntry(void*) { InitializeFastPropertyNames(); }
    void CleanupFastPropertyNamesEntry(void*) { CleanupFastPropertyNames(); }
    InitializeAndCleanupRegistrar s_FastPropertyNameRegistrar(InitializeFastPropertyNamesEntry, CleanupFastPropertyNamesEntry);

    // The grab pass's texture, resolved through the deferred list like every early name.
    struct GrabTextureName
    {
        FastPropertyName id;
        // Runs during static initialisation, when the id can normally only be recorded; it stays
        // -1 until start-up replays the list.
        GrabTextureName() { id.Init("_GrabTexture"); }
    };
    GrabTextureName s_GrabTextureName;
}

void InitializeFastPropertyNames()
{
    // A second call while the table is live changes nothing. After a clean-up the check passes and
    // a new table is built.
    if (s_State == kTableBuilt)
        return;
    // Comes before the state changes, because resolving a name consults this registry to tell
    // built-ins from user names.
    InitBuiltinShaderParamNames();
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_TableLock);
        s_Table.Get();
        // Must be set before the replay below. Otherwise each Init would defer its name again, and
        // the loop would chase a list that keeps growing.
        s_State = kTableBuilt;
    }
    FastPropertyName empty;
    empty.Init("");
    // Entries appended while resolving (none expected) are resolved too.
    for (size_t i = 0; i < s_DeferredCount; ++i)
        s_Deferred[i].id->Init(s_Deferred[i].name);
    ReleaseDeferred();
}

void CleanupFastPropertyNames()
{
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_TableLock);
        s_Table.Destroy();
        // Clean-up without an earlier start-up leaves the state at not built, so later
        // registrations are still recorded.
        if (s_State == kTableBuilt)
            s_State = kTableCleanedUp;
    }
    ReleaseDeferred();
    CleanupBuiltinShaderParamNames();
}

bool AreFastPropertyNamesInitialized()
{
    return s_State == kTableBuilt;
}

void FastPropertyName::Init(const char* name)
{
    if (s_State != kTableBuilt)
    {
        // Before start-up the id is filled in once the table exists; after shut-down it
        // stays unset.
        if (s_State == kTableNotBuilt && name != nullptr)
            Defer(this, name);
        return;
    }
    Resolve(name);
}

// Looks the name up twice: first under the shared lock, which is enough for known names, then
// again under the exclusive lock before adding. If the table has gone in between, the id is left
// as it was.
void FastPropertyName::Resolve(const char* name)
{
    if (name == nullptr || strcmp(name, kNoName) == 0)
    {
        index = kNotInitialized;
        return;
    }
    bool found = false;
    {
        ReadWriteSpinLock::AutoReadLock lock(s_TableLock);
        if (const FastPropertyNameTable* table = s_Table.GetIfExists())
        {
            const size_t position = table->LowerBound(name, found);
            if (found)
            {
                index = table->IndexAt(position);
                return;
            }
        }
    }
    // The registry search and the allocation happen outside the lock to keep the exclusive section
    // short. The cost is a copy that may prove unnecessary and is freed at the end.
    int32_t id = BuiltinId(name);
    char* copy = CopyName(name);
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_TableLock);
        FastPropertyNameTable* table = s_Table.GetIfExists();
        if (table != nullptr)
        {
            // Another thread may have added it since the shared look-up: its id wins.
            const size_t position = table->LowerBound(name, found);
            if (found)
            {
                index = table->IndexAt(position);
            }
            else
            {
                // The number is taken under the same lock as the insertion, so two threads adding
                // different names cannot receive the same id.
                if (id == kNotInitialized)
                    id = table->NextUserIndex();
                table->Insert(position, copy, id);
                index = id;
                // The table owns the copy now; null keeps the release below from freeing it.
                copy = nullptr;
            }
        }
    }
    if (copy != nullptr)
        MORVA_FREE(kMemShader, copy);
}

const char* FastPropertyName::GetName() const
{
    // Must precede the tag switch: -1 is 0xFFFFFFFF, whose two top bits equal the texture tag.
    if (index == kNotInitialized)
        return kNoName;
    switch ((uint32_t)index & kBuiltinTagMask)
    {
        case kBuiltinVectorTag: return GetBuiltinVectorName(BuiltinIndex());
        case kBuiltinMatrixTag: return GetBuiltinMatrixName(BuiltinIndex());
        case kBuiltinTextureTag: return GetBuiltinTextureName(BuiltinIndex());
        default: break;
    }
    // Only user ids get this far; built-in names come from their own registry without this lock.
    ReadWriteSpinLock::AutoReadLock lock(s_TableLock);
    const FastPropertyNameTable* table = s_Table.GetIfExists();
    return table != nullptr ? table->UserName(index) : kNoName;
}

int32_t PropertyNameToIndex(const char* name)
{
    // A temporary is never deferred: -1 before start-up.
    FastPropertyName id;
    if (s_State == kTableBuilt)
        id.Resolve(name);
    return id.index;
}

uint32_t ComputePropertyNameHash(const char* name)
{
    const uint32_t crc = CRC32End(CRC32Update(CRC32Begin(), name, strlen(name)));
    // Clears the top four bits: a CRC of 0xCBF43926 becomes 0x0BF43926.
    return crc & 0x0FFFFFFFu;
}

// Holds the shared lock for the whole scan, so additions wait while every name is hashed. The cost
// grows with the table, unlike a look-up by name.
int32_t FindPropertyByNameHash(uint32_t hash)
{
    ReadWriteSpinLock::AutoReadLock lock(s_TableLock);
    const FastPropertyNameTable* table = s_Table.GetIfExists();
    return table != nullptr ? table->FindByHash(hash) : -1;
}

// Built-in names are not counted even when they have been interned, and without a table the answer
// is 0.
size_t GetFastPropertyUserNameCount()
{
    ReadWriteSpinLock::AutoReadLock lock(s_TableLock);
    const FastPropertyNameTable* table = s_Table.GetIfExists();
    return table != nullptr ? table->GetUserNameCount() : 0;
}

// The reference stays the same throughout, but the id behind it reads -1 until start-up has
// resolved it.
const FastPropertyName& GetGrabTexturePropertyName()
{
    return s_GrabTextureName.id;
}
