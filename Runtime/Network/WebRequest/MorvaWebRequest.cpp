/*
 * Runs a web request as a stack of steps on the background worker: prepare, transmit, one more
 * round per redirect, then finish. Steps that need the main thread push a null entry, which makes
 * the runner yield, and the main-thread callback schedules it again. The chain holds its own
 * reference from Begin until the stack is empty, so callers may let go of the request earlier.
 * Steps pass their outcome on through the error code, and a failure makes later transmits do
 * nothing. Live requests sit in a locked list, which shut-down walks to cancel those in progress.
 */
#include "Runtime/Network/WebRequest/MorvaWebRequest.h"

#include <stddef.h>
#include <string.h>
#include <strings.h>

#include "Runtime/Core/Jobs/BackgroundWorker.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineVersion.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Network/WebRequest/DownloadHandler.h"
#include "Runtime/Network/WebRequest/UploadHandler.h"
#include "Runtime/Network/WebRequest/WebRequestErrors.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedExceptions.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

// [SECTION] The managed side the steps call: the redirect URL.
namespace
{
// The one list of managed methods used here. It is expanded once into the lookup's fields and once
// into the rows that fill them, so a new entry is added in this place only.
#define MORVA_WEB_REQUEST_MANAGED_ROWS(CLASS, METHOD) \
    METHOD(webRequestUtils_RedirectTo, "MorvaEngineInternal", "WebRequestUtils", "RedirectTo", true)

    struct WebRequestManagedLookup
    {
        MORVA_WEB_REQUEST_MANAGED_ROWS(MORVA_LOOKUP_CLASS_FIELD, MORVA_LOOKUP_METHOD_FIELD)
    };

    // Declared ahead because the module below stores their addresses while their bodies refer to
    // the module.
    void BuildWebRequestManagedLookup();
    void ReleaseWebRequestManagedLookup();
#define MORVA_WEB_REQUEST_CLASS_ROW(field, nameSpace, className, required) \
    {ManagedClassLookupRow::kClass, required, nameSpace, className, nullptr, offsetof(WebRequestManagedLookup, field)},
// offsetof ties each row to its field in WebRequestManagedLookup, so the order of the rows doesn't
// matter for where a result is stored.
#define MORVA_WEB_REQUEST_METHOD_ROW(field, nameSpace, className, methodName, required) \
    {ManagedClassLookupRow::kMethod, required, nameSpace, className, methodName, offsetof(WebRequestManagedLookup, field)},
    constexpr ManagedClassLookupRow kWebRequestLookupRows[] = {
        MORVA_WEB_REQUEST_MANAGED_ROWS(MORVA_WEB_REQUEST_CLASS_ROW, MORVA_WEB_REQUEST_METHOD_ROW)};
#undef MORVA_WEB_REQUEST_CLASS_ROW
#undef MORVA_WEB_REQUEST_METHOD_ROW
    // constinit makes the compiler insist on constant initialization, so the module is complete
    // before any dynamic initializer runs.
    constinit ManagedClassLookupModule s_WebRequestLookupModule = {
        kWebRequestLookupRows, (int32_t)(sizeof(kWebRequestLookupRows) / sizeof(kWebRequestLookupRows[0])),
        sizeof(WebRequestManagedLookup), &BuildWebRequestManagedLookup, &ReleaseWebRequestManagedLookup, nullptr, nullptr};
    void BuildWebRequestManagedLookup() { BuildManagedClassLookup(s_WebRequestLookupModule); }
    void ReleaseWebRequestManagedLookup() { ReleaseManagedClassLookup(s_WebRequestLookupModule); }

    const WebRequestManagedLookup* GetWebRequestManagedLookup()
    {
        // Null until the scripting runtime is ready, so callers have to test the result.
        if (!IsScriptingRuntimeReady())
            return nullptr;
        return static_cast<WebRequestManagedLookup*>(GetManagedClassLookup(s_WebRequestLookupModule));
    }

    const char kRedirectFailedPrefix[] = "MorvaWebRequest redirect failed: ";
    const char kRedirectNeedsHandlerFormat[] = "Redirect to %s expects a GET, but DownloadHandler is not set";
    const char kRedirectLeavesHttpsFormat[] =
        "MorvaWebRequest: the redirect from %s to %s was refused: a request made over https stays on https";

