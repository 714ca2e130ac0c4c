#include "Runtime/Files/PlayerDataArchive.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/FileOperations.h"

bool MountPlayerDataArchive(const char* dataFolder)
{
    const core::string archivePath = AppendPathName(core::string(dataFolder != nullptr ? dataFolder : ""), "data.morva3d");
    if (!IsFileCreated(archivePath.c_str()))
    {
        LogString(Format("Player data archive not found at `%s`, using local filesystem", archivePath.c_str()).c_str());
        return false;
    }
    // Nothing here can open the archive format: the data would silently be missing, so say so.
    WarningString(Format("Player data archive at `%s` cannot be read by this build, using local filesystem",
                         archivePath.c_str())
                      .c_str());
    return false;
}
