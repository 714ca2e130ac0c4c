/*
 * Builds the player's folder paths from those the host reports. The data and streaming folders are
 * merely joined as text, while the documents and caches folders are created on demand, so asking
 * for them can change the disk.
 */
#include "Runtime/Core/Managers/DataFolders.h"

#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/PlatformPaths.h"

namespace
{
    // A host folder that may not exist yet on first use.
    core::string ExistingOrCreatedFolder(const char* hostPath)
    {
        if (hostPath == nullptr || hostPath[0] == 0)
            return core::string();
        // Creation is tried only when the folder is missing; if it fails, the caller gets "".
        if (IsDirectoryCreated(hostPath) || CreateDirectoryRecursive(hostPath))
            return core::string(hostPath);
        return core::string();
    }
}

core::string GetDataFolder()
{
    return AppendPathName(GetApplicationContentsPath(), core::string("Data"));
}

core::string GetStreamingAssetsFolder()
{
    return AppendPathName(GetDataFolder(), core::string("Raw"));
}

core::string GetPersistentDataFolder()
{
    return ExistingOrCreatedFolder(GetDocumentsFolderPath());
}

core::string GetTemporaryCacheFolder()
{
    return ExistingOrCreatedFolder(GetCachesFolderPath());
}

core::string GetSharedCacheFolderName()
{
    return core::string("Shared");
}
