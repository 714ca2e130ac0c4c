#pragma once
// [SECTION] The HTTP transport of web requests and WWW: one exchange at a time over the
// shell's connections (ShellWebInterface.h). Start turns a request into a shell connection,
// reads the whole body from the upload handler first, and the shell's reports (on its
// connection threads) fill the response record, feed the download handler and set the code.
// MorvaWebRequest starts it blocking on a background worker (the shell then reports redirects
// instead of following them); WWW starts it non-blocking on the main thread.
//
// A body the shell refuses past the request's limit (-1103) fails the exchange and the
// download handler drops what it kept of it (DiscardBody).
//
// Cancel may come from any thread at any time: the shell's cancel wakes a blocked Start or
// Wait, and a transport cancelled while connected refuses every later Start with 17. The
// engine's own time-out is checked when data arrives or body bytes go out; the shell gets the
// time-out in whole seconds, at least 1 for any time-out from 1 ms, so that a silent server
// times out too.
//
// Index: [SECTION] Methods, The transport.

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Network/WebRequest/HttpHeaders.h"

class DownloadHandler;
class UploadHandler;
struct ShellWebConnection;
struct ShellWebReports;

// [SECTION] Methods
enum WebRequestMethod : int32_t
{
    kWebRequestMethodGet = 0,
    kWebRequestMethodPost = 1,
    kWebRequestMethodPut = 2,
    kWebRequestMethodHead = 3,
    kWebRequestMethodCustom = 4,
};

// "GET", "POST", "PUT", "HEAD", the custom text for 4, "unknown" for anything else.
const char* WebRequestMethodText(int32_t method, const core::string& customMethod);

enum : uint64_t
{
    kWebRequestNoTimeout = ~0ull,  // a time-out in milliseconds that means none
};
enum : int64_t
{
    kPlatformErrorTimedOut = -1001,            // the URL-loading service's time-out number
    kPlatformErrorBodyTooLarge = -1103,        // the shell refused a body past the request's limit
};

// [SECTION] The transport
class TransportiPhone
{
public:
    TransportiPhone();
    ~TransportiPhone();  // closes the connection
    TransportiPhone(const TransportiPhone&) = delete;
    TransportiPhone& operator=(const TransportiPhone&) = delete;

    // Starts one exchange (closing a previous connection first). timeoutMilliseconds: 0 or
    // kWebRequestNoTimeout for none. The handlers and the record must outlive the exchange.
    // Answers the code as it stands when the shell's start returns (blocking: once the
    // connection ended or stopped at a redirect).
    int32_t Start(const char* url, uint64_t timeoutMilliseconds, int32_t method, const core::string& customMethod,
                  const HttpHeaderMap* headers, UploadHandler* upload, DownloadHandler* download, ResponseRecord* response,
                  bool blocking);
    // Until the shell says the connection ended (at once without one).
    void Wait();
    int32_t WaitForCode()
    {
        Wait();
        return GetCode();
    }
    bool IsFinished();
    // The abort: cancels the connection when there is one (and then refuses every later
    // Start); the code becomes 17 either way.
    void Cancel();
    // Wait, then the shell's cancel of a connection that lingers.
    void WaitAndCancel();
    void Close();

    int32_t GetCode() const { return m_Code.load(std::memory_order_relaxed); }
    bool IsCancelled() const { return m_Cancelled.load(std::memory_order_relaxed); }
    // Whether Start handed a connection to the shell: from then on its finish completes the
    // download, whatever Start answered.
    bool HasConnection() const { return m_Connection.load(std::memory_order_acquire) != nullptr; }
    // The platform's description of the last failure ("" when none).
    core::string GetErrorText() const;
    // For the exchanges Start begins from now on: redirects must stay on https.
    void SetHttpsOnly(bool httpsOnly) { m_HttpsOnly = httpsOnly; }

    // What the shell reports to, with a transport as user data.
    static const ShellWebReports& GetReports();
    // The shell's whole seconds of a time-out in milliseconds.
    static uint32_t ShellTimeoutSeconds(uint64_t timeoutMilliseconds);

private:
    static void OnError(void* udata, int64_t code, const char* message);
    static void OnResponse(void* udata, int64_t status, uint64_t estimatedLength, const char* headerText);
    static void OnData(void* udata, const void* bytes, uint64_t length, uint64_t estimatedLength);
    static void OnFinished(void* udata);
    static void OnBodyBytesSent(void* udata, uint64_t written, uint64_t expected);

    void SetFailure(int64_t platformCode, const char* message);
    // True (and the connection cancelled with -1001) once the engine's time-out has passed.
    bool TimedOut();

    UploadHandler* m_Upload = nullptr;
    DownloadHandler* m_Download = nullptr;
    ResponseRecord* m_Response = nullptr;
    core::string m_ErrorText;
    mutable Mutex m_ErrorLock;
    std::atomic<ShellWebConnection*> m_Connection{nullptr};
    Mutex m_ConnectionLock;  // creation, cancel and close of the connection; never taken in reports
    std::atomic<bool> m_Cancelled{false};
    std::atomic<bool> m_CompleteOnFinish{false};
    std::atomic<int32_t> m_Code{0};
    double m_StartTime = 0.0;
    double m_TimeoutSeconds = 0.0;  // 0: none
    bool m_HttpsOnly = false;
};
