/*
 * Keeps the texture objects in one hash table behind a reader-writer lock. The calls that take an
 * id turn away the two reserved ones before locking, and the table pointer is tested only under
 * the lock, so no call can use a table that Uninitialize is freeing. Without a table, lookups,
 * removals and counts act as if it were empty, while a store reports an error. The lock covers the
 * table alone: a pointer returned by Find is used after the lock is released.
 */
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <functional>

#include <sparsehash/dense_hash_map>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/InstanceIDHashing.h"

namespace
{
    // The table's reserved keys.
    const TextureID kEmptyKey = -1;
    const TextureID kDeletedKey = -2;

    typedef std::pair<const TextureID, void*> TextureIdEntry;
    typedef google::dense_hash_map<TextureID, void*, InstanceIDHasher, std::equal_to<TextureID>,
                                   InstanceIDMapAllocator<TextureIdEntry>>
        Buckets;

    bool IsReservedKey(TextureID texture)
    {
        return texture == kEmptyKey || texture == kDeletedKey;
    }
}

struct TextureIdMapStorage
{
    // The buckets live in the containers' label; the map object in the renderer's.
    TextureIdMapStorage() : buckets(0, InstanceIDHasher(), std::equal_to<TextureID>(), InstanceIDMapAllocator<TextureIdEntry>(kMemSTL))
    {
        // dense_hash_map needs its empty key before the first insert and its deleted key before
        // the first erase, so both are set on construction.
        buckets.set_empty_key(kEmptyKey);
        buckets.set_deleted_key(kDeletedKey);
    }
    Buckets buckets;
};

TextureIdMapStorage* g_TextureIdMap = nullptr;
// Constant-initialized, so the lock is ready before any static constructor runs.
constinit ReadWriteSpinLock g_TextureIdMapLock;

void TextureIdMap::Initialize()
{
    ReadWriteSpinLock::AutoWriteLock lock(g_TextureIdMapLock);
    if (g_TextureIdMap == nullptr)
        g_TextureIdMap = MORVA_NEW(TextureIdMapStorage, kMemRenderer)();
}

void TextureIdMap::Uninitialize()
{
    ReadWriteSpinLock::AutoWriteLock lock(g_TextureIdMapLock);
    if (g_TextureIdMap == nullptr)
        return;
    MORVA_DELETE(g_TextureIdMap, kMemRenderer);
    // Cleared under the same write lock, so a waiting reader finds null and a later Initialize
    // builds a new table.
    g_TextureIdMap = nullptr;
}

void* TextureIdMap::Find(TextureID texture)
{
    if (IsReservedKey(texture))
        return nullptr;
    ReadWriteSpinLock::AutoReadLock lock(g_TextureIdMapLock);
    if (g_TextureIdMap == nullptr)
        return nullptr;
    const Buckets& buckets = g_TextureIdMap->buckets;
    Buckets::const_iterator it = buckets.find(texture);
    // A stored null looks the same as an absent id here, though Count still includes it.
    return it != buckets.end() ? it->second : nullptr;
}

void TextureIdMap::Update(TextureID texture, void* object)
{
    // The table cannot hold its own marker keys: storing one would corrupt it.
    if (IsReservedKey(texture))
    {
        ErrorString(Format("TextureIdMap: texture id %d cannot be stored", texture).c_str());
        return;
    }
    ReadWriteSpinLock::AutoWriteLock lock(g_TextureIdMapLock);
    if (g_TextureIdMap == nullptr)
    {
        ErrorString(Format("TextureIdMap: texture id %d cannot be stored without a graphics device", texture).c_str());
        return;
    }
    Buckets& buckets = g_TextureIdMap->buckets;
    Buckets::iterator it = buckets.find(texture);
    if (it != buckets.end())
    {
        it->second = object;
        return;
    }
    // Asks for room for one more entry before inserting. This can rehash and invalidate iterators,
    // so the one from the search is not used again.
    buckets.resize(buckets.size() + 1);
    buckets.insert(TextureIdEntry(texture, object));
}

void TextureIdMap::Remove(TextureID texture)
{
    if (IsReservedKey(texture))
        return;
    ReadWriteSpinLock::AutoWriteLock lock(g_TextureIdMapLock);
    if (g_TextureIdMap != nullptr)
        g_TextureIdMap->buckets.erase(texture);
}

int TextureIdMap::Count()
{
    ReadWriteSpinLock::AutoReadLock lock(g_TextureIdMapLock);
    return g_TextureIdMap != nullptr ? (int)g_TextureIdMap->buckets.size() : 0;
}
