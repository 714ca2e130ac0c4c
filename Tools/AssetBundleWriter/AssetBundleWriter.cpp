/*
 * Collects object pointers, container entries and dependencies, and turns them into serialized
 * files only when a write is asked for. WriteFileImages does the main work: it builds a temporary
 * AssetBundle object from the collected lists and has SerializedFileWriter produce the main file
 * and any scene files. Write packs those images into one archive, and WriteToMemory runs Write on
 * a temporary file and reads it back. An asset must be added as an object before it gets a
 * container entry, and the objects must live until the last write.
 */
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"

#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/AssetBundles/AssetBundle.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

// Holds plain pointers to the caller's objects and never deletes them. Writing does not change
// these lists, so one writer can write several times with different options.
struct AssetBundleWriter::Impl
{
    struct Entry
    {
        std::string key;
        Object* asset;
        std::vector<Object*> preloads;
    };
    struct SceneFile
    {
        std::string name;
        std::vector<Object*> objects;
    };

    std::string bundleName;
    std::string fileName;
    std::vector<Object*> objects;  // local IDs 2, 3, ...
    std::vector<Entry> entries;
    std::vector<std::string> dependencies;
    std::vector<SceneFile> sceneFiles;
    std::vector<std::pair<const TypeRecord*, std::vector<uint32_t>>> typeHashes;
    bool streamedScenes = false;
    bool omitBundleObject = false;

    // Compares addresses, not contents, and searches scene files too. A scene file must therefore
    // be added before AddAsset names an object in it.
    bool Contains(const Object& object) const
    {
        for (const Object* o : objects)
            if (o == &object)
                return true;
        for (const SceneFile& file : sceneFiles)
            for (const Object* o : file.objects)
                if (o == &object)
                    return true;
        return false;
    }
};

AssetBundleWriter::AssetBundleWriter(const char* bundleName) : m_Impl(new Impl)
{
    m_Impl->bundleName = bundleName;
    m_Impl->fileName = std::string("CAB-") + bundleName;
}

AssetBundleWriter::~AssetBundleWriter()
{
    delete m_Impl;
}

int64_t AssetBundleWriter::AddObject(Object& object)
{
    m_Impl->objects.push_back(&object);
    // The size after the push plus one, so the first object gets 2. ID 1 stays reserved for the
    // AssetBundle object even when that is omitted.
    return (int64_t)m_Impl->objects.size() + 1;
}

bool AssetBundleWriter::AddAsset(const char* key, Object& asset, const std::vector<Object*>& preloads)
{
    if (!m_Impl->Contains(asset))
        return false;
    m_Impl->entries.push_back(Impl::Entry{key, &asset, preloads});
    return true;
}

void AssetBundleWriter::AddDependency(const char* bundleName)
{
    m_Impl->dependencies.push_back(bundleName);
}

void AssetBundleWriter::SetStreamedScenes(bool streamed)
{
    m_Impl->streamedScenes = streamed;
}

void AssetBundleWriter::AddSceneFile(const char* name, const std::vector<Object*>& objects)
{
    m_Impl->sceneFiles.push_back(Impl::SceneFile{name, objects});
}

void AssetBundleWriter::OmitBundleObject()
{
    m_Impl->omitBundleObject = true;
}

void AssetBundleWriter::SetStoredTypeHash(const TypeRecord* type, const uint32_t hash[4])
{
    // Copies the four words, so the caller's array need not outlive the call.
    m_Impl->typeHashes.push_back({type, std::vector<uint32_t>(hash, hash + 4)});
}

const char* AssetBundleWriter::GetFileName() const
{
    return m_Impl->fileName.c_str();
}

