#pragma once
// [SECTION] The read manager's open files: up to kReadFileCacheSlots files stay open
// between requests, so consecutive block reads of one file do not reopen it. When every
// slot is taken, the least recently used one is closed before the next file is opened, so
// open descriptors never exceed the slot count. Used by one thread only: no lock.

#include <stdint.h>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Files/File.h"

enum { kReadFileCacheSlots = 10 };

class ReadFileCache
{
public:
    explicit ReadFileCache(MemLabelIdentifier label);
    ~ReadFileCache();  // closes every file
    ReadFileCache(const ReadFileCache&) = delete;
    ReadFileCache& operator=(const ReadFileCache&) = delete;

    // The open file of that path (compared byte for byte), opened for reading into the
    // least recently used slot when it is not open yet. Null, with "Could not open file %s
    // for read" logged, when it cannot be opened; the slot is then free.
    File* Open(const core::string& path);
    // Closes the file of that path if it is open; nothing otherwise.
    void Close(const core::string& path);
    void CloseAll();

private:
    void CloseSlot(int slot);

    MemLabelIdentifier m_Label;
    File m_Files[kReadFileCacheSlots];
    core::string m_Paths[kReadFileCacheSlots];  // empty: slot free
    // Last use, from m_UseCounter; 0 for a free slot, so free slots are taken first. 64
    // bits: a long session never wraps the order round.
    uint64_t m_Stamps[kReadFileCacheSlots];
    uint64_t m_UseCounter;
};