    // The absolute URL of a redirect, by the managed API's rule; "" when it throws.
    core::string ManagedRedirectTarget(const core::string& base, const core::string& location)
    {
        const WebRequestManagedLookup* lookup = GetWebRequestManagedLookup();
        if (lookup == nullptr || !lookup->webRequestUtils_RedirectTo)
            return core::string(kMemWebRequest);
        ScriptingInvocation invocation(lookup->webRequestUtils_RedirectTo);
        invocation.AddString(base.c_str());
        invocation.AddString(location.c_str());
        // Turned off because the exception is logged just below with the redirect prefix;
        // otherwise it could be reported twice.
        invocation.logExceptions = false;
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr result = invocation.Invoke(exception);
        if (exception != nullptr)
        {
            LogManagedException(exception, 0, kRedirectFailedPrefix);
            return core::string(kMemWebRequest);
        }
        core::string url = ScriptingStringToCore(reinterpret_cast<ScriptingStringPtr>(result));
        return url;
    }

    // A URL that names a scheme other than http and https ("file:", "ftp:" ...).
    bool NamesOtherThanHttpScheme(const core::string& url)
    {
        const size_t colon = url.find(':');
        // No colon, or one in first place, means the URL names no scheme, so it isn't counted as a
        // foreign one.
        if (colon == core::string::npos || colon == 0)
            return false;
        for (size_t i = 0; i < colon; ++i)
        {
            const char c = url[i];
            // A scheme starts with a letter; digits, "+", "-" and "." may only follow. "/a:b"
            // therefore names no scheme, because the slash comes before the colon.
            const bool schemeChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
            if (!schemeChar)
                return false;
        }
        // The colon's position fixes the length of the scheme, so "httpx:" isn't taken for
        // "http:". Case is ignored.
        return !(colon == 4 && strncasecmp(url.c_str(), "http", 4) == 0) && !(colon == 5 && strncasecmp(url.c_str(), "https", 5) == 0);
    }

    bool HasHttpsScheme(const core::string& url)
    {
        return strncasecmp(url.c_str(), "https:", 6) == 0;
    }

    // "scheme://host[:port]" of a URL, without credentials, path or query: what the log may say.
    core::string UrlOrigin(const core::string& url)
    {
        const size_t schemeEnd = url.find("://");
        if (schemeEnd == core::string::npos)
            return core::string("(no host)", kMemWebRequest);
        const size_t hostStart = schemeEnd + 3;
        size_t hostEnd = hostStart, from = hostStart;
        // The host ends at the first "/", "?" or "#". Each "@" before that moves the start past
        // it, so with "name:word@host:8080/path" only "host:8080" is kept.
        for (; hostEnd < url.size() && url[hostEnd] != '/' && url[hostEnd] != '?' && url[hostEnd] != '#'; ++hostEnd)
            if (url[hostEnd] == '@')
                from = hostEnd + 1;
        // Copies the scheme with its "://" and then appends the host part, leaving out what lies
        // between them.
        core::string origin(url.c_str(), hostStart, kMemWebRequest);
        origin.append(url.c_str() + from, hostEnd - from);
        return origin;
    }

    enum : int64_t
    {
        kStatusFound = 302,
        kStatusSeeOther = 303,
        kStatusTemporaryRedirect = 307,
    };
    // In seconds: Finish looks again every 10 ms while a handler is busy.
    const double kBusyHandlerPollSeconds = 0.01;

    std::atomic<bool> s_WebRequestSystemInitialized{false};
}

// [SECTION] The registry of live requests
struct MorvaWebRequestRegistry
{
    // The lock, head and count are function-local statics, created on first use, so they don't
    // depend on the order in which files are initialized.
    static Mutex& Lock()
    {
        static Mutex s_Lock;
        return s_Lock;
    }
    static MorvaWebRequest*& Head()
    {
        static MorvaWebRequest* s_Head = nullptr;
        return s_Head;
    }
    static int32_t& Count()
    {
        static int32_t s_Count = 0;
        return s_Count;
    }
    static void Add(MorvaWebRequest& request)
    {
        // New requests go in at the head of a doubly linked list, which lets Remove unlink any of
        // them without a search.
        Mutex::AutoLock lock(Lock());
        MorvaWebRequest*& head = Head();
        request.m_NextLive = head;
        if (head != nullptr)
            head->m_PreviousLive = &request;
        head = &request;
        ++Count();
    }
    static void Remove(MorvaWebRequest& request)
    {
        Mutex::AutoLock lock(Lock());
        // A request with no predecessor that isn't the head is not in the list, so removing it
        // again changes nothing and the count stays right.
        if (request.m_PreviousLive != nullptr)
            request.m_PreviousLive->m_NextLive = request.m_NextLive;
        else if (Head() == &request)
            Head() = request.m_NextLive;
        else
            return;
        if (request.m_NextLive != nullptr)
            request.m_NextLive->m_PreviousLive = request.m_PreviousLive;
        request.m_PreviousLive = request.m_NextLive = nullptr;
        --Count();
    }
};

