/*
 * Runs web and file requests through libcurl on two worker queues and reports their progress to a
 * sink of callbacks. Starting a connection hands it to a per-host scheduler, which either passes
 * it to a queue or parks it until a request of the same host ends; a worker then performs the
 * transfer, and libcurl's callbacks turn status lines, headers and body blocks into reports.
 * Reports pass a gate in the transfer's state that a cancel closes, while a condition variable
 * wakes blocked callers once the request has ended. The connection object is reference counted:
 * the creator and the queued operation hold one reference each, so either may finish first.
 * Settings, the process-wide sink and the queues are shared by all connections. A request must be
 * set before the start, and a connection starts once.
 */
#include "Classes/Morva/WWWConnection.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <unordered_map>

#include <curl/curl.h>

#include "Classes/Morva/OperationQueue.h"
#include "Platform/ClassLibrary/Net/ServicePointManager.h"
#include "Platform/Host/HostAssertion.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

// [SECTION] Process state
namespace
{
    // Never destroyed: a transfer's worker may still take it while the process's statics go.
    Mutex& SettingsLock()
    {
        alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
        // Placement new into static storage registers no destructor at exit, and the
        // initialisation of a function's static runs once even when several threads arrive
        // together.
        static Mutex* const lock = new (storage) Mutex();
        return *lock;
    }
    WWWConnectionSettings* s_Settings;  // made on first use; never freed (workers read copies)
    WebRequestReportSink s_TransportSink;
    // Tells a missing sink from one whose callbacks are all null: without a sink the report gate
    // stays shut, with an empty one the transfer runs and reports nothing.
    bool s_HasTransportSink;

    OperationQueue* s_WebQueue;
    OperationQueue* s_FileQueue;
    std::once_flag s_QueuesOnce;
    std::once_flag s_CurlOnce;

    // The lock covers the creation; the object is never replaced afterwards, so the returned
    // reference stays valid for the life of the process.
    WWWConnectionSettings& Settings()
    {
        Mutex::AutoLock lock(SettingsLock());
        if (s_Settings == nullptr)
            s_Settings = new WWWConnectionSettings;
        return *s_Settings;
    }

    // The copy is made while the lock is held, so a worker never sees settings half replaced by
    // SetWWWConnectionSettings. The lock is taken here and again inside Settings on the same
    // thread, which needs Mutex to be recursive.
    WWWConnectionSettings CopySettings()
    {
        Mutex::AutoLock lock(SettingsLock());
        return Settings();
    }

    const int kWebWorkersPerProcessor = 5;
    const int kHostShareDivisor = 2;  // one host runs at most half the web workers

    // Must run before s_WebQueue or s_FileQueue is handed to the scheduler; Start and the clean-up
    // both call it, and later calls do nothing. With 8 processors the web queue is made with 8 * 5
    // = 40 and the file queue with 8.
    void MakeQueues()
    {
        std::call_once(s_QueuesOnce, [] {
            s_WebQueue = new OperationQueue("com.morva3d.WebOperationQueue", GetProcessorCount() * kWebWorkersPerProcessor);
            s_FileQueue = new OperationQueue("com.morva3d.FileOperationQueue", GetProcessorCount());
        });
    }

    // At the process's clean-up, before the memory manager lets the main thread go: no
    // transfer may still be releasing its delegate on a worker.
    const double kQueueDrainSeconds = 5.0;
    // Set at the process's clean-up: a running transfer ends at its next progress call (a name
    // that does not resolve may otherwise hold its worker past the drain).
    std::atomic<bool> s_ProcessEnding{false};
    // Held while an operation is handed to a queue and while the clean-up marks the end, so
    // that every operation queued before the mark is one the drain waits for, and none is
    // queued after it (never destroyed: workers and late submitters may still take it).
    Mutex& EnqueueLock()
    {
        alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
        static Mutex* const lock = new (storage) Mutex();
        return *lock;
    }
    void DrainQueuesAtCleanup(void*)
    {
        // A process that never made a request has no queues yet; making them here keeps the waits
        // below from going through null pointers.
        MakeQueues();
        {
            // The lock is let go before the waits: an operation that ends may dispatch the next
            // parked request, and Dispatch needs this lock, so holding it would stall the very
            // workers being waited for.
            Mutex::AutoLock lock(EnqueueLock());
            s_ProcessEnding.store(true);
        }
        if (!s_WebQueue->WaitUntilIdle(kQueueDrainSeconds) || !s_FileQueue->WaitUntilIdle(kQueueDrainSeconds))
            WarningString("Web transfers were still running at shut-down");
    }
    void AllowTransfersAtStart(void*) { s_ProcessEnding.store(false); }  // an engine started again
    InitializeAndCleanupRegistrar s_QueueDrainRegistrar(AllowTransfersAtStart, DrainQueuesAtCleanup);

    bool EqualsNoCase(const std::string& a, const char* b)
    {
        return strcasecmp(a.c_str(), b) == 0;
    }

    // A text shorter than the prefix does not match. The colon in a prefix matters: "http:" does
    // not match an https URL, whose fifth character is "s", so the test singles out plain http.
    bool StartsWithNoCase(const std::string& text, const char* prefix)
    {
        return strncasecmp(text.c_str(), prefix, strlen(prefix)) == 0;
    }

    // [SECTION] Connection classes by name
    enum ClassKind { kKindDelegate, kKindSelfSignedDelegate, kKindProvider, kKindOther };
    struct NamedClass
    {
        const char* name;
        ClassKind kind;
    };
    const NamedClass kClasses[] = {
        {"MorvaWWWConnectionDelegate", kKindDelegate},
        {"MorvaWWWConnectionSelfSignedCertDelegate", kKindSelfSignedDelegate},
        {"MorvaWWWRequestDefaultProvider", kKindProvider},
        {"NSObject", kKindOther},
    };

    // Names are compared exactly, with case. An unknown name gives the same kind as a known but
    // unsuitable one, and the two creators below treat both as a wrong setting.
    ClassKind FindClass(const std::string& name)
    {
        for (const NamedClass& c : kClasses)
            if (name == c.name)
                return c.kind;
        return kKindOther;
    }
}

// [SECTION] Reports and settings
void WebRequestTransportSetSink(const WebRequestReportSink* sink)
{
    // The sink is copied under the lock that InitWithURL also takes. A connection keeps the copy
    // it got when it was made, so a change here reaches later connections and not existing ones.
    // Null removes the sink.
    Mutex::AutoLock lock(SettingsLock());
    s_HasTransportSink = sink != nullptr;
    s_TransportSink = sink != nullptr ? *sink : WebRequestReportSink{};
}

// Gives the live object and not a copy; the transfers take CopySettings instead, because they run
// on workers while the settings may be replaced.
const WWWConnectionSettings& GetWWWConnectionSettings()
{
    return Settings();
}

void SetWWWConnectionSettings(const WWWConnectionSettings& settings)
{
    // The object is fetched first so that it exists, then overwritten in place under the lock. A
    // transfer that is already running keeps the copy it made at its start.
    WWWConnectionSettings& current = Settings();
    Mutex::AutoLock lock(SettingsLock());
    current = settings;
}

// The texts are literals, so the pointer never expires. They stand in for the server's own reason
// phrase both in the header text and in error reports; a status not listed, such as 418, gives
// "Unknown".
const char* WWWStatusText(int64_t status)
{
    switch (status)
    {
        case 100: return "Continue";
        case 101: return "Switching Protocols";
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 203: return "Non-Authoritative Information";
        case 204: return "No Content";
        case 205: return "Reset Content";
        case 206: return "Partial Content";
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 305: return "Use Proxy";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 407: return "Proxy Authentication Required";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 412: return "Precondition Failed";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 416: return "Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        case 505: return "HTTP Version Not Supported";
        default: return "Unknown";
    }
}

