#pragma once
// Helpers of the thread, container and stream-buffer tests: a log capture that other
// threads may log into, a bounded wait, and how hard stress tests push.

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace threads_test
{
    // Records every log entry's message while alive and keeps the console quiet.
    // Create it before the threads that log and destroy it after they are joined.
    class LogCapture
    {
    public:
        LogCapture()
        {
            s_Current = this;
            SetPrintfConsoleHook(Quiet);
            GetEngineCallbacks().logCallbacks.Register(OnLog);
        }
        ~LogCapture()
        {
            GetEngineCallbacks().logCallbacks.Unregister(OnLog);
            SetPrintfConsoleHook(nullptr);
            s_Current = nullptr;
        }
        LogCapture(const LogCapture&) = delete;
        LogCapture& operator=(const LogCapture&) = delete;

        std::vector<std::string> Messages()
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            return m_Messages;
        }
        bool Contains(const std::string& message)
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            for (const std::string& m : m_Messages)
                if (m == message)
                    return true;
            return false;
        }

    private:
        static bool Quiet(int, const char*, va_list) { return false; }
        static void OnLog(const core::string& message, const core::string&, int, bool)
        {
            // The default allocator's once-per-process notice is not a test's message.
            if (strcmp(message.c_str(), "Using memoryadresses from more that 16GB of memory") == 0)
                return;
            if (LogCapture* capture = s_Current)
            {
                std::lock_guard<std::mutex> lock(capture->m_Mutex);
                capture->m_Messages.push_back(message.c_str());
            }
        }

        std::mutex m_Mutex;
        std::vector<std::string> m_Messages;
        static inline LogCapture* s_Current = nullptr;
    };

    // Echoes log messages to stderr, where death tests look for them.
    inline void EchoLogToStderr(const core::string& message, const core::string&, int, bool)
    {
        fprintf(stderr, "%s\n", message.c_str());
    }
    inline void EchoLogsToStderrInThisProcess()
    {
        GetEngineCallbacks().logCallbacks.Register(EchoLogToStderr);
    }

    // Polls condition until it holds or seconds pass; answers whether it held.
    template<class Condition>
    bool WaitUntil(Condition condition, double seconds = 10.0)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    // Ends the process when a test that can lose a wake-up stalls, instead of hanging
    // the run: alive for the scope of the test.
    class Watchdog
    {
    public:
        Watchdog(const char* what, double seconds)
            : m_Thread([this, what, seconds] {
                std::unique_lock<std::mutex> lock(m_Mutex);
                if (!m_Released.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_Done; }))
                {
                    fprintf(stderr, "%s stalled for %.0f s\n", what, seconds);
                    std::abort();
                }
            })
        {
        }
        ~Watchdog()
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Done = true;
            }
            m_Released.notify_one();
            m_Thread.join();
        }
        Watchdog(const Watchdog&) = delete;
        Watchdog& operator=(const Watchdog&) = delete;

    private:
        std::mutex m_Mutex;
        std::condition_variable m_Released;
        bool m_Done = false;
        std::thread m_Thread;
    };

    // Sanitizer builds run several times slower: stress tests scale their counts by this.
#if defined(MORVA_SANITIZER_BUILD)
    constexpr double kStressScale = 0.1;
#else
    constexpr double kStressScale = 1.0;
#endif
    // No stress test runs longer than this, whatever it has left to do.
    constexpr double kStressSeconds = 20.0;
}
