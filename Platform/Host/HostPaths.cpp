#include "Platform/Host/HostPaths.h"
#include "Platform/Host/HostPathsStandIn.h"

#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <errno.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "Runtime/Core/Threads/Mutex.h"

namespace
{
    enum HostFolder { kFolderBundle, kFolderLibrary, kFolderCaches, kFolderDocuments, kFolderCount };

    struct FolderSlot
    {
        bool resolved;
        bool present;
        char path[kHostStandInPathCapacity];
    };

    // Everything lives in constant-initialised static storage: asking allocates nothing
    // and the answers stay valid for the process (a later reset rewrites them in place).
    Mutex s_PathsLock;
    FolderSlot s_Folders[kFolderCount];
    HostBackupExclusionCall s_Calls[kHostStandInKeptBackupCalls];
    size_t s_CallCount;
    int s_FailuresLeft;

    // Linux keeps user attributes in the "user." namespace.
    constexpr char kBackupAttribute[] = "user.com.apple.MobileBackup";

    bool WriteBackupAttribute(const char* path, bool exclude)
    {
        if (exclude)
        {
            const unsigned char one = 1;
            return setxattr(path, kBackupAttribute, &one, sizeof(one), 0) == 0;
        }
        // A file that never had the mark is already in the wanted state.
        return removexattr(path, kBackupAttribute) == 0 || errno == ENODATA;
    }

    bool CopyPath(char* destination, const char* source)
    {
        const size_t length = strlen(source);
        if (length >= kHostStandInPathCapacity)
            return false;
        memcpy(destination, source, length + 1);
        return true;
    }

    bool JoinPath(char* destination, const char* base, const char* tail)
    {
        const size_t baseLength = strlen(base);
        const size_t tailLength = strlen(tail);
        const bool slash = baseLength != 0 && base[baseLength - 1] != '/';
        if (baseLength + slash + tailLength >= kHostStandInPathCapacity)
            return false;
        memcpy(destination, base, baseLength);
        if (slash)
            destination[baseLength] = '/';
        memcpy(destination + baseLength + slash, tail, tailLength + 1);
        return true;
    }

    const char* NonEmptyEnvironment(const char* name)
    {
        const char* value = getenv(name);
        return value != nullptr && value[0] != 0 ? value : nullptr;
    }

    const char* HomeFolder()
    {
        if (const char* home = NonEmptyEnvironment("HOME"))
            return home;
        const passwd* entry = getpwuid(getuid());
        return entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] != 0 ? entry->pw_dir : nullptr;
    }

    // mkdir -p; an existing directory is fine.
    void CreateFolderWithParents(const char* path)
    {
        char partial[kHostStandInPathCapacity];
        if (!CopyPath(partial, path))
            return;
        for (char* p = partial + 1; *p != 0; ++p)
        {
            if (*p != '/')
                continue;
            *p = 0;
            mkdir(partial, 0755);
            *p = '/';
        }
        mkdir(partial, 0755);
    }

    bool ResolveBundle(char* out)
    {
        if (const char* value = NonEmptyEnvironment("MORVA_BUNDLE_PATH"))
            return CopyPath(out, value);
        const ssize_t length = readlink("/proc/self/exe", out, kHostStandInPathCapacity - 1);
        if (length <= 0)
            return false;
        out[length] = 0;
        char* lastSlash = strrchr(out, '/');
        if (lastSlash == nullptr)
            return false;
        if (lastSlash == out)
            lastSlash[1] = 0;
        else
            *lastSlash = 0;
        return true;
    }

    bool ResolveUserFolder(char* out, const char* variable, const char* xdgVariable, const char* xdgTail,
                           const char* homeTail)
    {
        bool found = false;
        if (const char* value = NonEmptyEnvironment(variable))
            found = CopyPath(out, value);
        else if (const char* xdg = NonEmptyEnvironment(xdgVariable))
            found = JoinPath(out, xdg, xdgTail);
        else if (const char* home = HomeFolder())
            found = JoinPath(out, home, homeTail);
        if (found)
            CreateFolderWithParents(out);
        return found;
    }

    const char* GetFolder(HostFolder which)
    {
        Mutex::AutoLock lock(s_PathsLock);
        FolderSlot& slot = s_Folders[which];
        if (!slot.resolved)
        {
            switch (which)
            {
                case kFolderBundle: slot.present = ResolveBundle(slot.path); break;
                case kFolderLibrary:
                    slot.present = ResolveUserFolder(slot.path, "MORVA_LIBRARY_PATH", "XDG_DATA_HOME", "morva3d",
                                                     ".local/share/morva3d");
                    break;
                case kFolderDocuments:
                    slot.present = ResolveUserFolder(slot.path, "MORVA_DOCUMENTS_PATH", "XDG_DATA_HOME",
                                                     "morva3d/Documents", ".local/share/morva3d/Documents");
                    break;
                default:
                    slot.present = ResolveUserFolder(slot.path, "MORVA_CACHES_PATH", "XDG_CACHE_HOME", "morva3d",
                                                     ".cache/morva3d");
                    break;
            }
            slot.resolved = true;
        }
        return slot.present ? slot.path : nullptr;
    }
}

