/*
 * Forwards folder and backup requests to the host layer, turning a null folder answer into empty
 * text and refusing a null path before the host is asked to change its backup flag.
 */
#include "Runtime/Files/PlatformPaths.h"

#include "Platform/Host/HostPaths.h"

namespace
{
    const char* TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }
}

const char* GetAppBundlePath() { return TextOrEmpty(HostGetBundlePath()); }
const char* GetLibraryFolderPath() { return TextOrEmpty(HostGetLibraryPath()); }
const char* GetCachesFolderPath() { return TextOrEmpty(HostGetCachesPath()); }
const char* GetDocumentsFolderPath() { return TextOrEmpty(HostGetDocumentsPath()); }

bool SetExcludedFromBackup(const char* path, bool flag)
{
    return path != nullptr && HostSetExcludedFromBackup(path, flag);
}
