/*
 * Runs one HTTP exchange at a time over the shell's connection interface and turns its reports
 * into an error code, a response record and calls on the upload and download handlers. Start reads
 * the upload body into memory, creates the connection and starts it; the static report functions
 * then find the transport through udata and update it from the shell's threads. m_ConnectionLock
 * guards replacing and cancelling the connection pointer, while atomics carry the code and the
 * cancelled flag between threads. Once m_Cancelled is set, error, response, data and bytes-sent
 * reports are ignored.
 */
#include "Runtime/Network/WebRequest/TransportiPhone.h"

#include <stdint.h>
#include <string.h>

#include "Runtime/Core/Managers/TimeSinceStartup.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Network/ShellWebInterface.h"
#include "Runtime/Network/WebRequest/DownloadHandler.h"
#include "Runtime/Network/WebRequest/UploadHandler.h"
#include "Runtime/Network/WebRequest/WebRequestErrors.h"

namespace
{
    const char kTransportTimeoutText[] = "The connection timed out.";

    // Start passes its own this as udata to createConnection, which is what makes this cast valid.
    TransportiPhone& TransportOf(void* udata)
    {
        return *static_cast<TransportiPhone*>(udata);
    }

    // The caller owns the returned dictionary and must destroy it. Values are unfolded on the way,
    // and the temporary string lives until setHeader returns.
    ShellWebHeaders* MakeShellHeaders(const ShellWebInterface& shell, const HttpHeaderMap& headers)
    {
        ShellWebHeaders* dictionary = shell.newHeaders((int)headers.size());
        for (const auto& entry : headers)
            shell.setHeader(dictionary, entry.first.c_str(), UnfoldHeaderValue(entry.second).c_str());
        return dictionary;
    }
}

// For a custom method the pointer belongs to customMethod, so it holds only while that string is
// alive and unchanged.
const char* WebRequestMethodText(int32_t method, const core::string& customMethod)
{
    switch (method)
    {
        case kWebRequestMethodGet: return "GET";
        case kWebRequestMethodPost: return "POST";
        case kWebRequestMethodPut: return "PUT";
        case kWebRequestMethodHead: return "HEAD";
        case kWebRequestMethodCustom: return customMethod.c_str();
        default: return "unknown";
    }
}

TransportiPhone::TransportiPhone() : m_ErrorText(kMemWebRequest)
{
}

TransportiPhone::~TransportiPhone()
{
    Close();
}

// The initialiser is positional: the functions must stay in the order of the fields of
// ShellWebReports.
const ShellWebReports& TransportiPhone::GetReports()
{
    static const ShellWebReports s_Reports = {&OnError, &OnResponse, &OnData, &OnFinished, &OnBodyBytesSent};
    return s_Reports;
}

uint32_t TransportiPhone::ShellTimeoutSeconds(uint64_t timeoutMilliseconds)
{
    if (timeoutMilliseconds == kWebRequestNoTimeout)
        return 0xFFFFFFFFu;
    if (timeoutMilliseconds == 0)
        return 0;
    // Below a second the platform would get 0 (none): a short time-out must still end a
    // silent exchange, so it gets one second.
    if (timeoutMilliseconds < 1000)
        return 1;
    // Whole seconds, rounded down: 2500 ms gives 2. The cap stays one below 0xFFFFFFFF, which is
    // kept for kWebRequestNoTimeout.
    const uint64_t seconds = timeoutMilliseconds / 1000;
    return seconds < 0xFFFFFFFEull ? (uint32_t)seconds : 0xFFFFFFFEu;
}

