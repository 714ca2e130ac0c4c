#pragma once
// A report sink that records what the HTTP transport reports, in order, with the thread that
// reported it; udata is the sink itself.

#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "Classes/Morva/WWWConnection.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace shell_test
{
    // What the log writes to the console while it lives (any thread), kept off standard output.
    class ConsoleCapture
    {
    public:
        ConsoleCapture()
        {
            std::lock_guard<std::mutex> guard(Lock());
            Text().clear();
            SetPrintfConsoleHook(&Hook);
        }
        ~ConsoleCapture() { SetPrintfConsoleHook(nullptr); }
        ConsoleCapture(const ConsoleCapture&) = delete;
        ConsoleCapture& operator=(const ConsoleCapture&) = delete;
        // How many times the text was written.
        size_t Count(const std::string& text) const
        {
            std::lock_guard<std::mutex> guard(Lock());
            size_t count = 0;
            for (size_t at = Text().find(text); at != std::string::npos; at = Text().find(text, at + 1))
                ++count;
            return count;
        }

    private:
        static std::mutex& Lock()
        {
            static std::mutex lock;
            return lock;
        }
        static std::string& Text()
        {
            static std::string text;
            return text;
        }
        static bool Hook(int, const char* format, va_list args)
        {
            char line[4096];
            vsnprintf(line, sizeof(line), format, args);
            std::lock_guard<std::mutex> guard(Lock());
            Text() += line;
            return false;
        }
    };

    // The process's resident bytes now (/proc/self/statm), 0 when it cannot be read.
    inline size_t ResidentBytes()
    {
        FILE* file = fopen("/proc/self/statm", "r");
        unsigned long total = 0, resident = 0;
        const bool read = file != nullptr && fscanf(file, "%lu %lu", &total, &resident) == 2;
        if (file != nullptr)
            fclose(file);
        return read ? (size_t)resident * (size_t)sysconf(_SC_PAGESIZE) : 0;
    }
    // What a test may see the resident memory grow by when the code holds `bytes`: the
    // sanitizers' shadow memory takes several times what the program touches.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    constexpr size_t kResidentFactor = 6;
#else
    constexpr size_t kResidentFactor = 1;
#endif
    inline size_t ResidentAllowance(size_t bytes) { return kResidentFactor * (bytes + (32u << 20)); }

    struct ReportEvent
    {
        std::string kind;    // "error", "response", "data", "finished", "sent"
        int64_t code = 0;    // error code, status, or bytes written
        uint64_t length = 0; // estimated length (response, data) or total expected (sent)
        std::string text;    // error message, header text, or the chunk's bytes
        bool nullText = false;
        std::string thread;
    };

    class RecordingSink
    {
    public:
        static const WebRequestReportSink* Table()
        {
            static const WebRequestReportSink s_Table = {&Error, &Response, &Data, &Finished, &Sent};
            return &s_Table;
        }

        std::vector<ReportEvent> Events() const
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            return m_Events;
        }
        // The kinds in order, comma-separated, with upload progress left out.
        std::string Kinds() const
        {
            std::string out;
            for (const auto& e : Events())
                if (e.kind != "sent")
                    out += (out.empty() ? "" : ",") + e.kind;
            return out;
        }
        std::string Body() const
        {
            std::string out;
            for (const auto& e : Events())
                if (e.kind == "data")
                    out += e.text;
            return out;
        }
        void Clear()
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Events.clear();
        }

    private:
        void Add(ReportEvent e)
        {
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof(name));
            e.thread = name;
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Events.push_back(e);
        }
        static RecordingSink& Of(void* udata) { return *static_cast<RecordingSink*>(udata); }
        static void Error(void* udata, int64_t code, const char* message)
        {
            ReportEvent e;
            e.kind = "error", e.code = code, e.text = message != nullptr ? message : "", e.nullText = message == nullptr;
            Of(udata).Add(e);
        }
        static void Response(void* udata, int64_t status, uint64_t estimatedLength, const char* headerText)
        {
            ReportEvent e;
            e.kind = "response", e.code = status, e.length = estimatedLength;
            e.text = headerText != nullptr ? headerText : "", e.nullText = headerText == nullptr;
            Of(udata).Add(e);
        }
        static void Data(void* udata, const void* bytes, uint64_t length, uint64_t estimatedLength)
        {
            ReportEvent e;
            e.kind = "data", e.length = estimatedLength, e.text.assign((const char*)bytes, (size_t)length);
            Of(udata).Add(e);
        }
        static void Finished(void* udata)
        {
            ReportEvent e;
            e.kind = "finished";
            Of(udata).Add(e);
        }
        static void Sent(void* udata, uint64_t written, uint64_t expected)
        {
            ReportEvent e;
            e.kind = "sent", e.code = (int64_t)written, e.length = expected;
            Of(udata).Add(e);
        }

        mutable std::mutex m_Lock;
        std::vector<ReportEvent> m_Events;
    };
}
