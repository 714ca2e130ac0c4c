#include "Platform/Host/HostDataAssets.h"
#include "Platform/Host/HostDataAssetsStandIn.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"

struct HostDataAsset
{
    int32_t references;
    uint64_t length;
    uint8_t* bytes;
};

namespace
{
    struct TableEntry
    {
        char* name;
        HostDataAsset* asset;
        TableEntry* next;
    };

    Mutex s_Lock;
    TableEntry* s_Table = nullptr;
    bool s_Unavailable = false;
    int32_t s_LiveAssets = 0;

    // The bytes are allocated quietly: a blob too large for memory is no asset.
    HostDataAsset* NewAsset(uint64_t length)
    {
        HostDataAsset* asset = static_cast<HostDataAsset*>(
            AllocateWithLabel(sizeof(HostDataAsset), 16, kMemDefault, kAllocateOptionMayFail, __FILE__, __LINE__));
        if (asset == nullptr)
            return nullptr;
        asset->references = 1;
        asset->length = length;
        asset->bytes = nullptr;
        if (length != 0)
        {
            asset->bytes = static_cast<uint8_t*>(
                AllocateWithLabel(static_cast<size_t>(length), 16, kMemDefault, kAllocateOptionMayFail, __FILE__, __LINE__));
            if (asset->bytes == nullptr)
            {
                FreeWithLabel(asset, kMemDefault);
                return nullptr;
            }
        }
        __atomic_add_fetch(&s_LiveAssets, 1, __ATOMIC_RELAXED);
        return asset;
    }

    char* CopyText(const char* text)
    {
        const size_t length = strlen(text);
        char* copy = static_cast<char*>(AllocateWithLabel(length + 1, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__));
        memcpy(copy, text, length + 1);
        return copy;
    }

    // A name stays inside the catalogue folder: no absolute path, no ".." component.
    bool IsContainedName(const char* name)
    {
        if (name[0] == 0 || name[0] == '/')
            return false;
        for (const char* part = name; *part != 0;)
        {
            const char* end = strchr(part, '/');
            const size_t length = end != nullptr ? size_t(end - part) : strlen(part);
            if (length == 2 && part[0] == '.' && part[1] == '.')
                return false;
            part += length;
            if (*part == '/')
                ++part;
        }
        return true;
    }

    HostDataAsset* ReadFromFolder(const char* name)
    {
        const char* folder = getenv("MORVA_ASSET_CATALOG_PATH");
        if (folder == nullptr || folder[0] == 0 || !IsContainedName(name))
            return nullptr;
        const size_t folderLength = strlen(folder);
        const size_t nameLength = strlen(name);
        char* path = static_cast<char*>(
            AllocateWithLabel(folderLength + nameLength + 2, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__));
        memcpy(path, folder, folderLength);
        path[folderLength] = '/';
        memcpy(path + folderLength + 1, name, nameLength + 1);
        FILE* file = fopen(path, "rb");
        FreeWithLabel(path, kMemDefault);
        if (file == nullptr)
            return nullptr;
        HostDataAsset* asset = nullptr;
        struct stat info;
        if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode))
        {
            asset = NewAsset(static_cast<uint64_t>(info.st_size));
            if (asset != nullptr && asset->length != 0 && fread(asset->bytes, 1, asset->length, file) != asset->length)
            {
                HostDataAssetRelease(asset);
                asset = nullptr;
            }
        }
        fclose(file);
        return asset;
    }
}

bool HostDataAssetsAvailable()
{
    Mutex::AutoLock lock(s_Lock);
    return !s_Unavailable;
}

HostDataAsset* HostDataAssetCreate(const char* name)
{
    if (name == nullptr)
        return nullptr;
    {
        Mutex::AutoLock lock(s_Lock);
        if (s_Unavailable)
            return nullptr;
        for (TableEntry* entry = s_Table; entry != nullptr; entry = entry->next)
        {
            if (strcmp(entry->name, name) == 0)
            {
                HostDataAssetRetain(entry->asset);
                return entry->asset;
            }
        }
    }
    return ReadFromFolder(name);
}

void HostDataAssetRetain(HostDataAsset* asset)
{
    if (asset != nullptr)
        __atomic_add_fetch(&asset->references, 1, __ATOMIC_RELAXED);
}

void HostDataAssetRelease(HostDataAsset* asset)
{
    if (asset == nullptr || __atomic_sub_fetch(&asset->references, 1, __ATOMIC_ACQ_REL) != 0)
        return;
    if (asset->bytes != nullptr)
        FreeWithLabel(asset->bytes, kMemDefault);
    FreeWithLabel(asset, kMemDefault);
    __atomic_sub_fetch(&s_LiveAssets, 1, __ATOMIC_RELAXED);
}

const uint8_t* HostDataAssetGetBytes(const HostDataAsset* asset)
{
    return asset != nullptr ? asset->bytes : nullptr;
}

uint64_t HostDataAssetGetLength(const HostDataAsset* asset)
{
    return asset != nullptr ? asset->length : 0;
}

// [SECTION] Stand-in controls

bool HostStandInAddDataAsset(const char* name, const void* bytes, uint64_t length)
{
    if (name == nullptr || name[0] == 0)
        return false;
    HostDataAsset* asset = NewAsset(length);
    if (asset == nullptr)
        return false;
    if (length != 0)
        memcpy(asset->bytes, bytes, static_cast<size_t>(length));
    Mutex::AutoLock lock(s_Lock);
    for (TableEntry* entry = s_Table; entry != nullptr; entry = entry->next)
    {
        if (strcmp(entry->name, name) == 0)
        {
            HostDataAssetRelease(entry->asset);
            entry->asset = asset;
            return true;
        }
    }
    TableEntry* entry = static_cast<TableEntry*>(
        AllocateWithLabel(sizeof(TableEntry), 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__));
    entry->name = CopyText(name);
    entry->asset = asset;
    entry->next = s_Table;
    s_Table = entry;
    return true;
}

void HostStandInClearDataAssets()
{
    Mutex::AutoLock lock(s_Lock);
    while (s_Table != nullptr)
    {
        TableEntry* entry = s_Table;
        s_Table = entry->next;
        HostDataAssetRelease(entry->asset);
        FreeWithLabel(entry->name, kMemDefault);
        FreeWithLabel(entry, kMemDefault);
    }
}

void HostStandInSetDataAssetsAvailable(bool available)
{
    Mutex::AutoLock lock(s_Lock);
    s_Unavailable = !available;
}

int HostStandInGetLiveDataAssetCount()
{
    return __atomic_load_n(&s_LiveAssets, __ATOMIC_RELAXED);
}
