#pragma once
// [SECTION] AssetBundleWriter: asset bundles for tests and tools.
// A bundle is one archive ("MorvaFS", written by ArchiveStorageWriter) holding one
// serialized file (node flag 4) named "CAB-" + the bundle name: an AssetBundle object at
// local ID 1 and the given objects from local ID 2 on, in the order added. The container
// lists each asset under its key as given (asset keys are lower case, scene bundles keep
// their scene paths) with its preload slice; the preload table is the slices in order.
//
//   AssetBundleWriter writer("textures");
//   writer.AddObject(*logo);                                   // local ID 2
//   writer.AddAsset("Assets/Textures/Logo.png", *logo, {});     // a container entry
//   writer.AddDependency("shared");
//   writer.Write("/tmp/textures.bundle");                       // LZ4 chunks of 131072
//
// Objects must outlive Write. Scene bundles (SetStreamedScenes) list scene paths as keys
// and may add further serialized files with AddSceneFile.

#include <stdint.h>

#include <string>
#include <vector>

#include "Runtime/Objects/BaseObjects/Object.h"

class AssetBundle;

// One serialized file of a bundle: its node path and its bytes.
struct AssetBundleFileImage
{
    std::string path;
    std::string bytes;
};

struct AssetBundleWriteOptions
{
    int compression = 2;       // block compression code (0 stored, 2 LZ4, 3 LZ4HC)
    uint32_t chunkSize = 131072;
    uint32_t runtimeCompatibility = 1;
    int32_t formatVersion = 17;
    bool typeTrees = true;
};

class AssetBundleWriter
{
public:
    explicit AssetBundleWriter(const char* bundleName);
    ~AssetBundleWriter();
    AssetBundleWriter(const AssetBundleWriter&) = delete;
    AssetBundleWriter& operator=(const AssetBundleWriter&) = delete;

    // The object goes into the bundle's file under the next local ID (answered).
    int64_t AddObject(Object& object);
    // A container entry: the key, the asset (added before) and the objects it needs first
    // (added before). False for an asset not added.
    bool AddAsset(const char* key, Object& asset, const std::vector<Object*>& preloads);
    void AddDependency(const char* bundleName);
    void SetStreamedScenes(bool streamed);
    // A further serialized file of the archive with the objects at local IDs 1, 2, ...
    void AddSceneFile(const char* name, const std::vector<Object*>& objects);
    // Leaves the AssetBundle object out (a bundle that lacks one).
    void OmitBundleObject();
    // The hash stored with a class's type (files without type trees are checked by it).
    void SetStoredTypeHash(const TypeRecord* type, const uint32_t hash[4]);

    const char* GetFileName() const;  // "CAB-" + the bundle name
    // Writes the archive; false (logged) when a write failed.
    bool Write(const char* path, const AssetBundleWriteOptions& options = AssetBundleWriteOptions());
    // The serialized files alone, in node order (to pack them into other archive forms).
    bool WriteFileImages(std::vector<AssetBundleFileImage>& files, const AssetBundleWriteOptions& options = AssetBundleWriteOptions());
    // The archive in memory.
    bool WriteToMemory(std::vector<uint8_t>& bytes, const AssetBundleWriteOptions& options = AssetBundleWriteOptions());

private:
    struct Impl;
    Impl* m_Impl;
};