int32_t TransportiPhone::Start(const char* url, uint64_t timeoutMilliseconds, int32_t method, const core::string& customMethod,
                               const HttpHeaderMap* headers, UploadHandler* upload, DownloadHandler* download,
                               ResponseRecord* response, bool blocking)
{
    // Start does not clear m_Cancelled, so a transport whose connection was cancelled or timed out
    // refuses further hops here.
    if (m_Cancelled.load(std::memory_order_relaxed))
        return kWebErrorAborted;
    Close();
    m_StartTime = GetTimeSinceStartup();
    // Keeps the fraction that the shell's whole seconds lose: 1500 ms is 1.5 here but 1 for the
    // shell. 0.0 switches off the check in TimedOut.
    m_TimeoutSeconds = timeoutMilliseconds == kWebRequestNoTimeout ? 0.0 : (double)timeoutMilliseconds / 1000.0;
    m_Upload = upload;
    m_Download = download;
    m_Response = response;
    // OnFinished completes the content itself only for a request without a time-out; with one, say
    // 5000 ms, it just drops the handler.
    m_CompleteOnFinish.store(m_TimeoutSeconds == 0.0 && download != nullptr, std::memory_order_relaxed);
    m_Code.store(kWebErrorNone, std::memory_order_relaxed);

    const ShellWebInterface* shell = GetShellWebInterface();
    if (shell == nullptr)
    {
        m_Code.store(kWebErrorSDKError, std::memory_order_relaxed);
        return kWebErrorSDKError;
    }

    // The whole body is read before anything is started: a handler that cannot be read
    // leaves no connection behind.
    dynamic_array<uint8_t> body(kMemWebRequest);
    if (upload != nullptr)
    {
        // Taken once, as the size of the buffer and the bound of the reads. The check below keeps
        // the cast to size_t from truncating on a 32-bit target.
        const uint64_t remaining = upload->GetRemaining();
        if (remaining > (uint64_t)PTRDIFF_MAX)
        {
            m_Code.store(kWebErrorOutOfMemory, std::memory_order_relaxed);
            return kWebErrorOutOfMemory;
        }
        body.resize_without_fill((size_t)remaining, true);
        uint64_t filled = 0;
        while (filled < remaining)
        {
            const uint64_t read = upload->Read(body.data() + filled, 1, remaining - filled);
            if (read == kUploadReadFailed)
            {
                m_Code.store(kWebErrorAborted, std::memory_order_relaxed);
                return kWebErrorAborted;
            }
            // A handler may end early: with 10 bytes remaining, reads of 4 and then 0 leave filled
            // at 4, and the body is cut to 4 below.
            if (read == 0)
                break;
            filled += read;
        }
        body.resize_without_fill((size_t)filled, true);
    }

    ShellWebConnection* connection;
    {
        // Creation and publication share the lock, so Cancel finds either no new connection or one
        // already configured.
        Mutex::AutoLock lock(m_ConnectionLock);
        ShellWebHeaders* dictionary = headers != nullptr ? MakeShellHeaders(*shell, *headers) : nullptr;
        connection = shell->createConnection(this, WebRequestMethodText(method, customMethod), dictionary, url != nullptr ? url : "");
        if (dictionary != nullptr)
            shell->destroyHeaders(dictionary);
        if (m_HttpsOnly && shell->setHttpsOnly != nullptr)
            shell->setHttpsOnly(connection, true);
        m_Connection.store(connection, std::memory_order_release);
    }
    // Called outside the lock: a blocking start lasts as long as the exchange, and Cancel must be
    // able to take the lock meanwhile.
    shell->startConnection(connection, body.empty() ? nullptr : body.data(), body.size(), blocking,
                           ShellTimeoutSeconds(timeoutMilliseconds));
    return GetCode();
}

// Waits without m_ConnectionLock, which would otherwise shut out Cancel for the whole wait.
void TransportiPhone::Wait()
{
    ShellWebConnection* connection = m_Connection.load(std::memory_order_acquire);
    const ShellWebInterface* shell = GetShellWebInterface();
    if (connection != nullptr && shell != nullptr)
        shell->waitForConnection(connection);
}

// Also true when there is no connection, as before Start or after Close.
bool TransportiPhone::IsFinished()
{
    Mutex::AutoLock lock(m_ConnectionLock);
    ShellWebConnection* connection = m_Connection.load(std::memory_order_acquire);
    const ShellWebInterface* shell = GetShellWebInterface();
    return connection == nullptr || shell == nullptr || shell->isConnectionDone(connection);
}

void TransportiPhone::Cancel()
{
    Mutex::AutoLock lock(m_ConnectionLock);
    m_Code.store(kWebErrorAborted, std::memory_order_relaxed);
    ShellWebConnection* connection = m_Connection.load(std::memory_order_acquire);
    const ShellWebInterface* shell = GetShellWebInterface();
    if (connection == nullptr || shell == nullptr)
        return;
    // Set first, so a report that races the cancel leaves the code alone.
    m_Cancelled.store(true, std::memory_order_relaxed);
    shell->cancelConnection(connection);
    // Stored again because a report that passed its m_Cancelled check before the flag was set may
    // have overwritten the code.
    m_Code.store(kWebErrorAborted, std::memory_order_relaxed);
}

// Leaves m_Code and m_Cancelled alone, so the result of the exchange stands. The pointer is loaded
// again after the wait, since Close may have cleared it.
void TransportiPhone::WaitAndCancel()
{
    Wait();
    Mutex::AutoLock lock(m_ConnectionLock);
    ShellWebConnection* connection = m_Connection.load(std::memory_order_acquire);
    const ShellWebInterface* shell = GetShellWebInterface();
    if (connection != nullptr && shell != nullptr)
        shell->cancelConnection(connection);
}

