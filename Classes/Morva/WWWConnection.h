#pragma once
// [SECTION] The HTTP transport of the engine's web requests, over libcurl.
// One MorvaWWWConnectionDelegate owns one request; started, it runs as one easy handle on a
// worker of one of two operation queues ("com.morva3d.WebOperationQueue" for network URLs,
// "com.morva3d.FileOperationQueue" for file URLs) and turns the transfer's events into reports
// to a sink: the engine's transport (WebRequestTransportSink, installed by the engine's web
// requests) or a sink of the caller's own (the sign-in's code exchange). Reports therefore
// arrive on worker threads, never the main thread. After a cancel no report is made.
//
// Index: [SECTION] Reports, Settings, Requests and providers, The connection delegate,
// The engine's C interface, Error codes.
//
// Report order of one request: for each response (a followed redirect gives one per hop):
// an error first when its status is 400 or more, then the response; then every body chunk,
// in order; then finished once (after a connection failure: the error, then finished). A
// blocking request that stops at a redirect reports its 3xx response and ends, unfinished.
//
// Limits, so that no server can hold a worker or the process's memory: every network request
// has a connect and an idle time-out (settings); a response may carry at most
// kWWWMaxResponseHeaderCount header lines of at most kWWWMaxResponseHeaderBytes in all, and a
// body of at most the request's body limit (the settings' unless the request sets its own);
// past one the request fails (error, then finished) and one warning names the host and the
// limit. An https-only request refuses a redirect to any other scheme the same way. One host
// runs at most half the web queue's workers at once (and no more than the managed web client's
// per-host limit once it has set one); its further requests wait off the queue, in order, so
// that requests to other hosts still find a worker.

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

// [SECTION] Reports
struct WebRequestReportSink
{
    // code: the HTTP status (400 or more) or a negative error code below; message: its text.
    void (*reportError)(void* udata, int64_t code, const char* message);
    // headerText: "Status: HTTP/1.1 <status> <reason>\n" and one "<name>: <value>\n" line per
    // header; null for file URLs.
    void (*reportResponse)(void* udata, int64_t status, uint64_t estimatedLength, const char* headerText);
    void (*reportData)(void* udata, const void* bytes, uint64_t length, uint64_t estimatedLength);
    void (*reportFinished)(void* udata);
    void (*reportSent)(void* udata, uint64_t totalBytesWritten, uint64_t totalBytesExpectedToWrite);
};

// The engine transport's sink (the five report functions of its web requests); copied. Null
// uninstalls it: requests created afterwards report nothing.
void WebRequestTransportSetSink(const WebRequestReportSink* sink);

// [SECTION] Settings (read each time a request is created or started; main thread)
struct WWWConnectionSettings
{
    std::string delegateClassName = "MorvaWWWConnectionDelegate";
    std::string requestProviderClassName = "MorvaWWWRequestDefaultProvider";
    // URL credentials travel in clear over plain http: only with this on are they answered there.
    bool allowCredentialsOverHttp = false;
    // Certificate authorities to trust in place of the system store (PEM file); "" for the system's.
    std::string caFile;
    // Network requests only; 0 turns a limit off.
    uint64_t maxBodyBytes = 64ull << 20;   // a response body, when the request sets no limit of its own
    uint32_t connectTimeoutSeconds = 30;   // to reach the host and finish the TLS handshake
    uint32_t idleTimeoutSeconds = 60;      // nothing received or sent for this long
};
const WWWConnectionSettings& GetWWWConnectionSettings();
void SetWWWConnectionSettings(const WWWConnectionSettings& settings);

// [SECTION] Requests and providers
typedef std::vector<std::pair<std::string, std::string>> WWWHeaderFields;

enum : uint32_t
{
    kWWWMaxResponseHeaderCount = 1000,         // header lines of one response
    kWWWMaxResponseHeaderBytes = 256u << 10,   // their bytes, status line included
};

// What one connection asks for (the platform's mutable URL request).
struct WWWURLRequest
{
    std::string method;
    std::string url;
    WWWHeaderFields headers;         // set replaces a field of the same name (case-insensitive)
    std::vector<uint8_t> body;
    uint32_t timeoutSeconds = 0xffffffffu;  // all ones: no time-out
    uint64_t maxBodyBytes = 0;       // 0: the settings' limit
    bool httpsOnly = false;          // a redirect to another scheme than https is refused