// [SECTION] Requests and providers
void WWWURLRequest::SetHeader(const std::string& name, const std::string& value)
{
    // A name that differs in case alone replaces the value but keeps the old spelling and
    // position: setting "accept" after "Accept" leaves one field called "Accept" with the new
    // value.
    for (auto& field : headers)
        if (EqualsNoCase(field.first, name.c_str()))
        {
            field.second = value;
            return;
        }
    headers.emplace_back(name, value);
}

// The pointer goes into the header list, so a later SetHeader that adds a field may invalidate it.
// Null means the field is absent; a field with an empty value gives a pointer to an empty string.
const std::string* WWWURLRequest::FindHeader(const std::string& name) const
{
    for (const auto& field : headers)
        if (EqualsNoCase(field.first, name.c_str()))
            return &field.second;
    return nullptr;
}

// The caller owns the result and normally passes it to SetRequest. A null or empty method becomes
// GET, and a null URL an empty one. Headers go through SetHeader one by one, so of two fields
// whose names differ in case alone the later value wins.
WWWURLRequest* MorvaWWWRequestDefaultProvider::AllocRequestForHTTPMethod(const char* method, const char* url, const WWWHeaderFields* headers) const
{
    WWWURLRequest* request = new WWWURLRequest;
    request->method = method != nullptr && method[0] != 0 ? method : "GET";
    request->url = url != nullptr ? url : "";
    if (headers != nullptr)
        for (const auto& field : *headers)
            request->SetHeader(field.first, field.second);
    return request;
}

// [SECTION] The running transfer
struct WWWConnectionTransfer
{
    // Ending and waiting.
    std::mutex conditionLock;
    std::condition_variable condition;

    // Reports pass this gate; a cancel closes it, so none follows the cancel. Recursive, so a
    // sink may cancel from inside a report.
    Mutex reportLock;

    // Per response, filled by the header callback.
    int64_t hopStatus = 0;
    // A hop is one response of the request. Redirects, interim answers and a repeated request
    // after a challenge each bring their own, and each status line clears what the previous one
    // left here.
    WWWHeaderFields hopHeaders;
    std::unordered_map<std::string, size_t> hopIndex;  // lower-case name -> its field, for repeats
    // Counted together with the bytes below, so that both many short lines and a few huge ones run
    // into a limit. Lines without a colon and repeated fields count as well.
    uint32_t hopLines = 0;
    uint64_t hopHeaderBytes = 0;
    // True from a status line to the blank line that ends its headers. Lines outside that span,
    // such as trailers after a chunked body, are ignored.
    bool inHeaders = false;
    // For a file URL this shows whether the made-up response has gone out yet: the first body
    // block sends it, or the end of the transfer when the file is empty.
    bool responseReported = false;
    bool challenged = false;       // the current hop is a basic challenge answered by a retry
    // Means that the outcome has been reported already, so the closing code of RunTransfer must
    // stay silent. It is set after a manual redirect and also after an authentication challenge
    // that was given up.
    bool stoppedAtRedirect = false;
    bool isFile = false;
    // libcurl calls the progress function again and again with unchanged numbers; comparing with
    // the last count lets a report go out when the number of sent bytes has moved.
    uint64_t lastSent = 0;
    // Set while RunTransfer holds the handle, for the callbacks and warnings that query it; null
    // again before the handle is freed.
    CURL* easy = nullptr;

    // What ended the request on our side, past a limit; reported after the transfer stops.
    enum Refusal { kNotRefused, kHeadersTooLarge, kBodyTooLarge, kInsecureRedirect };
    Refusal refusal = kNotRefused;
    uint64_t bodyLimit = 0;  // 0: none
    bool httpsOnly = false;

    // The host's share of the workers: set when the request runs holding one of its host's slots.
    std::string hostKey;
    // Written by the scheduler's Dispatch before the request runs and exchanged for false when it
    // ends, so a slot is given back once and a request that ran without one gives back none.
    std::atomic<bool> holdsHostSlot{false};

    // To be asked with reportLock held, and asked again before a further report, since a sink may
    // cancel from inside the previous callback.
    bool Report(MorvaWWWConnectionDelegate& d) { return !d.m_ConnectionCancelled.load() && d.m_HasSink; }
};

namespace
{
    // Sets the message in every case, so the caller needs no default of its own.
    int64_t MapCurlError(CURLcode code, const char** message)
    {
        switch (code)
        {
            case CURLE_OPERATION_TIMEDOUT:
                *message = "The request timed out.";
                return kWWWErrorTimedOut;
            // After a cancel the report gate is shut and this code goes nowhere. It reaches the
            // sink when the end of the process made the progress callback stop a transfer that
            // nobody had cancelled.
            case CURLE_ABORTED_BY_CALLBACK:
                *message = "cancelled";
                return kWWWErrorCancelled;
            // Shares its text with the next case; the two differ in the code alone.
            case CURLE_URL_MALFORMAT:
                *message = "unsupported URL";
                return kWWWErrorBadURL;
            case CURLE_UNSUPPORTED_PROTOCOL:
                *message = "unsupported URL";
                return kWWWErrorUnsupportedURL;
            case CURLE_COULDNT_RESOLVE_HOST:
                *message = "A server with the specified hostname could not be found.";
                return kWWWErrorCannotFindHost;
            case CURLE_COULDNT_CONNECT:
                *message = "Could not connect to the server.";
                return kWWWErrorCannotConnectToHost;
            case CURLE_SEND_ERROR:
            case CURLE_RECV_ERROR:
            case CURLE_GOT_NOTHING:
            case CURLE_PARTIAL_FILE:
                *message = "The network connection was lost.";
                return kWWWErrorNetworkConnectionLost;
            case CURLE_TOO_MANY_REDIRECTS:
                *message = "too many HTTP redirects";
                return kWWWErrorTooManyRedirects;
            case CURLE_FILE_COULDNT_READ_FILE:
                *message = "The requested URL was not found on this server.";
                return kWWWErrorFileDoesNotExist;
            case CURLE_PEER_FAILED_VERIFICATION:
                *message = "The certificate for this server is invalid.";
                return kWWWErrorServerCertificateUntrusted;
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_SSL_ENGINE_NOTFOUND:
            case CURLE_SSL_ENGINE_SETFAILED:
            case CURLE_SSL_CERTPROBLEM:
            case CURLE_SSL_CIPHER:
            case CURLE_SSL_CACERT_BADFILE:
            case CURLE_SSL_SHUTDOWN_FAILED:
            case CURLE_SSL_CRL_BADFILE:
            case CURLE_SSL_ISSUER_ERROR:
                *message = "An SSL error has occurred and a secure connection to the server cannot be made.";
                return kWWWErrorSecureConnectionFailed;
            // A callback that refuses data makes libcurl fail with a write error, which would land
            // here. RunTransfer therefore looks at the refusal first and reports its more exact
            // reason.
            default:
                *message = "The operation couldn't be completed.";
                return kWWWErrorUnknown;
        }
    }

    const char kHttpWarning[] =
        "You are using download over http. Currently morva adds NSAllowsArbitraryLoads to Info.plist to simplify "
        "transition, but it will be removed soon. Please consider updating to https.";
}

// [SECTION] Hosts and their share of the workers
namespace
{
    // Requests by host (scheme, host and port): at most LimitFor(queue) of one host run at
    // once; the host's further requests wait here, off the queue and holding no worker, in the
    // order they started. A cancelled request that waits goes to its queue at once, without a
    // slot, and ends there unsent.
    struct HostJob
    {
        void (*run)(void*);
        // Also the job's identity: Unpark finds a waiting request by comparing this pointer.
        void* data;
        OperationQueue* queue;
        // Points into the connection's transfer state, which the reference taken in
        // StartConnection keeps alive until the job has run.
        std::atomic<bool>* holdsSlot;
    };

