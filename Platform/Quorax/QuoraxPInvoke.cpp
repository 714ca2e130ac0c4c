/*
 * Turns a call slot's library and entry names into a function address with dlopen and dlsym, then
 * stores the address in the slot for later calls. A resolution runs the hook, opens the library
 * from the chosen directory or else through the loader, and looks up the entry. A miss is logged
 * with the loader's reason and raised, leaving the slot unfilled. The directory is shared under a
 * lock, while the hook and the slot's address are read and written atomically.
 */
#include "Platform/Quorax/QuoraxPInvoke.h"

#include <dlfcn.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include "Platform/Quorax/QuoraxException.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace
{
    Mutex s_PInvokeLock;
    char s_PInvokeDirectory[PATH_MAX];  // "" until set: the executable's directory
    QuoraxPInvokeResolveHook s_PInvokeHook;

    core::string PInvokeDirectory()
    {
        // The answer is a copy made under the lock, so a concurrent change of the directory cannot
        // tear it.
        Mutex::AutoLock lock(s_PInvokeLock);
        if (s_PInvokeDirectory[0] != 0)
            return s_PInvokeDirectory;
        char path[PATH_MAX];
        // readlink writes no terminator, so one byte is held back for it.
        const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
        if (length <= 0)
            return core::string();
        path[length] = 0;
        char* slash = strrchr(path, '/');
        if (slash != nullptr)
            *slash = 0;
        return path;
    }

    // The directory's copy first, then the loader's search path; null with the loader's text.
    void* OpenPInvokeLibrary(const char* library, core::string& reason)
    {
        const core::string file = core::string("lib") + library + ".so";
        const core::string directory = PInvokeDirectory();
        if (!directory.empty())
        {
            if (void* handle = dlopen((directory + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL))
                return handle;
            reason = dlerror();
        }
        if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))
            return handle;
        reason += reason.empty() ? "" : "; ";
        reason += dlerror();
        return nullptr;
    }
}

void QuoraxSetNativeLibraryDirectory(const char* directory)
{
    Mutex::AutoLock lock(s_PInvokeLock);
    // A result equal to the buffer's size means no terminator was found in range, so the path
    // would not fit.
    const size_t length = directory == nullptr ? 0 : strnlen(directory, sizeof(s_PInvokeDirectory));
    if (length >= sizeof(s_PInvokeDirectory))
    {
        ErrorString("QuoraxSetNativeLibraryDirectory: the path is too long; the executable's directory is used");
        s_PInvokeDirectory[0] = 0;
        return;
    }
    memcpy(s_PInvokeDirectory, directory, length);
    s_PInvokeDirectory[length] = 0;
}

void QuoraxSetPInvokeResolveHook(QuoraxPInvokeResolveHook hook)
{
    __atomic_store_n(&s_PInvokeHook, hook, __ATOMIC_RELEASE);
}

void* QuoraxResolvePInvoke(QuoraxPInvokeSlot* slot)
{
    if (QuoraxPInvokeResolveHook hook = __atomic_load_n(&s_PInvokeHook, __ATOMIC_ACQUIRE))
        hook(slot);
    core::string reason;
    void* function = nullptr;
    if (void* handle = OpenPInvokeLibrary(slot->library, reason))
    {
        // Clears any older error, so that the text read after dlsym belongs to this lookup.
        dlerror();
        function = dlsym(handle, slot->entry);
        if (function == nullptr)
        {
            const char* text = dlerror();
            reason = text != nullptr ? text : "the entry is null";
        }
    }
    const core::string message = core::string("Unable to find method for p/invoke: '") + slot->entry + "'";
    if (function == nullptr)
    {
        WarningString((message + " (" + reason + ")").c_str());
        quorax::ThrowEntryPointNotFound(message.c_str());
    }
    __atomic_store_n(&slot->function, function, __ATOMIC_RELEASE);
    return function;
}