// One node per hop. Nodes are appended and are freed only in the request's destructor, so a
// ResponseRecord pointer stays valid as long as the request does.
struct MorvaWebRequest::ResponseNode
{
    ResponseRecord record;
    ResponseNode* next = nullptr;
};

// [SECTION] The request
MorvaWebRequest::MorvaWebRequest() : m_Url(kMemWebRequest), m_CustomMethod(kMemWebRequest), m_Steps(kMemWebRequest)
{
    MorvaWebRequestRegistry::Add(*this);
}

MorvaWebRequest::~MorvaWebRequest()
{
    // First out of the registry: the system's shut-down may still be walking it.
    MorvaWebRequestRegistry::Remove(*this);
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Release();
    if (m_DownloadHandler != nullptr)
        m_DownloadHandler->Release();
    while (m_FirstResponse != nullptr)
    {
        ResponseNode* next = m_FirstResponse->next;
        MORVA_DELETE(m_FirstResponse, kMemWebRequest);
        m_FirstResponse = next;
    }
}

MorvaWebRequest* MorvaWebRequest::Create()
{
    if (!IsWebRequestSystemInitialized())
    {
        ErrorString("Cannot create web request without initializing the system");
        return nullptr;
    }
    return MORVA_NEW(MorvaWebRequest, kMemWebRequest)();
}

void MorvaWebRequest::Release()
{
    // While steps are pending or running, the chain's reference keeps the count above zero, so the
    // last Release can't destroy the request under them.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Cancelled before the destructor runs, because the transport was given the handlers, the
    // header map and the response record, all of which go away with the request.
    m_Transport.Cancel();
    if (m_DownloadHandler != nullptr)
        m_DownloadHandler->OnAbort();
    MorvaWebRequest* self = this;
    self->~MorvaWebRequest();
    DeleteWithLabel(self, kMemWebRequest);
}

void MorvaWebRequest::SetMethod(int32_t method)
{
    m_Method = method;
    // Keeps the pair consistent: a custom method's text is held only while m_Method says custom.
    m_CustomMethod.clear();
}

void MorvaWebRequest::SetCustomMethod(const core::string& method)
{
    m_Method = kWebRequestMethodCustom;
    m_CustomMethod = method;
}

int32_t MorvaWebRequest::SetRequestHeader(const core::string& name, const core::string& value)
{
    if (!IsConfigurable())
        return kWebErrorCannotModifyRequest;
    return AddValidatedHeader(m_RequestHeaders, name, value, true);
}

int32_t MorvaWebRequest::SetRedirectLimit(int32_t limit)
{
    // A negative limit becomes a huge unsigned number, passes this test and is stored as unlimited
    // below. A limit of 2 is refused once 3 redirects have been followed.
    if (limit > kMaxRedirectLimit || m_RedirectsFollowed > (uint32_t)limit)
        return kWebErrorRedirectLimitInvalid;
    m_RedirectLimit = limit < 0 ? kUnlimitedRedirects : limit;
    return kWebErrorNone;
}

int32_t MorvaWebRequest::SetDownloadHandler(DownloadHandler* handler)
{
    if (!IsConfigurable())
        return kWebErrorCannotModifyRequest;
    // Retained before the old handler is released: setting the same handler again could otherwise
    // destroy it in between.
    if (handler != nullptr)
        handler->Retain();
    if (m_DownloadHandler != nullptr)
        m_DownloadHandler->Release();
    m_DownloadHandler = handler;
    return kWebErrorNone;
}

int32_t MorvaWebRequest::SetUploadHandler(UploadHandler* handler)
{
    if (!IsConfigurable())
        return kWebErrorCannotModifyRequest;
    if (handler != nullptr)
        handler->Retain();
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Release();
    m_UploadHandler = handler;
    return kWebErrorNone;
}