    // A queue of 20 workers gives a host 10; a queue of 1 gives 1 / 2 = 0, which is raised to 1. A
    // limit of zero would park a host's first request with nothing running that could ever wake
    // it.
    int WebQueueHostShare()
    {
        const int share = s_WebQueue != nullptr ? s_WebQueue->GetMaxConcurrent() / kHostShareDivisor : 1;
        return share > 0 ? share : 1;
    }

    // The managed web client's per-host limit once it has set one; on the web queue also the
    // host's share of the workers. File URLs have no share: a local read never hangs.
    int LimitFor(const OperationQueue* queue)
    {
        // Read afresh at each decision, so a changed limit applies from the next Submit or Leave.
        // On a web queue with a share of 10, a managed limit of 6 gives 6, a limit of 50 gives 10,
        // and zero or less counts as not set. On the file queue a managed limit applies by itself.
        const int32_t managed = ServicePointManagerConnectionLimit();
        const int share = queue == s_WebQueue ? WebQueueHostShare() : 0x7fffffff;
        return managed > 0 && managed < share ? managed : share;
    }

    class HostScheduler
    {
    public:
        // Never destroyed: an aborted request's worker may still leave it while the process ends.
        static HostScheduler& Get()
        {
            static HostScheduler* scheduler = new HostScheduler();
            return *scheduler;
        }

        // Either takes a slot and dispatches at once or parks the job. A parked job always has a
        // running request of its host ahead of it, because limits are at least 1; that request's
        // Leave is what wakes it.
        void Submit(const std::string& host, const HostJob& job)
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                Host& state = m_Hosts[host];
                // The test for parked jobs keeps the order: if the limit has just been raised, a
                // newcomer would otherwise overtake requests that have waited longer.
                if (!state.parked.empty() || state.running >= LimitFor(job.queue))
                {
                    state.parked.push_back(job);
                    return;
                }
                ++state.running;
            }
            // Outside the lock, because during clean-up Dispatch runs the transfer on this thread,
            // and its end calls Leave, which takes the same non-recursive mutex.
            Dispatch(job, true);
        }

        // A request that held a slot of the host ended: the next waiting ones run, as the
        // limit (which the managed side may have changed) allows.
        void Leave(const std::string& host)
        {
            // Jobs are picked under the lock and dispatched after it is released, for the same
            // reason as in Submit.
            std::vector<HostJob> ready;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                auto found = m_Hosts.find(host);
                if (found == m_Hosts.end())
                    return;
                Host& state = found->second;
                --state.running;
                // One departure may wake several. With 2 running and 3 parked, Leave brings the
                // count to 1; a limit of 2 lets one job go, while a limit raised to 4 lets all
                // three go. If the limit was lowered, none may go until enough requests have
                // ended.
                while (!state.parked.empty() && state.running < LimitFor(state.parked.front().queue))
                {
                    ready.push_back(state.parked.front());
                    state.parked.pop_front();
                    ++state.running;
                }
                // Idle hosts leave the map, so it does not grow with the number of hosts ever
                // contacted. Submit makes the entry again when needed.
                if (state.running <= 0 && state.parked.empty())
                    m_Hosts.erase(found);
            }
            for (const HostJob& job : ready)
                Dispatch(job, true);
        }

        // Has no effect unless the job is still parked. A cancel and StartConnection may both call
        // it for one request; the removal under the lock lets just one of them dispatch it.
        void Unpark(const std::string& host, void* data)
        {
            HostJob job = {};
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                auto found = m_Hosts.find(host);
                if (found == m_Hosts.end())
                    return;
                std::deque<HostJob>& parked = found->second.parked;
                auto it = parked.begin();
                while (it != parked.end() && it->data != data)
                    ++it;
                if (it == parked.end())
                    return;
                job = *it;
                parked.erase(it);
            }
            // Dispatched without a slot, so the running count stays as it is and the transfer will
            // not call Leave. The host's limit may be passed by such a request because it ends
            // without sending anything.
            Dispatch(job, false);
        }

    private:
        struct Host
        {
            // Counts slots handed out, which includes jobs that sit in a queue and have not
            // reached a worker yet.
            int running = 0;
            std::deque<HostJob> parked;
        };
        // Once the clean-up has begun, a transfer runs on the thread that hands it over (it
        // ends at its first progress call): a worker started after the drain would still be
        // running when the memory manager lets the main thread go.
        static void Dispatch(const HostJob& job, bool withSlot)
        {
            // Must come before the hand-over: a worker may run the job to its end at once, and
            // would then find no slot to give back.
            job.holdsSlot->store(withSlot);
            {
                Mutex::AutoLock lock(EnqueueLock());
                if (!s_ProcessEnding.load())
                {
                    job.queue->AddOperation(job.run, job.data);
                    return;
                }
            }
            // Run after EnqueueLock is released, since a transfer may take a while and other
            // threads need the lock to learn that the process is ending. When it ends, its Leave
            // may dispatch the next waiting job on this same thread.
            job.run(job.data);
        }

        std::mutex m_Mutex;
        std::map<std::string, Host> m_Hosts;
    };

    // "scheme://host:port" of a URL (never its path or query, so that it may be logged);
    // "(unparsed)" when curl cannot parse it.
    std::string HostKey(const std::string& url)
    {
        std::string key = "(unparsed)";
        if (CURLU* parsed = curl_url())
        {
            char* text = nullptr;
            // Schemes that libcurl cannot transfer are still accepted here, so they get a key of
            // their own instead of sharing the "(unparsed)" one with broken URLs.
            if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
                curl_url_get(parsed, CURLUPART_URL, &text, 0) == CURLUE_OK)
            {
                char* scheme = nullptr;
                char* host = nullptr;
                char* port = nullptr;
                curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0);
                curl_url_get(parsed, CURLUPART_HOST, &host, 0);
                // Asking for the default port makes an https URL without a port and one that names
                // 443 share a key, and with it one limit.
                curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
                key = std::string(scheme != nullptr ? scheme : "") + "://" + (host != nullptr ? host : "") + ":" + (port != nullptr ? port : "");
                curl_free(scheme);
                curl_free(host);
                curl_free(port);
            }
            curl_free(text);
            curl_url_cleanup(parsed);
        }
        return key;
    }
}

// [SECTION] The connection delegate
MorvaWWWConnectionDelegate::MorvaWWWConnectionDelegate() : m_Transfer(new WWWConnectionTransfer)
{
}

// Reached through Release when the last reference goes, so no worker is still using the request or
// the transfer state.
MorvaWWWConnectionDelegate::~MorvaWWWConnectionDelegate()
{
    delete m_Request;
    delete m_Transfer;
}

MorvaWWWConnectionDelegate* MorvaWWWConnectionDelegate::NewDelegateWithCStringURL(const char* url, void* udata)
{
    return NewDelegateWithURL(url, udata, nullptr);
}

// The class comes from a setting by name. A name that is not a delegate class is reported as an
// assertion and the plain delegate is used if execution goes on. The caller receives a reference
// that Release gives back.
MorvaWWWConnectionDelegate* MorvaWWWConnectionDelegate::NewDelegateWithURL(const char* url, void* udata, const WebRequestReportSink* sink)
{
    const std::string name = CopySettings().delegateClassName;
    ClassKind kind = FindClass(name);
    if (kind != kKindDelegate && kind != kKindSelfSignedDelegate)
    {
        HostHandleAssertionFailure("+[MorvaWWWConnectionDelegate newDelegateWithURL:udata:]", "Classes/Morva/WWWConnection", 94,
                                   "You MUST subclass MorvaWWWConnectionDelegate");
        kind = kKindDelegate;
    }
    MorvaWWWConnectionDelegate* d = kind == kKindSelfSignedDelegate ? new MorvaWWWConnectionSelfSignedCertDelegate : new MorvaWWWConnectionDelegate;
    d->InitWithURL(url, udata, sink);
    return d;
}

