/*
 * Keeps one connection limit in two atomics, the value and a flag that it was set, so managed
 * callers read the default of 2 while native readers still get 0.
 */
#include "Platform/ClassLibrary/Net/ServicePointManager.h"

#include <atomic>

#include "Platform/ClassLibrary/Format.h"

namespace
{
    std::atomic<int32_t> s_ConnectionLimit{ System::Net::ServicePointManager::DefaultPersistentConnectionLimit };
    std::atomic<bool> s_Set{ false };
}

int32_t System::Net::ServicePointManager::get_DefaultConnectionLimit() { return s_ConnectionLimit.load(std::memory_order_relaxed); }

void System::Net::ServicePointManager::set_DefaultConnectionLimit(int32_t value)
{
    if (value <= 0)
        System::detail::ThrowArgumentOutOfRange("value", "Specified argument was out of the range of valid values.");
    s_ConnectionLimit.store(value, std::memory_order_relaxed);
    // Stored after the limit and with release, so a native reader that sees the flag also sees
    // that limit and not the default.
    s_Set.store(true, std::memory_order_release);
}

int32_t ServicePointManagerConnectionLimit()
{
    return s_Set.load(std::memory_order_acquire) ? s_ConnectionLimit.load(std::memory_order_relaxed) : 0;
}

QUORAX_REGISTER(System::Net::ServicePointManager, "mscorlib.dll")
{
    QUORAX_FIELD(DefaultPersistentConnectionLimit);
    QUORAX_METHOD(get_DefaultConnectionLimit);
    QUORAX_METHOD(set_DefaultConnectionLimit);
}