bool AssetBundleWriter::WriteFileImages(std::vector<AssetBundleFileImage>& out, const AssetBundleWriteOptions& options)
{
    // This object exists only for the duration of the write. From here to DeleteObjectInternal a
    // failure is carried in ok instead of returning, so that the object is deleted on every path.
    AssetBundle* bundle = static_cast<AssetBundle*>(
        Object::CreateInstanceOfType(TypeOf<AssetBundle>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (bundle == nullptr)
    {
        ErrorString("AssetBundleWriter: the AssetBundle class has no factory.");
        return false;
    }
    bundle->SetName(m_Impl->bundleName.c_str());
    bundle->m_AssetBundleName.AssignText(m_Impl->bundleName.c_str(), kMemBaseObject);
    bundle->m_RuntimeCompatibility = options.runtimeCompatibility;
    bundle->m_IsStreamedSceneAssetBundle = m_Impl->streamedScenes;
    for (const std::string& dependency : m_Impl->dependencies)
    {
        SharedString name;
        name.AssignText(dependency.c_str(), kMemBaseObject);
        bundle->m_Dependencies.push_back(name);
    }
    for (const Impl::Entry& entry : m_Impl->entries)
    {
        AssetInfo info;
        // Must be read before this entry's preloads are appended, as it marks where its slice
        // starts. Entries with 2 and 3 preloads get index 0, size 2 and index 2, size 3.
        info.preloadIndex = (int32_t)bundle->m_PreloadTable.size();
        info.preloadSize = (int32_t)entry.preloads.size();
        info.asset = PPtr<Object>(entry.asset);
        for (Object* preload : entry.preloads)
            bundle->m_PreloadTable.push_back(PPtr<Object>(preload));
        bundle->m_Container.insert(AssetBundle::AssetMap::value_type(core::string(entry.key.c_str()), info));
    }
    // The main asset is the first entry in the container's own order. An empty container has no
    // first element, hence the check.
    if (!m_Impl->entries.empty())
        bundle->m_MainAsset = bundle->m_Container.begin()->second;

    SerializedFileWriter files;
    for (const auto& typeHash : m_Impl->typeHashes)
        files.SetOldTypeHash(typeHash.first, typeHash.second.data());
    SerializedFileFormat format;
    format.version = options.formatVersion;
    format.typeTrees = options.typeTrees;
    const int main = files.AddFile(m_Impl->fileName.c_str(), format);
    bool ok = true;
    if (!m_Impl->omitBundleObject)
        ok = files.AddObject(main, *bundle, 1);
    // Index 0 becomes local ID 2, matching what AddObject returned to the caller; the two formulas
    // must change together.
    for (size_t i = 0; ok && i < m_Impl->objects.size(); ++i)
        ok = files.AddObject(main, *m_Impl->objects[i], (int64_t)i + 2);
    std::vector<int> sceneIndices;
    for (const Impl::SceneFile& scene : m_Impl->sceneFiles)
    {
        const int index = files.AddFile(scene.name.c_str(), format);
        sceneIndices.push_back(index);
        // Scene files hold no AssetBundle object, so their IDs start at 1.
        for (size_t i = 0; ok && i < scene.objects.size(); ++i)
            ok = files.AddObject(index, *scene.objects[i], (int64_t)i + 1);
    }

    // Image 0 is the main file and image i + 1 is scene file i; names is filled in the same order.
    // Writing starts only after all files have been given their objects.
    std::vector<SerializedFileImage> images(1 + sceneIndices.size());
    std::vector<std::string> names;
    names.push_back(m_Impl->fileName);
    ok = ok && files.WriteToMemory(main, images[0]);
    for (size_t i = 0; ok && i < sceneIndices.size(); ++i)
    {
        ok = files.WriteToMemory(sceneIndices[i], images[i + 1]);
        names.push_back(m_Impl->sceneFiles[i].name);
    }
    // Deleted only now because the file writer was given a reference to it and the images are
    // written just above.
    DeleteObjectInternal(bundle);
    if (!ok)
        return false;

    // The caller's vector is replaced only on success; after a failure it keeps its old contents.
    out.clear();
    for (size_t i = 0; i < images.size(); ++i)
    {
        const dynamic_array<uint8_t>& bytes = images[i].bytes;
        out.push_back(AssetBundleFileImage{names[i], std::string(bytes.begin(), bytes.end())});
    }
    return true;
}

bool AssetBundleWriter::Write(const char* path, const AssetBundleWriteOptions& options)
{
    std::vector<AssetBundleFileImage> files;
    if (!WriteFileImages(files, options))
        return false;
    ArchiveStorageWriter archive;
    // One block holds the data of all the files.
    if (!archive.Open(path, true) || !archive.BeginBlock(false, options.compression, 1, options.chunkSize))
        return false;
    uint64_t offset = 0;
    for (const AssetBundleFileImage& file : files)
    {
        // A node's offset is the total size of the files before it, so data must be added in node
        // order. Files of 1000 and 500 bytes start at 0 and 1000.
        if (!archive.AddData(file.bytes.data(), file.bytes.size()) ||
            !archive.AddNode(file.path.c_str(), kArchiveNodeSerializedFile, offset, file.bytes.size()))
            return false;
        offset += file.bytes.size();
    }
    return archive.Finish(nullptr);
}

bool AssetBundleWriter::WriteToMemory(std::vector<uint8_t>& bytes, const AssetBundleWriteOptions& options)
{
    // A writable array, because mkstemp puts the unique name in place of the X characters.
    char path[] = "/tmp/morva-bundle-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return false;
    // mkstemp is used only to reserve the name; Write opens the file again by its path.
    close(fd);
    const bool ok = Write(path, options);
    if (ok)
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Removes the temporary file whether or not the write succeeded; bytes is left untouched if it
    // failed.
    unlink(path);
    return ok;
}
