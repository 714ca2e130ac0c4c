/*
 * Carries the fake engine's web requests over real connections and feeds the results back to it.
 * Begin and BeginWWW turn a request into a record and headers; Start stores these with a new
 * transfer and starts its connection. The Report functions then update the transfer and its record
 * under one lock and, for progress and completion, call NetworkFakes after releasing it.
 */
#include "Managed/Api/Tests/WebTransport/WebTransport.h"

#include <algorithm>
#include <mutex>

#include "Classes/Morva/WWWConnection.h"
#include "Managed/Api/Tests/FakeEngine/NetworkFakes.h"

namespace fake_engine
{
    namespace
    {
        // Indexed by the request's method number, 0 to 3; Begin takes 4 as a custom method and
        // sends other numbers as GET.
        const char* const kMethods[] = { "GET", "POST", "PUT", "HEAD" };
    }

    struct WebTransport::Impl : RequestCarrier
    {
        // One carried request, with either request or www set. Its address is the udata of the
        // connection's reports, so it must stay in place for as long as the connection can report.
        struct Transfer
        {
            Impl* owner = nullptr;
            FakeRequest* request = nullptr;  // or
            FakeWWW* www = nullptr;
            std::string headers;             // the WWW request's response headers
            size_t index = 0;  // in records
            std::string body;
            uint64_t expected = 0;  // the announced length; 0 unknown
            MorvaWWWConnectionDelegate* connection = nullptr;
        };

        bool carryWWW = false;
        mutable std::mutex lock;
        std::vector<TransferRecord> records;
        // Finished transfers stay here until the transport goes. Holding pointers keeps each
        // Transfer at its address when the vector grows.
        std::vector<std::unique_ptr<Transfer>> transfers;

        static Transfer& Of(void* udata) { return *static_cast<Transfer*>(udata); }
        // Looked up by index because a push_back may move the records. Call it with the lock held,
        // and do not keep the reference past it.
        TransferRecord& Record(const Transfer& t) { return records[t.index]; }

        // Only records the text, which ReportFinished hands on. For codes from 400 up the message
        // is ignored in favour of the status text.
        static void ReportError(void* udata, int64_t code, const char* message)
        {
            Transfer& t = Of(udata);
            std::lock_guard<std::mutex> guard(t.owner->lock);
            // A failed transfer must read as failed even when its message is empty.
            t.owner->Record(t).error = code >= 400 ? "HTTP/1.1 " + std::to_string(code) + " " + WWWStatusText(code)
                                                   : std::string(message != nullptr && *message != 0 ? message : "Unknown Error");
        }
        // Below 1 until the transfer finishes: the share of the announced length, or without
        // one a value that still grows with every byte.
        static float ProgressOf(const Transfer& t)
        {
            const double received = (double)t.body.size();
            // With 250 of 1000 bytes received this is 0.25; without a length, 65536 bytes give
            // 0.5. The cap of 0.999 holds even once all announced bytes are in.
            const double share = t.expected > 0 ? received / (double)t.expected : received / (received + 65536.0);
            return (float)std::min(share, 0.999);
        }
        static void ReportResponse(void* udata, int64_t status, uint64_t estimatedLength, const char* headers)
        {
            Transfer& t = Of(udata);
            float progress;
            {
                std::lock_guard<std::mutex> guard(t.owner->lock);
                t.owner->Record(t).status = status;
                t.expected = estimatedLength;
                progress = ProgressOf(t);
                if (headers != nullptr)
                    t.headers = headers;
            }
            // Called without the lock, which is not recursive: a call to Transfers from in there
            // could otherwise deadlock. WWW requests get no progress.
            if (t.request != nullptr)
                NetworkFakes::Get().ProgressCarried(t.request, status, progress);
        }
        static void ReportData(void* udata, const void* bytes, uint64_t length, uint64_t)
        {
            Transfer& t = Of(udata);
            int64_t status;
            float progress;
            uint64_t received;
            {
                std::lock_guard<std::mutex> guard(t.owner->lock);
                t.body.append(static_cast<const char*>(bytes), (size_t)length);
                t.owner->Record(t).bytes += length;
                status = t.owner->Record(t).status;
                progress = ProgressOf(t);
                received = t.body.size();
            }
            if (t.request != nullptr)
                NetworkFakes::Get().ProgressCarried(t.request, status, progress, received);
        }
        static void ReportFinished(void* udata)
        {
            Transfer& t = Of(udata);
            TransferRecord record;
            std::string body, headers;
            {
                std::lock_guard<std::mutex> guard(t.owner->lock);
                t.owner->Record(t).finished = true;
                // Copied out so that the completion below can run without the lock.
                record = t.owner->Record(t);
                body = t.body;
                headers = t.headers;
            }
            if (t.www != nullptr)
                NetworkFakes::Get().CompleteCarriedWWW(t.www, headers, body, record.error);
            else
                NetworkFakes::Get().CompleteCarried(t.request, record.status, body, record.error);
        }