// A wrong provider name is reported, but the default provider builds the request either way. The
// caller owns the result.
WWWURLRequest* MorvaWWWConnectionDelegate::NewRequestForHTTPMethod(const char* method, const char* url, const WWWHeaderFields* headers)
{
    const std::string name = CopySettings().requestProviderClassName;
    if (FindClass(name) != kKindProvider)
        HostHandleAssertionFailure("+[MorvaWWWConnectionDelegate newRequestForHTTPMethod:url:headers:]", "Classes/Morva/WWWConnection", 107,
                                   "You MUST implement MorvaWWWRequestProvider protocol");
    static const MorvaWWWRequestDefaultProvider s_Provider;
    return s_Provider.AllocRequestForHTTPMethod(method, url, headers);
}

void MorvaWWWConnectionDelegate::InitWithURL(const char* url, void* udata, const WebRequestReportSink* sink)
{
    m_RetryCount = 0;
    m_URL = ExtractUserPassFromUrl(url);
    m_Udata = udata;
    if (sink != nullptr)
    {
        // A sink of its own is copied and takes precedence. Without one, the process-wide sink of
        // this moment is copied under the lock, so its callbacks and the flag belong together.
        m_Sink = *sink;
        m_HasSink = true;
    }
    else
    {
        Mutex::AutoLock lock(SettingsLock());
        m_Sink = s_TransportSink;
        m_HasSink = s_HasTransportSink;
    }
    if (StartsWithNoCase(m_URL, "http:"))
        WarningString(kHttpWarning);
}

