/*
 * Makes the first calling thread the owner of all guarded state, by one atomic exchange, and logs
 * calls from others.
 */
#include "Managed/UI/Utility/MainThreadCheck.h"

#ifndef NDEBUG
#include <atomic>
#include <thread>

#include "Managed/Api/Logging/Debug.h"
#include "Managed/UI/UITexts.h"

namespace MorvaEngine::UI::MainThreadCheck
{
    bool Assert(const char* what)
    {
        static std::atomic<std::thread::id> s_Owner{};
        const std::thread::id self = std::this_thread::get_id();
        std::thread::id expected{};
        // A failed exchange puts the owner's id into expected, which the second test then
        // compares.
        if (s_Owner.compare_exchange_strong(expected, self) || expected == self)
            return true;
        DebugLogHandler::Internal_Log(LogType::Assert, UITexts::OffMainThread(what), nullptr);
        return false;
    }
}
#endif
