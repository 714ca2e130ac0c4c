#pragma once
// [SECTION] MorvaWebRequest: the engine's HTTP request object.
// Configured on the main thread while Created (URL, method, headers, time-out, redirect
// limit, handlers), then Begin runs the exchange as a stack of steps on the background
// worker: prepare, transmit, finish. The transport blocks its worker until a hop ends; a
// redirect yields to the main thread, where managed code computes the next URL, and the
// steps go on from there; completion and the main-thread handler completion hop the same way.
// Begin may be called once: a second one answers 35, setters after it 31. A redirect is
// followed only to http or https, and never from https to anything else: a refused one ends
// the request with 30 (a downgrade with one warning naming both hosts), nothing sent there.
//
//   MorvaWebRequest* r = MorvaWebRequest::Create();  // one reference, the creator's
//   r->SetUrl(url);
//   r->SetDownloadHandler(DownloadHandlerBuffer::Create());  // the request retains it
//   r->Begin();                                              // later: r->IsDone()
//   r->Release();
//
// Lifetime: the creator, the step chain and the asynchronous operation each hold a
// reference; the last Release aborts what still runs and frees the request (label
// WebRequest). Every request is in the live-request registry; the system's shut-down aborts
// those in progress. Codes, states and results are read without locks from any thread.
//
// Index: [SECTION] The request, The asynchronous operation, The system.

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Objects/AsyncOperation.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Network/WebRequest/HttpHeaders.h"
#include "Runtime/Network/WebRequest/TransportiPhone.h"

class DownloadHandler;
class UploadHandler;
class MorvaWebRequestAsyncOperation;

// [SECTION] The request
class MorvaWebRequest
{
public:
    enum State : int32_t
    {
        kStateCreated = 1,
        kStateInProgress = 2,  // set by each transmit
        kStateDone = 3,        // finished with code 0 or 1
        kStateError = 4,       // finished with code 2 or more
    };
    enum : int32_t
    {
        kDefaultRedirectLimit = 32,
        kMaxRedirectLimit = 128,
        kUnlimitedRedirects = -1,
    };

    // A new request with one reference; null (logged) before the system is initialised.
    static MorvaWebRequest* Create();
    void Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    // [SECTION] Configuration (main thread). The setters without a code expect the caller to
    // have checked IsConfigurable.
    bool IsConfigurable() const
    {
        return GetState() == kStateCreated && !m_Begun.load(std::memory_order_acquire);
    }
    void SetUrl(const core::string& url) { m_Url = url; }
    const core::string& GetUrl() const { return m_Url; }
    void SetMethod(int32_t method);
    void SetCustomMethod(const core::string& method);
    int32_t GetMethod() const { return m_Method; }
    const core::string& GetCustomMethod() const { return m_CustomMethod; }
    // 0, or 31 when not configurable, or the header's refusal (32, 33, 34).
    int32_t SetRequestHeader(const core::string& name, const core::string& value);
    const HttpHeaderMap& GetRequestHeaders() const { return m_RequestHeaders; }
    void SetTimeout(uint64_t milliseconds) { m_TimeoutMilliseconds = milliseconds; }
    uint64_t GetTimeout() const { return m_TimeoutMilliseconds; }
    // 29 above 128 or below the redirects already followed; a negative limit means none.
    int32_t SetRedirectLimit(int32_t limit);
    int32_t GetRedirectLimit() const { return m_RedirectLimit; }
    // 31 when not configurable; the previous handler is released, the new one retained.
    int32_t SetDownloadHandler(DownloadHandler* handler);
    int32_t SetUploadHandler(UploadHandler* handler);
    DownloadHandler* GetDownloadHandler() const { return m_DownloadHandler; }
    UploadHandler* GetUploadHandler() const { return m_UploadHandler; }
    // The send's operation; the request keeps the reference it is given until it finishes.
    void SetAsyncOperation(MorvaWebRequestAsyncOperation* operation);

    // 0, or 35 once begun. The state stays Created until the transmit step starts.
    int32_t Begin();
    // Cancels the transport (the steps then finish with 17) and aborts the download handler.
    void Abort();