void MorvaWebRequest::SetAsyncOperation(MorvaWebRequestAsyncOperation* operation)
{
    // The request takes over the caller's reference to the operation: nothing is retained here,
    // and a replaced operation is released. The exchange ensures that this call and Finalize can't
    // both take the same pointer.
    if (MorvaWebRequestAsyncOperation* previous = m_AsyncOperation.exchange(operation))
        previous->Release();
}

int32_t MorvaWebRequest::Begin()
{
    bool expected = false;
    // The exchange on m_Begun decides between two threads that both still see the created state:
    // one goes on, the other gets the already-sent error.
    if (GetState() != kStateCreated || !m_Begun.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
        return kWebErrorAlreadySent;
    // Pushed in reverse, since the runner takes steps from the back: Prepare, then Transmit, then
    // Finish.
    PushStep(&Finish);
    PushStep(&Transmit);
    PushStep(&Prepare);
    Retain();  // the step chain's
    BackgroundWorker* worker = GetBackgroundWorker();
    if (worker == nullptr)
    {
        // Nothing can run the steps: the request ends at once.
        ErrorString("MorvaWebRequest: the background worker is not running");
        m_Steps.clear();
        SetErrorCode(kWebErrorSDKError);
        m_State.store(kStateError, std::memory_order_release);
        // Completed directly on the calling thread, as there is no worker to post it. The
        // operation therefore may finish before Begin returns.
        if (MorvaWebRequestAsyncOperation* operation = m_AsyncOperation.exchange(nullptr))
            CompleteOperation(operation);
        // Gives back the chain's reference from above, which RunSteps would otherwise do at the
        // end.
        Release();
        return kWebErrorNone;
    }
    ScheduleSteps();
    return kWebErrorNone;
}

void MorvaWebRequest::ScheduleSteps()
{
    m_StepsFence = GetBackgroundWorker()->ScheduleJob(&RunSteps, this);
}

void MorvaWebRequest::Abort()
{
    // Only signals the transport and the handler. Steps already scheduled still run, see the
    // resulting code and finish the request in the usual way.
    m_Transport.Cancel();
    if (m_DownloadHandler != nullptr)
        m_DownloadHandler->OnAbort();
}

// [SECTION] Results
float MorvaWebRequest::GetDownloadProgress() const
{
    // Once the request is done the answer is 1 whatever the handler reports; without a handler it
    // is 0 until then.
    if (IsDone())
        return 1.0f;
    return m_DownloadHandler != nullptr ? m_DownloadHandler->GetProgress() : 0.0f;
}

uint64_t MorvaWebRequest::GetDownloadedBytes() const
{
    return m_DownloadHandler != nullptr ? m_DownloadHandler->GetBytesReceived() : 0;
}

float MorvaWebRequest::GetUploadProgress() const
{
    if (IsDone())
        return 1.0f;
    return m_UploadHandler != nullptr ? m_UploadHandler->GetProgress() : 0.0f;
}

uint64_t MorvaWebRequest::GetUploadedBytes() const
{
    return m_UploadHandler != nullptr ? m_UploadHandler->GetPosition() : 0;
}

int64_t MorvaWebRequest::GetResponseCode() const
{
    Mutex::AutoLock lock(m_ResponsesLock);
    ResponseNode* last = m_LastResponse.load(std::memory_order_acquire);
    // 0 until the first hop has a record; after redirects it is the latest hop's status.
    return last != nullptr ? last->record.status.GetStatusCode() : 0;
}

int32_t MorvaWebRequest::GetResponseCount() const
{
    return m_ResponseCount.load(std::memory_order_relaxed);
}

const char* MorvaWebRequest::GetError() const
{
    return IsError() ? GetWebRequestErrorText(GetErrorCode()) : nullptr;
}

int32_t MorvaWebRequest::GetLiveRequestCount()
{
    Mutex::AutoLock lock(MorvaWebRequestRegistry::Lock());
    return MorvaWebRequestRegistry::Count();
}

ResponseRecord* MorvaWebRequest::AppendResponse()
{
    ResponseNode* node = MORVA_NEW(ResponseNode, kMemWebRequest)();
    Mutex::AutoLock lock(m_ResponsesLock);
    if (ResponseNode* last = m_LastResponse.load(std::memory_order_relaxed))
        last->next = node;
    else
        m_FirstResponse = node;
    // The node is complete and linked before this release store, so LastResponse can read the
    // pointer without the lock and still see a finished node.
    m_LastResponse.store(node, std::memory_order_release);
    m_ResponseCount.fetch_add(1, std::memory_order_relaxed);
    return &node->record;
}

ResponseRecord* MorvaWebRequest::LastResponse() const
{
    ResponseNode* last = m_LastResponse.load(std::memory_order_acquire);
    return last != nullptr ? &last->record : nullptr;
}

// [SECTION] Steps (background worker, one runner at a time)
void MorvaWebRequest::RunSteps(void* self)
{
    // Takes steps from the back until the stack is empty or a null entry stops it. Steps may push
    // others while they run; these come before what was already waiting.
    MorvaWebRequest& request = *static_cast<MorvaWebRequest*>(self);
    {
        // Held across all steps. A main-thread callback may schedule the next runner before this
        // one has reached its null entry, and that runner then waits here.
        Mutex::AutoLock lock(request.m_StepLock);
        while (!request.m_Steps.empty())
        {
            const Step step = request.m_Steps.back();
            request.m_Steps.pop_back();
            // A null entry yields: another party schedules the runner again, and the chain
            // keeps its reference meanwhile.
            if (step == nullptr)
                return;
            step(request);
        }
    }
    // Outside the block on purpose: this may be the last reference, and the lock has to be
    // released before the request that owns it is destroyed.
    request.Release();
}

void MorvaWebRequest::Prepare(MorvaWebRequest& request)
{
    if (UploadHandler* upload = request.m_UploadHandler)
    {
        // Starts the body from its beginning. The handler's content type, or a generic binary one
        // when it names none, is used only if the caller set no Content-Type.
        upload->Rewind();
        if (FindHeader(request.m_RequestHeaders, "Content-Type") == nullptr && request.GetState() == kStateCreated)
        {
            const core::string& type = upload->GetContentType();
            AddValidatedHeader(request.m_RequestHeaders, core::string("Content-Type"),
                               type.empty() ? core::string("application/octet-stream") : type, true);
        }
    }
    // Added without validation because AddValidatedHeader refuses this name; replace overwrites an
    // earlier value instead of appending to it.
    AddHeader(request.m_RequestHeaders, core::string("X-Morva-Version"), core::string(kEngineReleaseString), true);
    if (DownloadHandler* download = request.m_DownloadHandler)
    {
        const int32_t refused = download->OnPrepare();
        if (refused != kWebErrorNone)
        {
            // Returning here keeps the handler's code. Transmit sees a failure and sends nothing,
            // and Finish still runs to report it.
            request.SetErrorCode(refused);
            return;
        }
    }
    // 17 when the request was aborted before it began.
    request.SetErrorCode(request.m_Transport.GetCode());
}

void MorvaWebRequest::Transmit(MorvaWebRequest& request)
{
    ResponseRecord* previous = request.LastResponse();
    // Nothing to send after a failure, or when the previous hop already gave a final answer.
    if (IsWebRequestFailure(request.GetErrorCode()) || (previous != nullptr && previous->status.IsFinal()))
        return;
    UploadHandler* upload = request.m_UploadHandler;
    if (upload != nullptr)
        upload->Rewind();
    // Only a 307 keeps the body across a redirect.
    const bool sendBody =
        previous == nullptr || !previous->status.IsRedirect() || previous->status.GetStatusCode() == kStatusTemporaryRedirect;
    // The record is appended before the start because the transport is handed its address to fill
    // in.
    ResponseRecord* response = request.AppendResponse();
    request.m_State.store(kStateInProgress, std::memory_order_release);

    const int32_t started = request.m_Transport.Start(request.m_Url.c_str(), request.m_TimeoutMilliseconds, request.m_Method,
                                                      request.m_CustomMethod, &request.m_RequestHeaders,
                                                      sendBody ? upload : nullptr, request.m_DownloadHandler, response, true);
    request.SetErrorCode(started);
    if (IsWebRequestFailure(started))
        return;
    if (!response->status.IsRedirect())
    {
        // Not a redirect, so the step blocks until the transport has its result; Finish runs only
        // after that.
        request.SetErrorCode(request.m_Transport.WaitForCode());
        return;
    }

    // Counted before the test, so a limit of 0 fails on the first redirect, and a limit of 2
    // allows two and fails on the third.
    ++request.m_RedirectsFollowed;
    if (request.m_RedirectLimit != kUnlimitedRedirects && request.m_RedirectsFollowed > (uint32_t)request.m_RedirectLimit)
    {
        request.SetErrorCode(kWebErrorTooManyRedirects);
        return;
    }
    core::string location(kMemWebRequest);
    if (!response->CopyHeader("Location", location))
    {
        request.SetErrorCode(kWebErrorInvalidRedirect);
        return;
    }
    request.PushStep(&Transmit);
    request.PushStep(&RedirectMethod);
    // The stack is now Finish, Transmit, RedirectMethod, null. This runner pops the null and
    // yields; the next one, scheduled by ComputeRedirectUrl, goes on with RedirectMethod and sends
    // the new hop.
    request.PushStep(nullptr);
    // The target is worked out by a managed method, which is called on the main thread. The
    // chain's reference keeps the request alive until the callback has run.
    GetBackgroundWorker()->PostToMainThread(&ComputeRedirectUrl, &request);
    request.SetErrorCode(kWebErrorNone);
}

void MorvaWebRequest::ComputeRedirectUrl(void* self)
{
    MorvaWebRequest& request = *static_cast<MorvaWebRequest*>(self);
    core::string location(kMemWebRequest);
    if (ResponseRecord* last = request.LastResponse())
        last->CopyHeader("Location", location);
    core::string url = ManagedRedirectTarget(request.m_Url, location);
    // A redirect followed here stays on http and https: a server must not send the request on
    // to the device's files (or another scheme's handler). Once on https it stays there: the
    // next hop would carry the body and headers (a sign-in's password) in the clear.
    const bool downgrade = HasHttpsScheme(request.m_Url) && !HasHttpsScheme(url) && !url.empty();
    // Only recorded here. RedirectMethod turns it into an error on the worker, where the steps set
    // the request's code.
    request.m_RedirectRefused = NamesOtherThanHttpScheme(url) || downgrade;
    // The log gets the two origins only, as full URLs may carry credentials or query values.
    if (downgrade)
        WarningString(Format(kRedirectLeavesHttpsFormat, UrlOrigin(request.m_Url).c_str(), UrlOrigin(url).c_str()).c_str());
    request.m_Url = url;
    // Comes last: from here on the runner may read the new URL and the refusal flag.
    request.ScheduleSteps();
}

void MorvaWebRequest::RedirectMethod(MorvaWebRequest& request)
{
    if (request.m_RedirectRefused)
    {
        request.SetErrorCode(kWebErrorInvalidRedirect);
        // The error makes the Transmit still on the stack return at once, so the refused target
        // isn't contacted and Finish ends the request.
        return;
    }
    const ResponseRecord* last = request.LastResponse();
    const int64_t status = last != nullptr ? last->status.GetStatusCode() : 0;
    // After a 302 or 303 the next hop is a GET; other redirects keep the method. A missing
    // download handler only brings a warning, and the request goes on.
    if (status == kStatusFound || status == kStatusSeeOther)
    {
        request.m_Method = kWebRequestMethodGet;
        if (request.m_DownloadHandler == nullptr)
        {
            const core::string message = Format(kRedirectNeedsHandlerFormat, request.m_Url.c_str());
            WarningString(message.c_str());
        }
    }
    // Collects the transport's result for the hop just ended before the next Transmit starts it
    // again.
    request.SetErrorCode(request.m_Transport.WaitForCode());
}

void MorvaWebRequest::Finish(MorvaWebRequest& request)
{
    // Remembered now, because the branches below depend on how the transfer ended and not on what
    // the handler reports later.
    const bool succeeded = !IsWebRequestFailure(request.GetErrorCode());
    if (succeeded)
        request.m_Transport.WaitAndCancel();
    request.m_Transport.Close();
    if (DownloadHandler* download = request.m_DownloadHandler)
    {
        // The handler may still be working on received data, and completing or aborting it has to
        // wait for that.
        while (download->IsBusy())
            Thread::Sleep(kBusyHandlerPollSeconds);
        if (succeeded)
        {
            download->OnBeforeComplete();
            if (download->CompletesOnMainThread())
            {
                // Finish was the last entry, so the stack now holds Finalize and null. The runner
                // yields, and Finalize runs after the main thread has completed the content.
                request.PushStep(&Finalize);
                request.PushStep(nullptr);
                GetBackgroundWorker()->PostToMainThread(&CompleteContentOnMainThread, &request);
                return;
            }
            download->OnCompleteContent();
        }
        else
        {
            download->OnAbort();
        }
    }
    Finalize(request);
}

void MorvaWebRequest::CompleteContentOnMainThread(void* self)
{
    MorvaWebRequest& request = *static_cast<MorvaWebRequest*>(self);
    // The handler pointer needs no test here: this callback is posted only from the branch of
    // Finish that has one.
    request.m_DownloadHandler->OnCompleteContent();
    request.ScheduleSteps();
}

void MorvaWebRequest::Finalize(MorvaWebRequest& request)
{
    // A handler can still fail a transfer that went well, for instance when it can't use the
    // content. An earlier failure is kept and not overwritten.
    if (request.m_DownloadHandler != nullptr && !IsWebRequestFailure(request.GetErrorCode()))
        request.SetErrorCode(request.m_DownloadHandler->GetResultCode());
    // Stored after the error code and with release order, so a thread that sees the final state
    // with an acquire load also sees the code that belongs to it.
    request.m_State.store(IsWebRequestFailure(request.GetErrorCode()) ? kStateError : kStateDone, std::memory_order_release);
    // The exchange takes the operation out of the request, so it is completed once. Its callback
    // is posted because this step normally runs on the worker.
    if (MorvaWebRequestAsyncOperation* operation = request.m_AsyncOperation.exchange(nullptr))
        GetBackgroundWorker()->PostToMainThread(&CompleteOperation, operation);
}

void MorvaWebRequest::CompleteOperation(void* operation)
{
    MorvaWebRequestAsyncOperation* op = static_cast<MorvaWebRequestAsyncOperation*>(operation);
    // The callback comes before Release, since this may be the operation's last reference and the
    // request may go with it.
    op->InvokeCompletionCallback();
    op->Release();
}

// [SECTION] The asynchronous operation
MorvaWebRequestAsyncOperation::MorvaWebRequestAsyncOperation(MorvaWebRequest& request) : m_Request(&request)
{
    // The operation keeps its request alive while the request holds the operation. Finalize breaks
    // that circle by taking the operation out, as Begin does when there is no worker.
    request.Retain();
}

MorvaWebRequestAsyncOperation::~MorvaWebRequestAsyncOperation()
{
    m_Request->Release();
}

float MorvaWebRequestAsyncOperation::GetProgress()
{
    if (m_Request->IsDone())
        return 1.0f;
    // The mean over the handlers present: an upload at 1 and a download at 0.5 give 0.75, while a
    // request with only a download reports the download alone.
    int handlers = 0;
    float sum = 0.0f;
    if (m_Request->GetUploadHandler() != nullptr)
    {
        ++handlers;
        sum += m_Request->GetUploadProgress();
    }
    if (m_Request->GetDownloadHandler() != nullptr)
    {
        ++handlers;
        sum += m_Request->GetDownloadProgress();
    }
    if (handlers == 0)
        return 0.0f;
    const float progress = sum / (float)handlers;
    // Keeps the result between 0 and 1 whatever the handlers answer.
    return progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress);
}