// Splits the credentials off and returns the URL without them: "u:p@host/x" after the scheme
// becomes "host/x". They are kept decoded, so "p%40w" is stored as "p@w". A URL that does not
// parse, or that names no user, comes back exactly as given.
std::string MorvaWWWConnectionDelegate::ExtractUserPassFromUrl(const char* url)
{
    m_HasUser = false;
    m_User.clear();
    m_Password.clear();
    const std::string text = url != nullptr ? url : "";
    CURLU* parsed = curl_url();
    if (parsed == nullptr || curl_url_set(parsed, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    {
        // Also reached with a null handle, which curl_url_cleanup accepts.
        curl_url_cleanup(parsed);
        return text;
    }
    std::string result = text;
    char* user = nullptr;
    if (curl_url_get(parsed, CURLUPART_USER, &user, CURLU_URLDECODE) == CURLUE_OK && user != nullptr)
    {
        m_HasUser = true;
        m_User = user;
        char* password = nullptr;
        if (curl_url_get(parsed, CURLUPART_PASSWORD, &password, CURLU_URLDECODE) == CURLUE_OK && password != nullptr)
            m_Password = password;
        curl_free(password);
        // With both parts removed, the address given to libcurl carries no credentials, so the
        // first attempt goes out without them; RunTransfer supplies them after a basic challenge.
        curl_url_set(parsed, CURLUPART_USER, nullptr, 0);
        curl_url_set(parsed, CURLUPART_PASSWORD, nullptr, 0);
        char* rebuilt = nullptr;
        if (curl_url_get(parsed, CURLUPART_URL, &rebuilt, 0) == CURLUE_OK && rebuilt != nullptr)
            result = rebuilt;
        curl_free(rebuilt);
    }
    curl_free(user);
    curl_url_cleanup(parsed);
    return result;
}

// Takes ownership and frees the previous request. Not to be called once the transfer runs, because
// RunTransfer works on the request by reference.
void MorvaWWWConnectionDelegate::SetRequest(WWWURLRequest* request)
{
    delete m_Request;
    m_Request = request;
    // Without a request nothing will ever signal the end, so the connection counts as ended and
    // Wait returns at once.
    m_RequestEnded.store(request == nullptr);
}

std::string MorvaWWWConnectionDelegate::GetResponseHeader() const
{
    return m_ResponseHeader;
}

void MorvaWWWConnectionDelegate::Retain()
{
    m_References.fetch_add(1);
}

void MorvaWWWConnectionDelegate::Release()
{
    // fetch_sub gives the count before the subtraction, so 1 means that this was the last
    // reference. The object must not be touched after this call.
    if (m_References.fetch_sub(1) == 1)
        delete this;
}

bool MorvaWWWConnectionDelegate::HandleAuthenticationChallenge(WWWChallengeKind)
{
    // False means the class did not deal with the challenge itself; EndOfHeaders then counts it
    // and RunTransfer decides whether to answer with the URL's credentials.
    return false;
}

// Accepting server trust here relaxes nothing: RunTransfer turns on libcurl's checks of
// certificate and host name for both delegate classes. Other challenges go to the base class.
bool MorvaWWWConnectionSelfSignedCertDelegate::HandleAuthenticationChallenge(WWWChallengeKind kind)
{
    // The default evaluation is libcurl's own check against the trusted authorities.
    if (kind == kWWWChallengeServerTrust)
        return true;
    return MorvaWWWConnectionDelegate::HandleAuthenticationChallenge(kind);
}

void MorvaWWWConnectionDelegate::EndRequest()
{
    // The flag changes under the waiter's lock. Otherwise the change and its notification could
    // fall between a waiter's test of the flag and its going to sleep, and it would sleep on.
    // Calling this more than once is harmless.
    std::lock_guard<std::mutex> guard(m_Transfer->conditionLock);
    m_RequestEnded.store(true);
    m_Transfer->condition.notify_all();
}

void MorvaWWWConnectionDelegate::Wait()
{
    std::unique_lock<std::mutex> guard(m_Transfer->conditionLock);
    // The predicate handles both an end that came before the wait and spurious wake-ups.
    m_Transfer->condition.wait(guard, [this] { return m_RequestEnded.load(); });
}

// Once this returns, no further report begins. It does not wait for the transfer itself, which
// stops at its next callback and may still be on a worker.
void MorvaWWWConnectionDelegate::CancelConnection()
{
    {
        // Closing the gate under its lock: a report in progress on a worker finishes first.
        Mutex::AutoLock lock(m_Transfer->reportLock);
        m_ConnectionCancelled.store(true);
    }
    // One that waits for its host goes to its queue now and ends there unsent.
    if (m_ConnectionStarted.load())
        HostScheduler::Get().Unpark(m_Transfer->hostKey, this);
}

// Wakes the waiters first and then closes the gate, so a waiter does not have to sit through a
// report in progress.
void MorvaWWWConnectionDelegate::Abort()
{
    EndRequest();
    CancelConnection();
}

// The reverse order of Abort: the gate is shut before a waiter wakes, so whoever was waiting gets
// no report after that.
void MorvaWWWConnectionDelegate::Cleanup()
{
    CancelConnection();
    EndRequest();
}

void MorvaWWWConnectionDelegate::Start(const void* body, uint64_t bodyLength, bool blocking, uint32_t timeoutSeconds)
{
    // A second start is ignored, as is one without a request; a finished connection cannot be used
    // again.
    if (m_Request == nullptr || m_ConnectionStarted.load())
        return;
    if (body != nullptr && bodyLength != 0)
    {
        // The body is copied, so the caller may free its buffer on return. A null or empty body
        // leaves the request's own body as it was.
        m_Request->body.assign((const uint8_t*)body, (const uint8_t*)body + bodyLength);
        m_Request->SetHeader("Content-Length", std::to_string(bodyLength));
    }
    m_Request->timeoutSeconds = timeoutSeconds;
    MakeQueues();
    // Set before the start: a fast redirect must not be followed.
    m_ManuallyHandleRedirect = blocking;
    // Needs the queues made and the redirect mode and time-out set, since the transfer may be
    // under way on a worker before this returns.
    StartConnection();
    if (blocking)
        Wait();
}

// Takes the queue's reference and submits the request. One that was cancelled beforehand is marked
// as started and never queued, so no later Start can send it.
void MorvaWWWConnectionDelegate::StartConnection()
{
    if (!m_ConnectionCancelled.load() && m_Request != nullptr)
    {
        WWWConnectionTransfer& t = *m_Transfer;
        t.isFile = StartsWithNoCase(m_Request->url, "file:");
        // Written before the started flag is set: CancelConnection reads the key only after seeing
        // that flag.
        t.hostKey = HostKey(m_URL);
        Retain();  // the queue's reference, released when the transfer ends
        // Started first: a cancel from now on finds the request if it waits for its host.
        m_ConnectionStarted.store(true);
        HostScheduler::Get().Submit(t.hostKey, {&MorvaWWWConnectionDelegate::RunOnQueue, this, t.isFile ? s_FileQueue : s_WebQueue, &t.holdsHostSlot});
        // A cancel that fell between setting the started flag and the parking inside Submit found
        // nothing to unpark. This second look catches it, so the request does not wait for a slot
        // it no longer needs.
        if (m_ConnectionCancelled.load())
            HostScheduler::Get().Unpark(t.hostKey, this);  // a cancel that came meanwhile
        return;
    }
    m_ConnectionStarted.store(true);
}

void MorvaWWWConnectionDelegate::RunOnQueue(void* self)
{
    MorvaWWWConnectionDelegate* d = static_cast<MorvaWWWConnectionDelegate*>(self);
    d->RunTransfer();
    // Gives back the reference taken in StartConnection. If the creator has already let go, this
    // deletes the connection.
    d->Release();
}

namespace
{
    // The Location of a response resolved against the URL that answered it.
    std::string AbsoluteTarget(CURL* easy, const std::string& location)
    {
        char* base = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &base);
        CURLU* url = curl_url();
        // If there is no base address or a step fails, the Location is returned as it came.
        std::string result = location;
        char* resolved = nullptr;
        // Setting a second URL on a handle that already holds one resolves it against the first:
        // "c" against a base path of "/a/b" gives "/a/c", while an absolute address replaces the
        // base.
        if (url != nullptr && base != nullptr && curl_url_set(url, CURLUPART_URL, base, 0) == CURLUE_OK &&
            curl_url_set(url, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK &&
            curl_url_get(url, CURLUPART_URL, &resolved, 0) == CURLUE_OK && resolved != nullptr)
            result = resolved;
        curl_free(resolved);
        curl_url_cleanup(url);
        return result;
    }

    // Gives 0 for a missing, empty or non-numeric text, so 0 means unknown to the callers. Reading
    // stops at the first character that is no digit: a field sent twice and joined as "5, 5" still
    // gives 5. A number too large for the type becomes its maximum and so exceeds any smaller body
    // limit.
    uint64_t ParseLength(const std::string* text)
    {
        if (text == nullptr || text->empty())
            return 0;
        char* end = nullptr;
        const unsigned long long value = strtoull(text->c_str(), &end, 10);
        return end != text->c_str() ? (uint64_t)value : 0;
    }

    // The error a refused request reports, with the one warning that names the host and the limit.
    int64_t RefusalError(const WWWConnectionTransfer& t, const char** message)
    {
        const char* host = t.hostKey.c_str();
        switch (t.refusal)
        {
            case WWWConnectionTransfer::kHeadersTooLarge:
                WarningString(Format("The web request to %s failed: the response had more than %u header lines or %u header bytes", host,
                                     (unsigned)kWWWMaxResponseHeaderCount, (unsigned)kWWWMaxResponseHeaderBytes).c_str());
                *message = "The server's response headers are too large.";
                return kWWWErrorBadServerResponse;
            case WWWConnectionTransfer::kBodyTooLarge:
                WarningString(Format("The web request to %s failed: the response body is larger than its limit of %llu bytes", host,
                                     (unsigned long long)t.bodyLimit).c_str());
                *message = "The response body is larger than the request's limit.";
                return kWWWErrorDataLengthExceedsMaximum;
            case WWWConnectionTransfer::kInsecureRedirect:
            default:
                WarningString(Format("The web request to %s failed: it must stay on https and was redirected elsewhere", host).c_str());
                *message = "The redirect leaves https; this request must stay on https.";
                return kWWWErrorSecureConnectionRequired;
        }
    }

    // Which time-out ended a request, for the one line the log gets about it.
    void WarnTimedOut(const WWWConnectionTransfer& t, const WWWConnectionSettings& settings, uint32_t requestSeconds)
    {
        // Stays 0 when no connection was made, which is how the connect time-out is recognised
        // below. The handle must still be alive, so this runs before the clean-up of the transfer.
        curl_off_t connected = 0;
        curl_easy_getinfo(t.easy, CURLINFO_CONNECT_TIME_T, &connected);
        curl_off_t total = 0;
        curl_easy_getinfo(t.easy, CURLINFO_TOTAL_TIME_T, &total);
        // Zero and 0xffffffff both stand for no time limit of the request's own, as in
        // RunTransfer.
        const bool ownTimeout = requestSeconds != 0xffffffffu && requestSeconds != 0;
        const char* host = t.hostKey.c_str();
        // libcurl reports every kind of time-out with one code, so the cause is worked out from
        // the times. The total is in microseconds: a limit of 30 s is blamed from 30,000,000 on.
        // This test comes first, as a request may use up its own limit before it connects.
        if (ownTimeout && total >= (curl_off_t)requestSeconds * 1000000)
            WarningString(Format("The web request to %s timed out: it took longer than its %u s", host, (unsigned)requestSeconds).c_str());
        else if (connected == 0 && settings.connectTimeoutSeconds != 0)
            WarningString(Format("The web request to %s timed out: no connection within %u s", host, (unsigned)settings.connectTimeoutSeconds).c_str());
        else
            WarningString(Format("The web request to %s timed out: nothing arrived for %u s", host, (unsigned)settings.idleTimeoutSeconds).c_str());
    }

    // A certificate the transport does not trust: one line per host and authorities file,
    // naming the shell setting that chooses the authorities (every later request to the host
    // fails the same way; the log is not flooded).
    std::mutex s_UntrustedHostsLock;
    std::set<std::string> s_UntrustedHostsWarned;

    void WarnUntrusted(const WWWConnectionTransfer& t, const WWWConnectionSettings& settings, CURLcode result)
    {
        {
            std::lock_guard<std::mutex> guard(s_UntrustedHostsLock);
            // insert reports false when the pair is already present. With the authorities file in
            // the key, a host is named again after the setting changes.
            if (!s_UntrustedHostsWarned.insert(t.hostKey + "|" + settings.caFile).second)
                return;
        }
        const char* host = t.hostKey.c_str();
        if (result == CURLE_SSL_CACERT_BADFILE)
            WarningString(Format("The web request to %s failed: trustedCaFile %s does not read as certificate authorities (PEM)", host,
                                 settings.caFile.c_str())
                              .c_str());
        else if (settings.caFile.empty())
            WarningString(Format("The certificate of %s is not trusted: name its authority's PEM file as trustedCaFile in ShellSettings.json", host)
                              .c_str());
        else
            WarningString(Format("The certificate of %s is not trusted by trustedCaFile %s", host, settings.caFile.c_str()).c_str());
    }
}

// Performs the request on the calling thread and reports its outcome. Unless a cancel closed the
// gate or a manual redirect ended it, an attached sink gets an error if there was one and then the
// finish. Whatever the path, a held host slot is returned and EndRequest is called, as parked
// requests and waiting callers depend on both.
void MorvaWWWConnectionDelegate::RunTransfer()
{
    WWWConnectionTransfer& t = *m_Transfer;
    // One copy serves the whole transfer, so a change made meanwhile cannot mix old and new
    // limits.
    const WWWConnectionSettings settings = CopySettings();
    std::call_once(s_CurlOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    struct Hooks
    {
        // End of one response's headers: report it, or handle a challenge or a manual redirect.
        static bool EndOfHeaders(MorvaWWWConnectionDelegate& d)
        {
            // Returning false makes Header return 0, which libcurl takes as a failure and stops
            // the transfer. The reason is left in the transfer state for RunTransfer to read.
            WWWConnectionTransfer& t = *d.m_Transfer;
            if (t.hopStatus >= 100 && t.hopStatus < 200)
                return true;  // an interim answer (100 Continue)
            // A temporary request, used for its lookup of fields without regard to case.
            WWWURLRequest fields;
            fields.headers = t.hopHeaders;
            // The value has to begin with "basic", so when several such fields were joined the
            // first one decides. A 401 with another scheme goes on as an ordinary response and is
            // reported with its status.
            if (t.hopStatus == 401 && fields.FindHeader("WWW-Authenticate") != nullptr &&
                StartsWithNoCase(*fields.FindHeader("WWW-Authenticate"), "basic"))
            {
                if (d.HandleAuthenticationChallenge(kWWWChallengeHTTPBasic))
                    return true;
                // The first challenge makes the count 1, which RunTransfer still answers. If the
                // server rejects the credentials, the second makes it 2 and the request is given
                // up.
                ++d.m_RetryCount;
                t.challenged = true;
                return false;  // the body of the challenge is not the answer
            }
            const bool redirect = t.hopStatus >= 300 && t.hopStatus < 400 && fields.FindHeader("Location") != nullptr;
            // The Location is resolved first: a relative one on an https page stays on https and
            // must not be refused for lacking the scheme.
            if (redirect && t.httpsOnly && !StartsWithNoCase(AbsoluteTarget(t.easy, *fields.FindHeader("Location")), "https:"))
            {
                t.refusal = WWWConnectionTransfer::kInsecureRedirect;
                return false;
            }
            // A redirect's own body is not the answer, so its length is not held against the
            // limit. A body of unknown length passes here and is checked block by block in Write.
            if (!redirect && t.bodyLimit != 0 && ParseLength(fields.FindHeader("Content-Length")) > t.bodyLimit)
            {
                t.refusal = WWWConnectionTransfer::kBodyTooLarge;  // announced: refused before a byte is kept
                return false;
            }
            if (d.m_ManuallyHandleRedirect && redirect)
            {
                // The target is made absolute before the report, because the caller is to follow
                // it and has no further access to the address that answered.
                fields.SetHeader("Location", AbsoluteTarget(t.easy, *fields.FindHeader("Location")));
                t.hopHeaders = fields.headers;
                // The order matters: the report needs the gate open, so it comes before the
                // cancel, and a blocked Start wakes when the response is already stored. The
                // cancel then shuts out reports from the rest of this transfer.
                HandleResponse(d);
                t.stoppedAtRedirect = true;
                d.EndRequest();
                d.CancelConnection();
                return false;
            }
            // A redirect that libcurl follows is reported like any other response, so a sink may
            // receive several responses for one request, with the final answer last.
            HandleResponse(d);
            return true;
        }

        static void HandleResponse(MorvaWWWConnectionDelegate& d)
        {
            WWWConnectionTransfer& t = *d.m_Transfer;
            d.m_Status = t.hopStatus;
            std::string text;
            text.reserve(1024);
            char line[64];
            // The line always says HTTP/1.1 and uses our own status text, whatever version and
            // phrase the server sent, so the text has one form: "Status: HTTP/1.1 200 OK", then a
            // "name: value" line for each field.
            snprintf(line, sizeof(line), "Status: HTTP/1.1 %d ", (int)d.m_Status);
            text += line;
            text += WWWStatusText(d.m_Status);
            text += "\n";
            for (const auto& field : t.hopHeaders)
                text += field.first + ": " + field.second + "\n";
            d.m_ResponseHeader = text;
            WWWURLRequest fields;
            fields.headers = t.hopHeaders;
            const uint64_t length = ParseLength(fields.FindHeader("Content-Length"));
            // Zero tells the sink that the length is not known. A 3xx gives zero too, since its
            // length describes the redirect's body and not the answer's.
            d.m_EstimatedLength = length >= 1 && !(d.m_Status >= 300 && d.m_Status <= 399) ? length : 0;
            // Starts again with each response, so bytes of an earlier hop do not count towards
            // this one's limit.
            d.m_DataReceived = 0;
            Mutex::AutoLock lock(t.reportLock);
            if (!t.Report(d))
                return;
            // A status of 400 or more is reported as an error and then as a response too; the
            // transfer goes on and the error page's body still reaches the sink.
            if (d.m_Status >= 400 && d.m_Sink.reportError != nullptr)
                d.m_Sink.reportError(d.m_Udata, d.m_Status, WWWStatusText(d.m_Status));
            if (d.m_Sink.reportResponse != nullptr)
                d.m_Sink.reportResponse(d.m_Udata, d.m_Status, d.m_EstimatedLength, d.m_ResponseHeader.c_str());
            t.responseReported = true;
        }

        // A local file has no status line, so a response of 200 with no header text is made up for
        // it. libcurl gives a negative size when it does not know it, which becomes 0.
        static void FileResponse(MorvaWWWConnectionDelegate& d)
        {
            WWWConnectionTransfer& t = *d.m_Transfer;
            curl_off_t size = 0;
            curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
            d.m_Status = 200;
            d.m_EstimatedLength = size > 0 ? (uint64_t)size : 0;
            d.m_DataReceived = 0;
            t.responseReported = true;
            Mutex::AutoLock lock(t.reportLock);
            if (t.Report(d) && d.m_Sink.reportResponse != nullptr)
                d.m_Sink.reportResponse(d.m_Udata, 200, d.m_EstimatedLength, nullptr);
        }

        static size_t Header(char* data, size_t size, size_t count, void* user)
        {
            // The callback must return the number of bytes it was given; anything else makes
            // libcurl end the transfer.
            MorvaWWWConnectionDelegate& d = *static_cast<MorvaWWWConnectionDelegate*>(user);
            WWWConnectionTransfer& t = *d.m_Transfer;
            const size_t bytes = size * count;
            std::string line(data, bytes);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            // A status line opens a new response, so everything gathered for the previous hop is
            // dropped and the limits start afresh. "HTTP/1.1 404 Not Found" gives 404; a line
            // without a space gives 0.
            if (StartsWithNoCase(line, "HTTP/"))
            {
                const size_t space = line.find(' ');
                t.hopStatus = space != std::string::npos ? strtol(line.c_str() + space + 1, nullptr, 10) : 0;
                t.hopHeaders.clear();
                t.hopIndex.clear();
                t.hopLines = 0;
                t.hopHeaderBytes = bytes;
                t.inHeaders = true;
                t.challenged = false;
                return bytes;
            }
            if (!t.inHeaders)
                return bytes;
            if (line.empty())
            {
                t.inHeaders = false;
                return EndOfHeaders(d) ? bytes : 0;
            }
            t.hopHeaderBytes += bytes;
            // The count is raised before the comparison, so exactly the permitted number of lines
            // passes and the next one is refused. The status line counts towards the bytes but not
            // the lines.
            if (++t.hopLines > kWWWMaxResponseHeaderCount || t.hopHeaderBytes > kWWWMaxResponseHeaderBytes)
            {
                t.refusal = WWWConnectionTransfer::kHeadersTooLarge;
                return 0;
            }
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                return bytes;
            std::string name = line.substr(0, colon);
            size_t begin = colon + 1;
            while (begin < line.size() && (line[begin] == ' ' || line[begin] == '\t'))
                ++begin;
            // Repeated fields join into one, as a dictionary of fields holds them.
            std::string key = name;
            // The cast to unsigned char is needed because tolower is undefined for negative
            // values, which bytes above 127 may give.
            for (char& c : key)
                c = (char)tolower((unsigned char)c);
            const auto found = t.hopIndex.find(key);
            if (found != t.hopIndex.end())
            {
                // The first spelling of the name stays: "Vary: a" followed by "vary: b" becomes
                // one field "Vary" with the value "a, b". The index spares a search through all
                // fields for each line.
                std::string& joined = t.hopHeaders[found->second].second;
                joined.append(", ").append(line, begin, std::string::npos);
                return bytes;
            }
            // The index entry is made before the field is appended, while size() is still the
            // position the field will get.
            t.hopIndex.emplace(std::move(key), t.hopHeaders.size());
            t.hopHeaders.emplace_back(std::move(name), line.substr(begin));
            return bytes;
        }

        static size_t Write(char* data, size_t size, size_t count, void* user)
        {
            MorvaWWWConnectionDelegate& d = *static_cast<MorvaWWWConnectionDelegate*>(user);
            WWWConnectionTransfer& t = *d.m_Transfer;
            const size_t bytes = size * count;
            // The block is accepted and dropped, so a challenge's body never reaches the sink as
            // if it were the answer.
            if (t.challenged)
                return bytes;
            if (t.isFile && !t.responseReported)
                FileResponse(d);
            // Tested before the block is passed on, so the sink never receives more than the
            // limit. With a limit of 100 and 90 bytes received, a block of 20 is refused whole and
            // the sink keeps its 90. File URLs have no limit here.
            if (t.bodyLimit != 0 && d.m_DataReceived + bytes > t.bodyLimit)
            {
                t.refusal = WWWConnectionTransfer::kBodyTooLarge;
                return 0;
            }
            d.m_DataReceived += bytes;
            Mutex::AutoLock lock(t.reportLock);
            // A closed gate stops the transfer at this block, without waiting for the next
            // progress call.
            if (!t.Report(d))
                return 0;
            if (d.m_Sink.reportData != nullptr)
                d.m_Sink.reportData(d.m_Udata, data, bytes, d.m_EstimatedLength);
            return bytes;
        }

        // libcurl also calls this while no data moves, so a cancel or the end of the process is
        // noticed on a stalled connection. A non-zero result ends the transfer as aborted by
        // callback.
        static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
        {
            MorvaWWWConnectionDelegate& d = *static_cast<MorvaWWWConnectionDelegate*>(user);
            WWWConnectionTransfer& t = *d.m_Transfer;
            if (d.m_ConnectionCancelled.load() || s_ProcessEnding.load())
                return 1;
            if (ulnow > 0 && (uint64_t)ulnow != t.lastSent)
            {
                t.lastSent = (uint64_t)ulnow;
                Mutex::AutoLock lock(t.reportLock);
                if (t.Report(d) && d.m_Sink.reportSent != nullptr)
                    d.m_Sink.reportSent(d.m_Udata, (uint64_t)ulnow, ultotal > 0 ? (uint64_t)ultotal : 0);
            }
            return 0;
        }
    };

    CURL* easy = curl_easy_init();
    // Without a handle there is no transfer, but the error and the finish are still reported, the
    // slot returned and the waiters woken.
    if (easy == nullptr)
    {
        Mutex::AutoLock lock(t.reportLock);
        if (t.Report(*this) && m_Sink.reportError != nullptr)
            m_Sink.reportError(m_Udata, kWWWErrorUnknown, "The operation couldn't be completed.");
        if (t.Report(*this) && m_Sink.reportFinished != nullptr)
            m_Sink.reportFinished(m_Udata);
        if (t.holdsHostSlot.exchange(false))
            HostScheduler::Get().Leave(t.hostKey);
        EndRequest();
        return;
    }
    t.easy = easy;
    const WWWURLRequest& request = *m_Request;
    curl_slist* headerList = nullptr;
    for (const auto& field : request.headers)
    {
        if (EqualsNoCase(field.first, "Content-Length"))
            continue;  // libcurl sends the body's length itself
        headerList = curl_slist_append(headerList, (field.first + ": " + field.second).c_str());
    }
    // A header name with nothing after the colon removes the field libcurl would add itself, so a
    // larger body is sent without first waiting for a "100 Continue".
    headerList = curl_slist_append(headerList, "Expect:");
    curl_easy_setopt(easy, CURLOPT_URL, m_URL.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
    // Keeps libcurl from using signals for its time-outs, which is required when transfers run on
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Hooks::Header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Hooks::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // Progress is off by default; without this line the function below would not be called and a
    // stalled transfer could not be cancelled.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Hooks::Progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // A blocking request gets its redirect back as the result, handled in EndOfHeaders. Others are
    // followed for at most 16 redirects and then fail with the too-many-redirects error.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, m_ManuallyHandleRedirect ? 0L : 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    t.httpsOnly = request.httpsOnly;
    // The file scheme is left out, so a server's redirect cannot lead to a local file. For an
    // https-only request EndOfHeaders refuses the redirect first, with an error of its own.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, t.httpsOnly ? "https" : "http,https");
    if (!t.isFile)
    {
        // The request's own limit takes precedence over the one from the settings; zero in both
        // means none.
        t.bodyLimit = request.maxBodyBytes != 0 ? request.maxBodyBytes : settings.maxBodyBytes;
        if (settings.connectTimeoutSeconds != 0)
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, (long)settings.connectTimeoutSeconds);
        if (settings.idleTimeoutSeconds != 0)
        {
            // Less than a byte a second for that long: nothing is moving either way.
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, (long)settings.idleTimeoutSeconds);
        }
    }
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, settings.caFile.c_str());
    // The value is capped because long has 32 bits on some platforms: 3,000,000,000 seconds
    // becomes 2,147,483,647 instead of turning negative.
    if (request.timeoutSeconds != 0xffffffffu && request.timeoutSeconds != 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, (long)(request.timeoutSeconds > 0x7fffffffu ? 0x7fffffffu : request.timeoutSeconds));
    // Tells libcurl that no body follows. With the method name changed alone, it would wait for
    // the bytes that Content-Length announces.
    if (EqualsNoCase(request.method, "HEAD"))
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else if (!request.body.empty())
    {
        // The explicit size lets a body contain zero bytes. libcurl keeps the pointer and does not
        // copy, so the request's body must stay unchanged until the transfer is over.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)request.body.size());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        // Setting a body makes the request a POST, so another method such as PUT has to be named
        // on top of it.
        if (!EqualsNoCase(request.method, "POST"))
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    else if (!EqualsNoCase(request.method, "GET"))
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());

    // Judged by the address the request starts with: over plain http the URL's credentials are
    // used only if the settings allow it.
    const bool credentialsAllowed = !StartsWithNoCase(m_URL, "http:") || settings.allowCredentialsOverHttp;
    CURLcode result;
    // Runs at most twice: once without credentials and, after a basic challenge, once with them on
    // the same handle, which keeps all its other options.
    for (;;)
    {
        if (m_ConnectionCancelled.load())
        {
            result = CURLE_ABORTED_BY_CALLBACK;  // cancelled while it waited for the host: nothing is sent
            break;
        }
        t.responseReported = false;
        t.challenged = false;
        result = curl_easy_perform(easy);
        // Anything but a challenge is settled by the code after the loop, and so is a challenge
        // during which the request was cancelled.
        if (!t.challenged || m_ConnectionCancelled.load())
            break;
        // A basic challenge: answered once with the URL's credentials; any other is cancelled.
        if (m_RetryCount <= 1 && !m_User.empty() && !m_Password.empty() && credentialsAllowed)
        {
            curl_easy_setopt(easy, CURLOPT_HTTPAUTH, (long)CURLAUTH_BASIC);
            curl_easy_setopt(easy, CURLOPT_USERNAME, m_User.c_str());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, m_Password.c_str());
            continue;
        }
        if (m_RetryCount <= 1 && !m_User.empty() && !credentialsAllowed)
            WarningString("The URL's credentials were not sent: the request uses plain http");
        Mutex::AutoLock lock(t.reportLock);
        if (t.Report(*this) && m_Sink.reportError != nullptr)
            m_Sink.reportError(m_Udata, kWWWErrorUserCancelledAuthentication, "The operation couldn't be completed.");
        if (t.Report(*this) && m_Sink.reportFinished != nullptr)
            m_Sink.reportFinished(m_Udata);
        result = CURLE_OK;
        t.stoppedAtRedirect = true;  // reported and ended already
        break;
    }

    // Comes before the look at the result, because a refusal shows up there as a plain write
    // error. After a cancel the other branch runs instead and its reports stop at the gate.
    if (t.refusal != WWWConnectionTransfer::kNotRefused && !m_ConnectionCancelled.load())
    {
        const char* message = nullptr;
        const int64_t code = RefusalError(t, &message);
        Mutex::AutoLock lock(t.reportLock);
        if (t.Report(*this) && m_Sink.reportError != nullptr)
            m_Sink.reportError(m_Udata, code, message);
        if (t.Report(*this) && m_Sink.reportFinished != nullptr)
            m_Sink.reportFinished(m_Udata);
    }
    else if (!t.stoppedAtRedirect)
    {
        if (result == CURLE_OPERATION_TIMEDOUT)
            WarnTimedOut(t, settings, request.timeoutSeconds);
        if (result == CURLE_PEER_FAILED_VERIFICATION || result == CURLE_SSL_CACERT_BADFILE)
            WarnUntrusted(t, settings, result);
        Mutex::AutoLock lock(t.reportLock);
        if (result == CURLE_OK)
        {
            // An empty file delivers no body block, so its response has not gone out yet.
            // FileResponse takes reportLock again on this thread, which the recursive lock allows.
            if (t.isFile && !t.responseReported)
                Hooks::FileResponse(*this);
            if (t.Report(*this) && m_Sink.reportFinished != nullptr)
                m_Sink.reportFinished(m_Udata);
        }
        else if (t.Report(*this))
        {
            const char* message = nullptr;
            const int64_t code = MapCurlError(result, &message);
            if (m_Sink.reportError != nullptr)
                m_Sink.reportError(m_Udata, code, message);
            if (t.Report(*this) && m_Sink.reportFinished != nullptr)
                m_Sink.reportFinished(m_Udata);
        }
    }
    t.easy = nullptr;
    curl_slist_free_all(headerList);
    curl_easy_cleanup(easy);
    // The host's slot is free before a waiter learns the request ended.
    if (t.holdsHostSlot.exchange(false))
        HostScheduler::Get().Leave(t.hostKey);
    // A waiter may continue and let go of the connection from here on; the queue's reference keeps
    // the object alive until RunOnQueue releases it.
    EndRequest();
}