    void SetHeader(const std::string& name, const std::string& value);
    const std::string* FindHeader(const std::string& name) const;
};

// Builds the request of a connection; found by the name in the settings.
class MorvaWWWRequestProvider
{
public:
    virtual ~MorvaWWWRequestProvider() {}
    virtual WWWURLRequest* AllocRequestForHTTPMethod(const char* method, const char* url, const WWWHeaderFields* headers) const = 0;
};

class MorvaWWWRequestDefaultProvider : public MorvaWWWRequestProvider
{
public:
    WWWURLRequest* AllocRequestForHTTPMethod(const char* method, const char* url, const WWWHeaderFields* headers) const override;
};

// [SECTION] The connection delegate
struct WWWConnectionTransfer;  // the running transfer's state (WWWConnection.cpp)

enum WWWChallengeKind
{
    kWWWChallengeServerTrust,  // the server's certificate (libcurl checks it against the trusted authorities)
    kWWWChallengeHTTPBasic,    // a 401 with a basic challenge
};

class MorvaWWWConnectionDelegate
{
public:
    // A delegate of the class the settings name; the request built by the provider they name.
    // A class of the wrong kind is reported through the assertion handler and the default is used.
    static MorvaWWWConnectionDelegate* NewDelegateWithCStringURL(const char* url, void* udata);
    static MorvaWWWConnectionDelegate* NewDelegateWithURL(const char* url, void* udata, const WebRequestReportSink* sink);
    static WWWURLRequest* NewRequestForHTTPMethod(const char* method, const char* url, const WWWHeaderFields* headers);

    MorvaWWWConnectionDelegate();
    virtual ~MorvaWWWConnectionDelegate();
    MorvaWWWConnectionDelegate(const MorvaWWWConnectionDelegate&) = delete;
    MorvaWWWConnectionDelegate& operator=(const MorvaWWWConnectionDelegate&) = delete;

    // Stores udata and the URL without its credentials (user and password kept apart).
    void InitWithURL(const char* url, void* udata, const WebRequestReportSink* sink);
    // The URL rebuilt without user and password (its query kept); fills user and password.
    std::string ExtractUserPassFromUrl(const char* url);

    // Runs the request on its queue; blocking waits until it ends.
    void Start(const void* body, uint64_t bodyLength, bool blocking, uint32_t timeoutSeconds);
    void StartConnection();
    void CancelConnection();  // stops the transfer if started; no report follows
    void Abort();             // ends the request, then cancels
    void Cleanup();
    void Wait();
    bool IsDone() const { return m_RequestEnded.load(); }

    // A subclass answers a challenge by returning true; the base answers none.
    virtual bool HandleAuthenticationChallenge(WWWChallengeKind kind);

    // One reference for the creator; Release at zero deletes (the running transfer holds one).
    void Retain();
    void Release();

    const std::string& GetURL() const { return m_URL; }
    const std::string& GetUser() const { return m_User; }
    const std::string& GetPassword() const { return m_Password; }
    bool HasUser() const { return m_HasUser; }
    int64_t GetStatus() const { return m_Status; }
    uint64_t GetEstimatedLength() const { return m_EstimatedLength; }
    int32_t GetRetryCount() const { return m_RetryCount; }
    bool IsConnectionStarted() const { return m_ConnectionStarted.load(); }
    bool IsConnectionCancelled() const { return m_ConnectionCancelled.load(); }
    bool IsManuallyHandlingRedirect() const { return m_ManuallyHandleRedirect; }
    std::string GetResponseHeader() const;
    WWWURLRequest* GetRequest() { return m_Request; }
    void SetRequest(WWWURLRequest* request);

private:
    friend struct WWWConnectionTransfer;
    void EndRequest();
    void RunTransfer();
    static void RunOnQueue(void* self);