void* MorvaWebRequestAsyncOperation::operator new(size_t size)
{
    // 16 is the alignment. The class has its own new and delete so that both use the same memory
    // label.
    return AllocateOrAbort(size, 16, kMemWebRequest, __FILE__, __LINE__);
}

void MorvaWebRequestAsyncOperation::operator delete(void* pointer)
{
    FreeWithLabel(pointer, kMemWebRequest);
}

// [SECTION] The system
void InitializeWebRequestSystem()
{
    s_WebRequestSystemInitialized.store(true, std::memory_order_release);
}

void ShutdownWebRequestSystem()
{
    {
        // A request being destroyed has to take this lock to leave the list, and it does so before
        // releasing its handlers, so those used in the loop stay valid.
        Mutex::AutoLock lock(MorvaWebRequestRegistry::Lock());
        for (MorvaWebRequest* request = MorvaWebRequestRegistry::Head(); request != nullptr; request = request->m_NextLive)
        {
            // Only transfers in progress need stopping; their steps still run to the end and
            // report the result.
            if (request->GetState() != MorvaWebRequest::kStateInProgress)
                continue;
            request->m_Transport.Cancel();
            if (request->m_DownloadHandler != nullptr)
                request->m_DownloadHandler->OnAbort();
        }
    }
    // From here on Create logs an error and returns null.
    s_WebRequestSystemInitialized.store(false, std::memory_order_release);
}

bool IsWebRequestSystemInitialized()
{
    return s_WebRequestSystemInitialized.load(std::memory_order_acquire);
}
