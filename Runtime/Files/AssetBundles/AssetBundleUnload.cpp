/*
 * Takes a loaded bundle apart in an order that leaves each step what it still needs. What later
 * steps use is copied out of the bundle first, then its objects are deleted or detached file by
 * file, then the bundle object goes, and the streams are closed before the archive under them is
 * unmounted. The data folder comes last, through the helper that also serves folders no bundle
 * took over.
 */
#include "Runtime/Files/AssetBundles/AssetBundleUnload.h"

#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/AsyncReadManager.h"
#include "Runtime/Core/Objects/CachingManager.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/Files/AssetBundles/AssetBundle.h"
#include "Runtime/Files/AssetBundles/AssetBundleManager.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"

void ReleaseAssetBundleDataFolder(const char* folder, bool cached)
{
    if (folder == nullptr || folder[0] == 0)
        return;
    // A cached folder stays on disk for later loads, so it only loses its in-use mark; the
    // deletion below is for the other kind.
    if (cached)
    {
        GetCachingManager().UnmarkInUse(core::string(folder));
        return;
    }
    DeleteFileOrDirectory(folder);
    GetFileSystem()->ReleaseMemoryFileSystem();
}

void UnloadAssetBundleFiles(AssetBundle& bundle, bool unloadAllLoadedObjects)
{
    // This runs before the archive test, so a bundle without an archive leaves the registry as
    // well.
    if (AssetBundleManager* manager = GetAssetBundleManagerPtr())
        manager->UnregisterAssetBundle(bundle);
    if (bundle.GetArchive() == nullptr)
    {
        ErrorString("Resource file has already been unloaded.");
        return;
    }
    // The folder and its cached flag are read before ClearDataFolder and kept as copies, because
    // they are used after the bundle is deleted.
    const core::string mountPoint = bundle.GetMountPoint();
    const core::string dataFolder = bundle.GetDataFolder();
    const bool cached = bundle.IsDataFolderCached();
    ArchiveStorageReader* archive = bundle.TakeArchive();
    bundle.ClearDataFolder();
    const InstanceID bundleID = bundle.GetInstanceID();

    std::vector<core::string> files;
    for (const ArchiveNode& node : archive->GetNodes())
    {
        if ((node.flags & kArchiveNodeSerializedFile) != 0)
            files.push_back(AppendPathName(mountPoint, node.path));
    }

    PersistentManager* persistent = GetPersistentManager();
    for (const core::string& file : files)
    {
        if (persistent == nullptr)
            break;
        if (unloadAllLoadedObjects)
        {
            // The IDs are gathered into a list first, so deleting objects does not disturb what
            // the loop walks.
            dynamic_array<InstanceID> loaded(kMemTempAlloc);
            persistent->GetLoadedInstanceIDsAtPath(file, loaded);
            // The persistent manager's lock before the object lock, as deletion takes them.
            persistent->Lock();
            {
                ObjectTableAutoLock lock;
                for (InstanceID id : loaded)
                {
                    // The bundle object itself goes after its files are detached.
                    if (id != bundleID)
                        DeleteObjectInternal(Object::IDToPointer(id));
                }
            }
            persistent->Unlock();
        }
        // What stays alive is detached from the file: it can no longer be reloaded from it.
        dynamic_array<InstanceID> kept(kMemTempAlloc);
        // The file is asked again because the set has changed: after a full unload just survivors
        // such as the bundle object remain, otherwise everything loaded from it.
        persistent->Lock();
        persistent->GetLoadedInstanceIDsAtPath(file, kept);
        for (InstanceID id : kept)
        {
            Object* object = Object::IDToPointer(id);
            if (object != nullptr && id != bundleID)
                object->SetIsPersistent(false);
        }
        persistent->ForgetInstanceIDsOfFile(file);
        persistent->Unlock();
    }

    DeleteObjectInternal(&bundle);

    for (const core::string& file : files)
    {
        if (persistent != nullptr)
            persistent->UnloadStream(file);
        // The reader's cached handle would keep serving the unmounted archive.
        AsyncReadManager::CloseCachedFile(file);
    }
    if (AssetBundleFileSystem* fileSystem = GetAssetBundleFileSystemIfExists())
        fileSystem->UnmountReader(archive);
    // The reader is released after unmounting, which still takes its pointer.
    archive->Release(kMemFile);
    ReleaseAssetBundleDataFolder(dataFolder.c_str(), cached);
}