    void* m_Udata = nullptr;
    WWWURLRequest* m_Request = nullptr;
    std::string m_URL;
    std::string m_User;
    std::string m_Password;
    bool m_HasUser = false;
    std::string m_ResponseHeader;
    int64_t m_Status = 0;
    uint64_t m_EstimatedLength = 0;
    uint64_t m_DataReceived = 0;
    int32_t m_RetryCount = 0;
    std::atomic<bool> m_ConnectionStarted{false};
    std::atomic<bool> m_ConnectionCancelled{false};
    bool m_ShouldAbort = false;
    bool m_ManuallyHandleRedirect = false;
    std::atomic<bool> m_RequestEnded{false};
    std::atomic<int> m_References{1};
    WebRequestReportSink m_Sink = {};
    bool m_HasSink = false;
    WWWConnectionTransfer* m_Transfer = nullptr;  // the condition, the report gate
};

// Answers server-trust challenges itself (with the default evaluation); the rest as the base.
class MorvaWWWConnectionSelfSignedCertDelegate : public MorvaWWWConnectionDelegate
{
public:
    bool HandleAuthenticationChallenge(WWWChallengeKind kind) override;
};

// [SECTION] The engine's C interface. The delegate returned by create is the caller's until
// destroy; any thread.
typedef WWWHeaderFields WebRequestHeaders;

MorvaWWWConnectionDelegate* WebRequestConnectionCreate(void* udata, const char* method, const WebRequestHeaders* headers, const char* url);
// The same with a sink of the caller's own in place of the engine transport's.
MorvaWWWConnectionDelegate* WebRequestConnectionCreateWithSink(void* udata, const WebRequestReportSink* sink, const char* method,
                                                               const WebRequestHeaders* headers, const char* url);
void WebRequestConnectionStart(MorvaWWWConnectionDelegate* connection, const void* body, uint64_t bodyLength, bool blocking, uint32_t timeoutSeconds);
void WebRequestConnectionWait(MorvaWWWConnectionDelegate* connection);
bool WebRequestConnectionIsDone(MorvaWWWConnectionDelegate* connection);
void WebRequestConnectionCancel(MorvaWWWConnectionDelegate* connection);
void WebRequestConnectionDestroy(MorvaWWWConnectionDelegate* connection);
// Before the start: the request's own body limit (0: the settings'), and whether it must stay
// on https through redirects.
void WebRequestConnectionSetBodyLimit(MorvaWWWConnectionDelegate* connection, uint64_t maxBodyBytes);
void WebRequestConnectionSetHttpsOnly(MorvaWWWConnectionDelegate* connection, bool httpsOnly);

WebRequestHeaders* WebRequestHeadersNew(int capacity);
void WebRequestHeadersSet(WebRequestHeaders* headers, const char* name, const char* value);
void WebRequestHeadersDestroy(WebRequestHeaders* headers);

// [SECTION] Error codes (the URL-loading numbers the engine maps)
enum WWWErrorCode
{
    kWWWErrorUnknown = -1,
    kWWWErrorCancelled = -999,
    kWWWErrorBadURL = -1000,
    kWWWErrorTimedOut = -1001,
    kWWWErrorUnsupportedURL = -1002,
    kWWWErrorCannotFindHost = -1003,
    kWWWErrorCannotConnectToHost = -1004,
    kWWWErrorNetworkConnectionLost = -1005,
    kWWWErrorTooManyRedirects = -1007,
    kWWWErrorBadServerResponse = -1011,        // here: the headers passed their limits
    kWWWErrorUserCancelledAuthentication = -1012,
    kWWWErrorSecureConnectionRequired = -1022, // here: an https-only request was redirected off https
    kWWWErrorFileDoesNotExist = -1100,
    kWWWErrorDataLengthExceedsMaximum = -1103, // the body passed the request's limit
    kWWWErrorSecureConnectionFailed = -1200,
    kWWWErrorServerCertificateUntrusted = -1202,
};

// The reason phrase of an HTTP status ("Not Found"); "Unknown" for a status without one.
const char* WWWStatusText(int64_t status);

// Tests: how many workers each queue has started (0, 0 before the first start).
int WWWGetWebQueueThreadCount();
// The most requests one host runs at once on the web queue (half its workers, at least 1).
int WWWGetWebQueueHostShare();
int WWWGetFileQueueThreadCount();
