#include "Runtime/Core/Utilities/LogMessageOnce.h"

#include <set>
#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace
{
    enum : size_t { kLogOnceAlignment = 16 };

    // Set nodes (and the key strings) in label Utility.
    template<class T>
    struct LogOnceAllocator
    {
        typedef T value_type;
        LogOnceAllocator() noexcept = default;
        template<class U>
        LogOnceAllocator(const LogOnceAllocator<U>&) noexcept {}

        T* allocate(size_t n)
        {
            const size_t bytes = n <= SIZE_MAX / sizeof(T) ? n * sizeof(T) : SIZE_MAX;
            return static_cast<T*>(AllocateOrAbort(bytes, kLogOnceAlignment, kMemUtility, __FILE__, __LINE__));
        }
        void deallocate(T* p, size_t) noexcept { FreeWithLabel(p, kMemUtility); }

        template<class U>
        bool operator==(const LogOnceAllocator<U>&) const noexcept { return true; }
    };

    struct LogOnceKey
    {
        core::string message;
        int32_t mode;
        int32_t instanceID;
    };

    // Instance ID, then mode, then the message byte-wise (a prefix first).
    struct LogOnceKeyLess
    {
        bool operator()(const LogOnceKey& a, const LogOnceKey& b) const
        {
            if (a.instanceID != b.instanceID)
                return a.instanceID < b.instanceID;
            if (a.mode != b.mode)
                return a.mode < b.mode;
            return a.message < b.message;
        }
    };

    typedef std::set<LogOnceKey, LogOnceKeyLess, LogOnceAllocator<LogOnceKey>> LogOnceSet;

    // The set, its label and alignment and its name; created when the registrar
    // initialises, destroyed at its clean-up.
    constinit RegisteredStatic<LogOnceSet> s_LogOnce(kMemUtility, kLogOnceAlignment, "LogMessages", "Core");
    RegisteredStaticRegistrar s_LogOnceRegistrar(s_LogOnce, kRegisteredStaticCreateAtInitialize);

    // Logging happens on any thread; the set is not thread-safe by itself.
    constinit Mutex s_LogOnceMutex;

    // True when the key was not seen before (and is now remembered) or there is no set.
    bool RememberFirstTime(const char* message, int mode, int instanceID)
    {
        Mutex::AutoLock lock(s_LogOnceMutex);
        LogOnceSet* set = s_LogOnce.GetIfExists();
        if (set == nullptr)
            return true;
        LogOnceKey key = { core::string(message, kMemUtility), mode, instanceID };
        return set->insert(static_cast<LogOnceKey&&>(key)).second;
    }
}

void LogMessageOnce(const char* message, int mode, int instanceID)
{
    if (RememberFirstTime(message, mode, instanceID))
        LogMessage(message, 0, "", 0, mode, instanceID);
}

void ClearLogMessageOnce()
{
    Mutex::AutoLock lock(s_LogOnceMutex);
    if (LogOnceSet* set = s_LogOnce.GetIfExists())
        set->clear();
}