// [SECTION] The engine's C interface
MorvaWWWConnectionDelegate* WebRequestConnectionCreateWithSink(void* udata, const WebRequestReportSink* sink, const char* method,
                                                               const WebRequestHeaders* headers, const char* url)
{
    MorvaWWWConnectionDelegate* d = MorvaWWWConnectionDelegate::NewDelegateWithURL(url, udata, sink);
    // The request is built from the delegate's address, from which the credentials have already
    // been removed, and the delegate takes it over. The headers are copied, so the caller may
    // destroy its list right afterwards.
    d->SetRequest(MorvaWWWConnectionDelegate::NewRequestForHTTPMethod(method, d->GetURL().c_str(), headers));
    return d;
}

MorvaWWWConnectionDelegate* WebRequestConnectionCreate(void* udata, const char* method, const WebRequestHeaders* headers, const char* url)
{
    // With no sink given, the connection uses the process-wide one that is set at this moment.
    return WebRequestConnectionCreateWithSink(udata, nullptr, method, headers, url);
}

void WebRequestConnectionStart(MorvaWWWConnectionDelegate* connection, const void* body, uint64_t bodyLength, bool blocking, uint32_t timeoutSeconds)
{
    FAIL_IF_RET(connection == nullptr, , "WebRequestConnectionStart: no connection");
    connection->Start(body, bodyLength, blocking, timeoutSeconds);
}

