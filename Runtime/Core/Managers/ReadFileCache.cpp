/*
 * Finds an open file by path, or opens it in the slot with the oldest use stamp. Each Open call
 * advances one counter, and its value becomes the stamp of the slot that is used. The returned
 * pointer refers to the slot itself, so it serves its path only until that slot is closed or
 * reused by a later Open.
 */
#include "Runtime/Core/Managers/ReadFileCache.h"

#include <new>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/FileSystemEntry.h"

ReadFileCache::ReadFileCache(MemLabelIdentifier label)
    : m_Label(label), m_Stamps(), m_UseCounter(0)
{
    // The paths live in the cache's label; they are still empty, so rebuilding them loses
    // nothing.
    for (core::string& path : m_Paths)
    {
        path.~basic_string();
        new (&path) core::string(label);
    }
}

ReadFileCache::~ReadFileCache()
{
    CloseAll();
}

File* ReadFileCache::Open(const core::string& path)
{
    const uint64_t now = ++m_UseCounter;
    for (int slot = 0; slot < kReadFileCacheSlots; ++slot)
    {
        if (m_Stamps[slot] != 0 && m_Paths[slot] == path)
        {
            m_Stamps[slot] = now;
            return &m_Files[slot];
        }
    }

    // The smallest stamp wins and ties go to the lower slot: stamps 5, 0, 3 pick slot 1, which is
    // free, while 5, 7, 3 pick slot 2.
    int victim = 0;
    for (int slot = 1; slot < kReadFileCacheSlots; ++slot)
        if (m_Stamps[slot] < m_Stamps[victim])
            victim = slot;
    CloseSlot(victim);

    if (!m_Files[victim].Open(path.c_str(), kFileOpenRead))
    {
        ErrorString(Format("Could not open file %s for read", path.c_str()).c_str());
        return nullptr;
    }
    // Stamp and path are set only after a successful open. On failure the slot stays as CloseSlot
    // left it, and the file evicted for it is not reopened.
    m_Stamps[victim] = now;
    m_Paths[victim] = path;
    return &m_Files[victim];
}

void ReadFileCache::Close(const core::string& path)
{
    for (int slot = 0; slot < kReadFileCacheSlots; ++slot)
    {
        if (m_Stamps[slot] != 0 && m_Paths[slot] == path)
        {
            CloseSlot(slot);
            return;
        }
    }
}

void ReadFileCache::CloseAll()
{
    for (int slot = 0; slot < kReadFileCacheSlots; ++slot)
        CloseSlot(slot);
}

void ReadFileCache::CloseSlot(int slot)
{
    if (m_Files[slot].IsOpen())
        m_Files[slot].Close();
    m_Paths[slot].clear();
    m_Stamps[slot] = 0;
}
