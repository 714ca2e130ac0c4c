#include "Runtime/Files/PlayerDataArchive.h"

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"

namespace
{
    // The serialized file the builder writes first; an archive holds it in place of the folder.
    const char kFirstLevelName[] = "level0";
}

bool MountPlayerDataArchive(const char* dataFolder)
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return false;
    const core::string folder(dataFolder != nullptr ? dataFolder : "");
    const core::string archivePath = AppendPathName(folder, core::string("data.morva3d"));
    // A data folder whose first level lies loose expects no archive: saying none was found
    // on every start would only be noise.
    FileSystemEntry archive(archivePath.c_str());
    FileSystemEntry firstLevel(AppendPathName(folder, core::string(kFirstLevelName)).c_str());
    if (!archive.Exists() && firstLevel.Exists())
        return false;
    return fileSystem->MountPlayerDataArchive(folder.c_str(), archivePath.c_str());
}