void WebRequestConnectionWait(MorvaWWWConnectionDelegate* connection)
{
    FAIL_IF_RET(connection == nullptr, , "WebRequestConnectionWait: no connection");
    connection->Wait();
}

bool WebRequestConnectionIsDone(MorvaWWWConnectionDelegate* connection)
{
    // A null connection counts as done, so a loop that polls for the end does not spin for ever.
    return connection == nullptr || connection->IsDone();
}

// Closes the gate and then wakes the waiters; the second cancel inside Abort finds nothing left to
// do. The connection remains valid and still has to be destroyed.
void WebRequestConnectionCancel(MorvaWWWConnectionDelegate* connection)
{
    FAIL_IF_RET(connection == nullptr, , "WebRequestConnectionCancel: no connection");
    connection->CancelConnection();
    connection->Abort();
}

void WebRequestConnectionDestroy(MorvaWWWConnectionDelegate* connection)
{
    if (connection == nullptr)
        return;
    // After this no report reaches the sink, so the caller may free its udata, even though a
    // worker may hold the connection a little longer through its own reference.
    connection->Cleanup();
    connection->Release();
}

// Takes effect if set before the start, as the transfer reads it when it begins. Zero leaves the
// limit to the settings.
void WebRequestConnectionSetBodyLimit(MorvaWWWConnectionDelegate* connection, uint64_t maxBodyBytes)
{
    FAIL_IF_RET(connection == nullptr || connection->GetRequest() == nullptr, , "WebRequestConnectionSetBodyLimit: no request");
    connection->GetRequest()->maxBodyBytes = maxBodyBytes;
}

