#pragma once
// A report sink that records what the HTTP transport reports, in order, with the thread that
// reported it; udata is the sink itself.

#include <pthread.h>

#include <mutex>
#include <string>
#include <vector>

#include "Classes/Morva/WWWConnection.h"

namespace shell_test
{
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
