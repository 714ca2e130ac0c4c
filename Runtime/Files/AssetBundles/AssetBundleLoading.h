#pragma once
// [SECTION] The steps of loading a bundle that every load operation shares.
// OpenAssetBundleArchive opens an archive (with the CRC pass when a CRC is expected) and
// says whether it can be read in place; IntegrateAssetBundle, on the main thread, mounts
// its serialized files, checks them, finds (or makes) the AssetBundle object, hands it the
// archive and the data folder and registers it.
//
// Results: AssetBundleLoadResult keeps the first code set (0 none) with its message; each
// "%s" of the table's texts is the load's name ("Memory", a path, a download's name).
//   1 cancelled, 2 invalid CRC, 3 cache, 4 not a bundle (converted), 5 no serialized data
//   (in place), 6 wrong version or build target, 7 same files already loaded, 8 read
//   failure, 9 decompression failure; any other code is an internal error.

#include <stdint.h>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/Object.h"

class ArchiveStorageReader;
class AssetBundle;

enum AssetBundleLoadCode : int32_t
{
    kAssetBundleLoadSuccess = 0,
    kAssetBundleLoadCancelled = 1,
    kAssetBundleLoadInvalidCRC = 2,
    kAssetBundleLoadCacheFailed = 3,
    kAssetBundleLoadNotValid = 4,
    kAssetBundleLoadNoSerializedData = 5,
    kAssetBundleLoadIncompatible = 6,
    kAssetBundleLoadAlreadyLoaded = 7,
    kAssetBundleLoadReadFailed = 8,
    kAssetBundleLoadDecompressFailed = 9,
};

// The table's text of a code, the name in place of "%s".
core::string GetAssetBundleLoadMessage(int32_t code, const char* name);

class AssetBundleLoadResult
{
public:
    explicit AssetBundleLoadResult(const char* name) : m_Name(name), m_Code(0) {}

    // The first code wins (later ones change nothing); text: the stored message, else the
    // table's. The code is published after the message.
    void Set(int32_t code, const char* text = nullptr);
    int32_t GetCode() const { return __atomic_load_n(&m_Code, __ATOMIC_ACQUIRE); }
    core::string GetMessage() const;
    const core::string& GetName() const { return m_Name; }

private:
    core::string m_Name;
    mutable Mutex m_Mutex;
    core::string m_Message;
    int32_t m_Code;
};

enum AssetBundleOpenResult : int
{
    kAssetBundleOpenFailed = -1,
    kAssetBundleOpened = 0,
    kAssetBundleOpenNeedsConversion = 1,
};

// The CRC-32 of the archive's uncompressed data (all blocks in order, read in pieces of
// 32768 bytes or of the largest block when that is larger); false when a read fails before
// the end.
bool ComputeArchiveDataCRC(ArchiveStorageReader& reader, uint32_t& crc);

// Opens path at offset. Opened: out holds one reference to the reader. Needs conversion:
// a legacy archive whose directory is unknown, or a block both compressed and streamed.
// Failed: the reader logged why, or the CRC did not match (code 2 with its text).
int OpenAssetBundleArchive(const char* path, uint64_t offset, uint32_t expectedCRC, AssetBundleLoadResult& result,
                           ArchiveStorageReader*& out);

// The mount prefix of an archive from its first node's path: "CustomAssetBundle..." and
// "CAB..." paths followed by "/", "BuildPlayer..." paths by their file name without
// extension followed by "/", anything else empty.
core::string GetAssetBundleNodePrefix(const char* firstNodePath);

// What integration takes over: the archive reference (cleared on success; released on
// failure) and the data folder (moved into the bundle on success).
struct AssetBundleIntegration
{
    ArchiveStorageReader* archive = nullptr;
    core::string dataFolder;
    bool dataFolderCached = false;
    bool checkCompatibility = true;
};

// Main thread. On success the registered bundle's instance ID; 0 on failure with the code
// set (every file it loaded is unloaded again).
InstanceID IntegrateAssetBundle(AssetBundleIntegration& integration, AssetBundleLoadResult& result);