// To be set before the start too. It governs redirects; the scheme of the first address is not
// tested by it.
void WebRequestConnectionSetHttpsOnly(MorvaWWWConnectionDelegate* connection, bool httpsOnly)
{
    FAIL_IF_RET(connection == nullptr || connection->GetRequest() == nullptr, , "WebRequestConnectionSetHttpsOnly: no request");
    connection->GetRequest()->httpsOnly = httpsOnly;
}

// The capacity merely reserves room: the list may grow beyond it, and zero or a negative number is
// accepted.
WebRequestHeaders* WebRequestHeadersNew(int capacity)
{
    WebRequestHeaders* headers = new WebRequestHeaders;
    if (capacity > 0)
        headers->reserve((size_t)capacity);
    return headers;
}

// Follows the same rule as SetHeader on a request: a name is matched without regard to case and
// the first spelling stays. A null value is stored as an empty one.
void WebRequestHeadersSet(WebRequestHeaders* headers, const char* name, const char* value)
{
    FAIL_IF_RET(headers == nullptr || name == nullptr, , "WebRequestHeadersSet: no headers or no name");
    const std::string key = name;
    for (auto& field : *headers)
        if (EqualsNoCase(field.first, key.c_str()))
        {
            field.second = value != nullptr ? value : "";
            return;
        }
    headers->emplace_back(key, value != nullptr ? value : "");
}

void WebRequestHeadersDestroy(WebRequestHeaders* headers)
{
    delete headers;
}

// Gives 0 while no queue exists and does not make one, so asking has no side effect.
int WWWGetWebQueueThreadCount()
{
    return s_WebQueue != nullptr ? s_WebQueue->GetThreadCount() : 0;
}

int WWWGetFileQueueThreadCount()
{
    return s_FileQueue != nullptr ? s_FileQueue->GetThreadCount() : 0;
}

int WWWGetWebQueueHostShare()
{
    // Made first so that the answer comes from the real queue and not from the fallback of 1 used
    // without one.
    MakeQueues();
    return WebQueueHostShare();
}