const char* HostGetBundlePath() { return GetFolder(kFolderBundle); }
const char* HostGetLibraryPath() { return GetFolder(kFolderLibrary); }
const char* HostGetCachesPath() { return GetFolder(kFolderCaches); }
const char* HostGetDocumentsPath() { return GetFolder(kFolderDocuments); }

bool HostSetBundlePath(const char* path)
{
    if (path == nullptr || strlen(path) >= kHostStandInPathCapacity)
        return false;
    // A relative folder is completed against the current folder now, once: the engine later
    // makes the data folder its current folder, and a relative path would be completed
    // against that again.
    char absolute[kHostStandInPathCapacity];
    if (path[0] != '/')
    {
        char current[kHostStandInPathCapacity];
        if (realpath(path, absolute) == nullptr &&
            (getcwd(current, sizeof(current)) == nullptr || !JoinPath(absolute, current, path)))
            return false;
        path = absolute;
    }
    Mutex::AutoLock lock(s_PathsLock);
    FolderSlot& slot = s_Folders[kFolderBundle];
    slot.present = CopyPath(slot.path, path);
    slot.resolved = true;
    return true;
}

bool HostSetExcludedFromBackup(const char* path, bool exclude)
{
    Mutex::AutoLock lock(s_PathsLock);
    HostBackupExclusionCall& call = s_Calls[s_CallCount % kHostStandInKeptBackupCalls];
    const char* text = path != nullptr ? path : "";
    const size_t length = strnlen(text, sizeof(call.path) - 1);
    memcpy(call.path, text, length);
    call.path[length] = 0;
    call.exclude = exclude;
    if (s_FailuresLeft > 0)
    {
        --s_FailuresLeft;
        call.succeeded = false;
    }
    else
    {
        call.succeeded = path != nullptr && WriteBackupAttribute(path, exclude);
    }
    ++s_CallCount;
    return call.succeeded;
}

bool HostStandInSetFolders(const char* bundle, const char* library, const char* caches, const char* documents)
{
    const char* paths[kFolderCount] = { bundle, library, caches, documents };
    for (const char* path : paths)
    {
        if (path != nullptr && strlen(path) >= kHostStandInPathCapacity)
            return false;
    }
    Mutex::AutoLock lock(s_PathsLock);
    for (int i = 0; i < kFolderCount; ++i)
    {
        s_Folders[i].resolved = true;
        s_Folders[i].present = paths[i] != nullptr && CopyPath(s_Folders[i].path, paths[i]);
    }
    return true;
}

void HostStandInResetFolders()
{
    Mutex::AutoLock lock(s_PathsLock);
    for (FolderSlot& slot : s_Folders)
        slot.resolved = false;
}

size_t HostStandInGetBackupExclusionCallCount()
{
    Mutex::AutoLock lock(s_PathsLock);
    return s_CallCount;
}

bool HostStandInGetBackupExclusionCall(size_t index, HostBackupExclusionCall& out)
{
    Mutex::AutoLock lock(s_PathsLock);
    if (index >= s_CallCount || s_CallCount - index > kHostStandInKeptBackupCalls)
        return false;
    out = s_Calls[index % kHostStandInKeptBackupCalls];
    return true;
}

void HostStandInClearBackupExclusionCalls()
{
    Mutex::AutoLock lock(s_PathsLock);
    s_CallCount = 0;
    s_FailuresLeft = 0;
}

void HostStandInFailNextBackupExclusionCalls(int count)
{
    Mutex::AutoLock lock(s_PathsLock);
    s_FailuresLeft = count > 0 ? count : 0;
}