    // [SECTION] Results (any thread)
    float GetDownloadProgress() const;
    uint64_t GetDownloadedBytes() const;
    float GetUploadProgress() const;
    uint64_t GetUploadedBytes() const;
    // The status of the last response (0 before any): HTTP, or the platform's failure number.
    int64_t GetResponseCode() const;
    int32_t GetResponseCount() const;
    bool IsDone() const { return GetState() == kStateDone || GetState() == kStateError; }
    bool IsError() const { return GetState() == kStateError; }
    // The text of the code once in Error (null for a code without one, and before).
    const char* GetError() const;
    int32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    int32_t GetErrorCode() const { return m_ErrorCode.load(std::memory_order_relaxed); }

    // Requests in existence.
    static int32_t GetLiveRequestCount();

private:
    typedef void (*Step)(MorvaWebRequest& request);
    struct ResponseNode;

    MorvaWebRequest();
    ~MorvaWebRequest();

    // Background worker: pops and runs steps until the stack is empty or a null entry yields.
    static void RunSteps(void* self);
    static void Prepare(MorvaWebRequest& request);
    static void Transmit(MorvaWebRequest& request);
    static void RedirectMethod(MorvaWebRequest& request);
    static void Finish(MorvaWebRequest& request);
    static void Finalize(MorvaWebRequest& request);
    // Main thread.
    static void ComputeRedirectUrl(void* self);
    static void CompleteContentOnMainThread(void* self);
    static void CompleteOperation(void* operation);

    void PushStep(Step step) { m_Steps.push_back(step); }
    void ScheduleSteps();
    ResponseRecord* AppendResponse();
    ResponseRecord* LastResponse() const;
    void SetErrorCode(int32_t code) { m_ErrorCode.store(code, std::memory_order_relaxed); }

    friend struct MorvaWebRequestRegistry;
    friend void ShutdownWebRequestSystem();

    std::atomic<int32_t> m_ReferenceCount{1};
    TransportiPhone m_Transport;
    int32_t m_RedirectLimit = kDefaultRedirectLimit;
    uint32_t m_RedirectsFollowed = 0;
    HttpHeaderMap m_RequestHeaders;
    ResponseNode* m_FirstResponse = nullptr;
    std::atomic<ResponseNode*> m_LastResponse{nullptr};
    std::atomic<int32_t> m_ResponseCount{0};
    mutable Mutex m_ResponsesLock;
    DownloadHandler* m_DownloadHandler = nullptr;
    UploadHandler* m_UploadHandler = nullptr;
    core::string m_Url;
    int32_t m_Method = kWebRequestMethodGet;
    core::string m_CustomMethod;
    std::atomic<int32_t> m_ErrorCode{0};
    std::atomic<int32_t> m_State{kStateCreated};
    std::atomic<bool> m_Begun{false};
    bool m_RedirectRefused = false;  // the next URL left http(s), or https
    dynamic_array<Step> m_Steps;
    Mutex m_StepLock;
    std::atomic<MorvaWebRequestAsyncOperation*> m_AsyncOperation{nullptr};
    JobFence m_StepsFence;
    uint64_t m_TimeoutMilliseconds = 0;
    MorvaWebRequest* m_PreviousLive = nullptr;
    MorvaWebRequest* m_NextLive = nullptr;
};

// [SECTION] The asynchronous operation: done when the request is; progress the mean of the
// handlers' progress. Holds one reference to its request.
class MorvaWebRequestAsyncOperation : public AsyncOperation
{
public:
    explicit MorvaWebRequestAsyncOperation(MorvaWebRequest& request);
    ~MorvaWebRequestAsyncOperation() override;
    bool IsDone() override { return m_Request->IsDone(); }
    float GetProgress() override;
    MorvaWebRequest& GetRequest() { return *m_Request; }

    // Allocated in the web-request label; the base's last Release deletes through these.
    static void* operator new(size_t size);
    static void operator delete(void* pointer);

private:
    MorvaWebRequest* m_Request;
};

// [SECTION] The system: its initialisation runs with the engine's modules (before any scene
// loads); its shut-down aborts every request in progress.
void InitializeWebRequestSystem();
void ShutdownWebRequestSystem();
bool IsWebRequestSystemInitialized();