void TransportiPhone::Close()
{
    ShellWebConnection* connection;
    {
        Mutex::AutoLock lock(m_ConnectionLock);
        // The exchange hands the connection to one caller only, so repeated calls to Close cannot
        // destroy it twice.
        connection = m_Connection.exchange(nullptr, std::memory_order_acq_rel);
    }
    const ShellWebInterface* shell = GetShellWebInterface();
    if (connection != nullptr && shell != nullptr)
        shell->destroyConnection(connection);
}

core::string TransportiPhone::GetErrorText() const
{
    Mutex::AutoLock lock(m_ErrorLock);
    return m_ErrorText;
}

// The platform's number replaces any HTTP status in the response record, while m_Code gets its
// translation.
void TransportiPhone::SetFailure(int64_t platformCode, const char* message)
{
    if (m_Response != nullptr)
        m_Response->status.SetStatusCode(platformCode);
    {
        Mutex::AutoLock lock(m_ErrorLock);
        m_ErrorText.assign(message != nullptr ? message : "");
    }
    m_Code.store(WebRequestErrorFromPlatformCode(platformCode), std::memory_order_relaxed);
}

// Runs only when data or sent bytes are reported, so a silent exchange depends on the shell's own
// time-out. With a limit of 1.5 s, a report at 1.4 s passes and one at 1.5 s ends the exchange.
bool TransportiPhone::TimedOut()
{
    if (m_TimeoutSeconds <= 0.0 || GetTimeSinceStartup() - m_StartTime < m_TimeoutSeconds)
        return false;
    // Inside a report of this connection: it stays alive until the report returns.
    if (ShellWebConnection* connection = m_Connection.load(std::memory_order_acquire))
    {
        // Set before the cancel, so an error reported because of it returns early and cannot
        // replace the time-out recorded below.
        m_Cancelled.store(true, std::memory_order_relaxed);
        if (const ShellWebInterface* shell = GetShellWebInterface())
            shell->cancelConnection(connection);
    }
    SetFailure(kPlatformErrorTimedOut, kTransportTimeoutText);
    return true;
}

// [SECTION] Reports (the shell's connection threads)
void TransportiPhone::OnError(void* udata, int64_t code, const char* message)
{
    TransportiPhone& t = TransportOf(udata);
    if (t.m_Cancelled.load(std::memory_order_relaxed))
        return;
    t.SetFailure(code, message);
    // Refused for its size: what was kept of it goes now, not when the handler does.
    if (code == kPlatformErrorBodyTooLarge && t.m_Download != nullptr)
        t.m_Download->DiscardBody();
}

void TransportiPhone::OnResponse(void* udata, int64_t status, uint64_t estimatedLength, const char* headerText)
{
    TransportiPhone& t = TransportOf(udata);
    if (t.m_Cancelled.load(std::memory_order_relaxed))
        return;
    if (t.m_Response != nullptr)
    {
        // OnData reads this status to recognise a redirect, so it must be set before body bytes
        // arrive.
        t.m_Response->status.SetStatusCode(status);
        if (headerText != nullptr)
            t.m_Response->ReplaceHeaders(headerText, strlen(headerText));
    }
    if (t.m_Download == nullptr)
        return;
    if (headerText != nullptr)
        t.m_Download->SetResponseReceived();
    // An estimate of 0 is not passed on here, whereas OnData forwards its estimate unfiltered.
    if (estimatedLength != 0)
        t.m_Download->OnReceiveContentLength(estimatedLength);
}

void TransportiPhone::OnData(void* udata, const void* bytes, uint64_t length, uint64_t estimatedLength)
{
    TransportiPhone& t = TransportOf(udata);
    if (t.m_Cancelled.load(std::memory_order_relaxed) || t.TimedOut())
        return;
    // The body of a redirect is not the answer.
    if (t.m_Response != nullptr && t.m_Response->status.IsRedirect())
        return;
    if (t.m_Download == nullptr)
        return;
    t.m_Download->OnReceiveContentLength(estimatedLength);
    t.m_Download->OnReceiveData(bytes, (size_t)length);
}

// Does not test m_Cancelled, so the handler pointer is dropped after a cancel too.
void TransportiPhone::OnFinished(void* udata)
{
    TransportiPhone& t = TransportOf(udata);
    // The exchange clears the flag, so a second finish report cannot complete the content again.
    if (t.m_CompleteOnFinish.exchange(false, std::memory_order_relaxed) && t.m_Download != nullptr)
        t.m_Download->OnCompleteContent();
    // The pointer is borrowed, so it is cleared without a Release; later reports then skip the
    // handler.
    t.m_Download = nullptr;
}

void TransportiPhone::OnBodyBytesSent(void* udata, uint64_t written, uint64_t)
{
    TransportiPhone& t = TransportOf(udata);
    if (t.m_Cancelled.load(std::memory_order_relaxed) || t.TimedOut())
        return;
    if (t.m_Upload != nullptr)
        t.m_Upload->OnBytesSent(written);
}
