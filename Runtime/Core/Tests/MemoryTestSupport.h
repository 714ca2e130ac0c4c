#pragma once
// Test helpers of the memory tests: console and log capture, a system allocator that
// fails on demand.

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace memory_test
{
    struct ConsoleWrite
    {
        int kind;
        std::string text;
    };
    struct LogRecord
    {
        std::string message;
        int logType;
    };

    // The default allocator's once-per-process notice; under a sanitizer's address layout
    // it comes in whichever test allocates first.
    inline constexpr const char kAllocatorWindowsNotice[] = "Using memoryadresses from more that 16GB of memory";

    // Captures console writes (through the console hook, which also keeps them off
    // stdout) and log entries (through a log callback) while alive. The allocator's notice
    // is left out of the log entries unless a test of the notice keeps it.
    class OutputCapture
    {
    public:
        enum NoticeMode { kWithoutAllocatorNotice, kWithAllocatorNotice };
        explicit OutputCapture(NoticeMode notice = kWithoutAllocatorNotice) : m_KeepNotice(notice == kWithAllocatorNotice)
        {
            s_Current = this;
            SetPrintfConsoleHook(Hook);
            GetEngineCallbacks().logCallbacks.Register(OnLog);
        }
        ~OutputCapture()
        {
            GetEngineCallbacks().logCallbacks.Unregister(OnLog);
            SetPrintfConsoleHook(nullptr);
            s_Current = nullptr;
        }
        OutputCapture(const OutputCapture&) = delete;
        OutputCapture& operator=(const OutputCapture&) = delete;

        std::string AllConsole() const
        {
            std::string all;
            for (const ConsoleWrite& w : console)
                all += w.text;
            return all;
        }

        std::vector<ConsoleWrite> console;
        std::vector<LogRecord> logs;
        // Called from inside the hook, once, before the write is recorded.
        void (*onNextConsoleWrite)() = nullptr;

    private:
        static bool Hook(int kind, const char* format, va_list args)
        {
            if (s_Current == nullptr)
                return true;
            if (void (*action)() = s_Current->onNextConsoleWrite)
            {
                s_Current->onNextConsoleWrite = nullptr;
                action();
            }
            va_list copy;
            va_copy(copy, args);
            int length = vsnprintf(nullptr, 0, format, copy);
            va_end(copy);
            std::string text(length > 0 ? (size_t)length : 0, '\0');
            if (length > 0)
                vsnprintf(&text[0], (size_t)length + 1, format, args);
            s_Current->console.push_back({ kind, text });
            return false;
        }
        static void OnLog(const core::string& message, const core::string&, int logType, bool)
        {
            if (s_Current != nullptr && (s_Current->m_KeepNotice || strcmp(message.c_str(), kAllocatorWindowsNotice) != 0))
                s_Current->logs.push_back({ std::string(message.c_str()), logType });
        }
        bool m_KeepNotice;
        static inline OutputCapture* s_Current = nullptr;
    };

    // A system allocator for heaps under test: counts, refuses on demand, records pauses
    // instead of sleeping. Blocks are 64-byte aligned so header gaps are predictable.
    struct TestSystemAllocator
    {
        static void* Malloc(size_t size)
        {
            ++s_MallocCalls;
            if (s_FailAll || size >= s_RefuseFrom || s_FailNext > 0)
            {
                if (s_FailNext > 0)
                    --s_FailNext;
                return nullptr;
            }
            void* p = nullptr;
            if (posix_memalign(&p, 64, size == 0 ? 1 : size) != 0)
                return nullptr;
            Live()[p] = size;
            s_LastBlock = p;
            return p;
        }
        static void* Realloc(void* pointer, size_t size)
        {
            void* moved = Malloc(size);
            if (moved != nullptr && pointer != nullptr)
            {
                size_t old = Live()[pointer];
                memcpy(moved, pointer, old < size ? old : size);
                Free(pointer);
            }
            return moved;
        }
        static void Free(void* pointer)
        {
            if (pointer == nullptr)
                return;
            Live().erase(pointer);
            free(pointer);
        }
        static void Sleep(double seconds) { Sleeps().push_back(seconds); }

        static void Reset()
        {
            s_FailAll = false;
            s_FailNext = 0;
            s_RefuseFrom = SIZE_MAX;
            s_MallocCalls = 0;
            s_LastBlock = nullptr;
            Sleeps().clear();
        }
        // Frees whatever a test left behind (large blocks outlive their heap by design).
        static void ReleaseAll()
        {
            for (auto& entry : Live())
                free(entry.first);
            Live().clear();
        }
        static size_t LiveBlocks() { return Live().size(); }

        static std::map<void*, size_t>& Live() { static std::map<void*, size_t> live; return live; }
        static std::vector<double>& Sleeps() { static std::vector<double> sleeps; return sleeps; }

        static inline bool s_FailAll = false;
        static inline int s_FailNext = 0;
        static inline size_t s_RefuseFrom = SIZE_MAX;
        static inline int s_MallocCalls = 0;
        static inline void* s_LastBlock = nullptr;
    };
}