        // Starts a connection for the transfer (its record kept first) with these headers.
        void Start(std::unique_ptr<Transfer> transfer, TransferRecord record, WebRequestHeaders* headers, const std::vector<uint8_t>& upload)
        {
            // Stays valid after the move below, which hands on the pointer and leaves the object
            // where it is.
            Transfer& t = *transfer;
            t.owner = this;
            static const WebRequestReportSink kSink = { &ReportError, &ReportResponse, &ReportData, &ReportFinished, nullptr };
            {
                // Index, record and connection are in place before the start, so the first report
                // finds them. The lock ends before the start too, so a report made during it can
                // take the lock.
                std::lock_guard<std::mutex> guard(lock);
                t.index = records.size();
                records.push_back(record);
                t.connection = WebRequestConnectionCreateWithSink(&t, &kSink, record.method.c_str(), headers, record.url.c_str());
                transfers.push_back(std::move(transfer));
            }
            // Start takes over the headers from its callers and frees them once the connection is
            // created.
            WebRequestHeadersDestroy(headers);
            WebRequestConnectionStart(t.connection, upload.empty() ? nullptr : upload.data(), upload.size(), false, record.timeoutSeconds);
        }

        void Begin(FakeRequest* r) override
        {
            auto transfer = std::make_unique<Transfer>();
            transfer->request = r;
            TransferRecord record;
            record.method = r->method == 4 ? r->customMethod : kMethods[r->method >= 0 && r->method < 4 ? r->method : 0];
            record.url = r->url;
            WebRequestHeaders* headers = WebRequestHeadersNew((int)r->headers.size());
            for (const auto& h : r->headers)
                WebRequestHeadersSet(headers, h.first.c_str(), h.second.c_str());
            // Rounded up to whole seconds: 1 ms gives 1 and 1500 ms gives 2, where plain division
            // would turn 1 ms into 0.
            record.timeoutSeconds = r->timeoutMilliseconds > 0 ? (uint32_t)((r->timeoutMilliseconds + 999) / 1000) : 0xffffffffu;
            Start(std::move(transfer), record, headers, r->upload != nullptr ? r->upload->data : std::vector<uint8_t>());
        }

        // A WWW request: a POST with its body when it has one, else a GET; no time-out.
        void BeginWWW(FakeWWW* w) override
        {
            if (!carryWWW)
                return;
            auto transfer = std::make_unique<Transfer>();
            transfer->www = w;
            TransferRecord record;
            record.method = w->isPost ? "POST" : "GET";
            record.url = w->url;
            record.timeoutSeconds = 0xffffffffu;
            WebRequestHeaders* headers = WebRequestHeadersNew((int)(w->headers.size() / 2));
            // Names and values alternate in one list; a last name without a value is skipped.
            for (size_t i = 0; i + 1 < w->headers.size(); i += 2)
                WebRequestHeadersSet(headers, w->headers[i].c_str(), w->headers[i + 1].c_str());
            Start(std::move(transfer), record, headers, w->postData);
        }
    };

    WebTransport::WebTransport(bool carryWWW) : m_Impl(new Impl)
    {
        m_Impl->carryWWW = carryWWW;
        NetworkFakes::Get().carrier = m_Impl.get();
    }

    WebTransport::~WebTransport()
    {
        NetworkFakes& net = NetworkFakes::Get();
        // A transport made later may have taken this place, and its carrier must stay.
        if (net.carrier == m_Impl.get())
            net.carrier = nullptr;
        for (auto& t : m_Impl->transfers)
        {
            // The members are destroyed after this body, so a report caused by cancelling still
            // finds its transfer and the lock.
            if (!WebRequestConnectionIsDone(t->connection))
                WebRequestConnectionCancel(t->connection);
            WebRequestConnectionDestroy(t->connection);
        }
    }

    std::vector<TransferRecord> WebTransport::Transfers() const
    {
        std::lock_guard<std::mutex> guard(m_Impl->lock);
        return m_Impl->records;
    }
}
