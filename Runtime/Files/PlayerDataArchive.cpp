#include "Runtime/Files/PlayerDataArchive.h"

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/FileSystem.h"

bool MountPlayerDataArchive(const char* dataFolder)
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return false;
    const core::string folder(dataFolder != nullptr ? dataFolder : "");
    const core::string archivePath = AppendPathName(folder, core::string("data.morva3d"));
    return fileSystem->MountPlayerDataArchive(folder.c_str(), archivePath.c_str());
}
