/*
 * Starts one transfer as soon as the object is built, collects its bytes in a buffer and, when
 * they begin with an archive signature, passes them on to a bundle stream of the shell. Data
 * enters through the handlers, which report to their owner: a chunk is appended first, then
 * OnDownloadProgress probes the start or feeds the new tail. The getters combine the transport,
 * the buffer and the stream, so the answer to "done" or "failed" depends on whether a stream
 * exists. The last Release ends the transport first, then lets go of the handlers, then of the
 * stream.
 */
#include "Runtime/Network/WWW/WWW.h"

#include <string.h>

#include "Runtime/Core/Jobs/BackgroundWorker.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/TimeSinceStartup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineVersion.h"
#include "Runtime/Files/Archive/ArchiveStorageConverter.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Memory/MemoryFile.h"
#include "Runtime/Network/ShellWebInterface.h"
#include "Runtime/Network/WebRequest/WebRequestErrors.h"

namespace
{
    std::atomic<int32_t> s_LiveWWWCount{0};

    enum : size_t
    {
        // The archive probe reads this many bytes of the start (or up to a NUL).
        kWWWArchiveProbeBytes = 12,
    };
    // Floor for the elapsed time in the rate estimate, so an early chunk gives no extreme rate:
    // 100 bytes after 0.01 s count as 1000 bytes per second, not 10000.
    const double kWWWMinimumElapsedSeconds = 0.1;

    bool IsArchiveStart(const uint8_t* bytes, size_t size)
    {
        if (size == 0)
            return false;
        FileAccessor accessor;
        if (!accessor.Open(CreateBufferFileEntry(kMemWebRequest, kFileOpenRead, const_cast<uint8_t*>(bytes), size, false), kFileOpenRead))
            return false;
        const bool archive = IsArchiveSignature(accessor);
        accessor.Close();
        return archive;
    }
}

// [SECTION] WWW
WWW::WWW(bool cached, const Hash128& versionHash, uint32_t crc)
    : m_Error(kMemWebRequest), m_Cached(cached), m_VersionHash(versionHash), m_CRC(crc)
{
    s_LiveWWWCount.fetch_add(1, std::memory_order_relaxed);
}

WWW::~WWW()
{
    // The derived destructor has already ended the transport here, so no feed should still be
    // using the stream.
    if (ShellBundleStream* stream = m_Stream.exchange(nullptr))
        if (const ShellWebInterface* shell = GetShellWebInterface())
            shell->releaseStream(stream);
    // Released: whoever sees the count drop sees everything the download did before.
    s_LiveWWWCount.fetch_sub(1, std::memory_order_release);
}

WWW* WWW::Create(const char* url, const void* body, int64_t bodyLength, const WWWHeaderMap& headers, bool cached,
                 const Hash128& versionHash, uint32_t crc, bool httpsOnly)
{
    // Works on a copy, so the caller's map stays as it is; an entry of the caller's with exactly
    // the version header's name is overwritten.
    WWWHeaderMap sent = headers;
    if (url != nullptr && strlen(url) >= 4 && strncmp(url, "http", 4) == 0)
        sent[core::string("X-Morva-Version")] = core::string(kEngineReleaseString);
    // Names unique without regard to case: of two that differ only in case, the first in
    // the map's (case-sensitive) order wins.
    HttpHeaderMap transportHeaders;
    // Given "Accept" and "accept", the capital sorts first, so its value is sent and the other is
    // dropped.
    for (const auto& entry : sent)
        if (transportHeaders.find(entry.first) == transportHeaders.end())
            transportHeaders.emplace(entry.first, entry.second);
    return MORVA_NEW(iPhoneWWW, kMemWebRequest)(url, body, bodyLength, transportHeaders, cached, versionHash, crc, httpsOnly);
}

int32_t WWW::GetLiveCount()
{
    return s_LiveWWWCount.load(std::memory_order_acquire);
}

void WWW::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this call gave up the last
    // reference.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    WWW* self = this;
    self->~WWW();
    DeleteWithLabel(self, kMemWebRequest);
}

void WWW::CancelAndReleaseJob(void* self)
{
    WWW* www = static_cast<WWW*>(self);
    www->Cancel();
    www->Release();
}

// Gives up the caller's reference in every case, so the caller must not use the object afterwards.
// With a worker the reference passes to the job, which keeps the object alive until the cancel has
// run. Without a worker the cancel happens on the calling thread.
void WWW::Destroy(bool cancel)
{
    BackgroundWorker* worker = GetBackgroundWorker();
    if (cancel && worker != nullptr)
    {
        worker->ScheduleJob(&CancelAndReleaseJob, this);
        return;
    }
    if (cancel)
        Cancel();
    Release();
}

void WWW::SetError(const core::string& text)
{
    Mutex::AutoLock lock(m_ErrorLock);
    m_Error = text;
}

bool WWW::GetStoredError(core::string& out)
{
    Mutex::AutoLock lock(m_ErrorLock);
    ShellBundleStream* stream = GetAssetBundleStream();
    const ShellWebInterface* shell = GetShellWebInterface();
    if (m_Error.empty() && stream != nullptr && shell != nullptr && shell->isStreamFailed(stream))
    {
        core::string streamError(kMemWebRequest);
        shell->getStreamError(stream, streamError);
        // Assigned directly because m_ErrorLock is already held; SetError would lock it a second
        // time.
        m_Error = streamError;
        m_Error.append(" URL: ");
        m_Error.append(GetUrl());
    }
    if (m_Error.empty())
        return false;
    out = m_Error;
    return true;
}

// Once a stream exists it alone decides; before that, or for a download that is no archive, the
// answer is the cached flag given at creation.
bool WWW::IsStreamLoaded()
{
    ShellBundleStream* stream = GetAssetBundleStream();
    const ShellWebInterface* shell = GetShellWebInterface();
    if (stream != nullptr && shell != nullptr)
        return shell->hasStreamBundle(stream);
    return m_Cached;
}

void WWW::SetThreadPriority(int32_t priority)
{
    // Kept even without a stream: OnDownloadProgress applies it to one created later.
    m_ThreadPriority = priority;
    ShellBundleStream* stream = GetAssetBundleStream();
    if (const ShellWebInterface* shell = GetShellWebInterface(); stream != nullptr && shell != nullptr)
        shell->setStreamPriority(stream, priority);
}

InstanceID WWW::TakeStreamedBundle()
{
    ShellBundleStream* stream = GetAssetBundleStream();
    const ShellWebInterface* shell = GetShellWebInterface();
    return stream != nullptr && shell != nullptr ? shell->takeStreamBundle(stream) : 0;
}

// Works from the total received, not from single chunks. If totals of 5, 20 and 50 bytes are
// reported for an archive, the first call only waits, the second creates the stream and feeds 20
// bytes, and the third feeds the 30 new ones.
void WWW::OnDownloadProgress(bool finished)
{
    const ShellWebInterface* shell = GetShellWebInterface();
    if (shell == nullptr)
        return;
    const uint8_t* data = DataOnFeedingThread();
    const size_t size = SizeOnFeedingThread();
    if (!m_ProbeDone)
    {
        // Decided on the archive's whole signature, not on a short first chunk.
        if (size < kWWWArchiveProbeBytes && !finished)
            return;
        // Set whatever the probe finds, so the start is examined once and a body that is no
        // archive never gets a stream.
        m_ProbeDone = true;
        if (IsArchiveStart(data, size))
        {
            ShellBundleStream* stream = shell->createStream(GetUrl().c_str(), m_VersionHash, m_CRC, m_Cached);
            if (stream != nullptr)
                shell->setStreamPriority(stream, m_ThreadPriority);
            // Published only after the priority is set; the release store pairs with the acquire
            // load in GetAssetBundleStream.
            m_Stream.store(stream, std::memory_order_release);
        }
    }
    ShellBundleStream* stream = GetAssetBundleStream();
    if (stream == nullptr)
        return;
    if (size < m_BytesFedToStream)
    {
        // The body was refused and dropped: the stream only learns that it ended.
        if (finished)
            shell->feedStream(stream, data, 0, true);
        m_BytesFedToStream = size;
        return;
    }
    // Also runs when finished brings no new bytes: the length is then 0, but the stream still
    // learns of the end.
    shell->feedStream(stream, data + m_BytesFedToStream, size - m_BytesFedToStream, finished);
    m_BytesFedToStream = size;
}

// [SECTION] The download buffer and the upload handler
iPhoneWWWDownloadBuffer* iPhoneWWWDownloadBuffer::Create(iPhoneWWW& owner)
{
    return MORVA_NEW(iPhoneWWWDownloadBuffer, kMemWebRequest)(owner);
}

void iPhoneWWWDownloadBuffer::OnReceiveContentLength(uint64_t length)
{
    m_ExpectedLength.store(length, std::memory_order_relaxed);
    DownloadHandlerBuffer::OnReceiveContentLength(length);
}

size_t iPhoneWWWDownloadBuffer::OnReceiveData(const void* bytes, size_t length)
{
    m_Owner.m_DownloadStarted.store(true, std::memory_order_relaxed);
    // The base class appends first, so the size read next and the feed below include this chunk.
    const size_t accepted = DownloadHandlerBuffer::OnReceiveData(bytes, length);
    const double size = (double)GetDataSize();
    double elapsed = GetTimeSinceStartup() - m_Owner.m_StartTime;
    if (elapsed < kWWWMinimumElapsedSeconds)
        elapsed = kWWWMinimumElapsedSeconds;
    const double expected = (double)GetExpectedLength();
    const double left = expected > size ? expected - size : 0.0;
    // Bytes left divided by the average rate: 200 of 1000 bytes after 2 s make 100 per second, so
    // 8 s remain. If no length was announced, expected is 0 and so is the estimate.
    m_Owner.m_EstimatedSecondsRemaining.store(size > 0.0 ? left / (size / elapsed) : 0.0, std::memory_order_relaxed);
    m_Owner.OnDownloadProgress(false);
    return accepted;
}

void iPhoneWWWDownloadBuffer::OnCompleteContent()
{
    // The last feed comes before the base class completes the content, so a stream created only
    // now, for a body under 12 bytes, is already visible when the download counts as done.
    m_Owner.OnDownloadProgress(true);
    DownloadHandlerBuffer::OnCompleteContent();
}

iPhoneWWWUploadHandler* iPhoneWWWUploadHandler::Create(iPhoneWWW& owner, const void* bytes, uint64_t length)
{
    return MORVA_NEW(iPhoneWWWUploadHandler, kMemWebRequest)(owner, bytes, length);
}

void iPhoneWWWUploadHandler::OnBytesSent(uint64_t written)
{
    const uint64_t length = GetLength();
    // Treats written as a running total: 50 of 200 bytes give 0.25. An empty body counts as fully
    // sent, which avoids dividing by zero.
    m_Owner.m_UploadProgress.store(length != 0 ? (float)((double)written / (double)length) : 1.0f, std::memory_order_relaxed);
}

// [SECTION] iPhoneWWW
iPhoneWWW::iPhoneWWW(const char* url, const void* body, int64_t bodyLength, const HttpHeaderMap& headers, bool cached,
                     const Hash128& versionHash, uint32_t crc, bool httpsOnly)
    : WWW(cached, versionHash, crc)
{
    m_Transport.SetHttpsOnly(httpsOnly);
    // Set before Start, because OnReceiveData may read it from a connection thread as soon as the
    // transfer runs.
    m_StartTime = GetTimeSinceStartup();
    // A null body or a length of 0 or -1 makes this a GET without an upload handler.
    const bool hasBody = body != nullptr && bodyLength > 0;
    if (hasBody)
        m_Upload = iPhoneWWWUploadHandler::Create(*this, body, (uint64_t)bodyLength);
    m_Response.url.assign(url != nullptr ? url : "");
    m_Download = iPhoneWWWDownloadBuffer::Create(*this);
    const int32_t started = m_Transport.Start(m_Response.url.c_str(), kWebRequestNoTimeout,
                                              hasBody ? kWebRequestMethodPost : kWebRequestMethodGet, core::string(), &headers,
                                              m_Upload, m_Download, &m_Response, false);
    if (IsWebRequestFailure(started) && !m_Transport.HasConnection())
    {
        // Nothing runs: the download ends here with the failure's text. A started connection
        // that failed at once completes the download on its own thread.
        const char* text = GetWebRequestErrorText(started);
        // The error is stored before the content is completed, so whoever sees the download done
        // also finds its text.
        SetError(core::string(text != nullptr ? text : ""));
        m_Download->OnCompleteContent();
    }
}

iPhoneWWW::~iPhoneWWW()
{
    // The handlers hold a plain reference to this object and are given to the transport, so the
    // transport is ended and closed before they are released.
    m_Transport.WaitAndCancel();
    m_Transport.Close();
    if (m_Upload != nullptr)
        m_Upload->Release();
    if (m_Download != nullptr)
        m_Download->Release();
}

uint64_t iPhoneWWW::GetSize()
{
    return m_Download->GetDataSize();
}

void iPhoneWWW::CopyData(dynamic_array<uint8_t>& out)
{
    // One lock spans the size and the copy, so the buffer cannot grow or move between them.
    DownloadHandlerBuffer::ReadLock lock(*m_Download);
    out.resize_without_fill(lock.Size(), true);
    // An empty buffer may have no data pointer, and memcpy must not get a null one even for 0
    // bytes.
    if (lock.Size() != 0)
        memcpy(out.data(), lock.Data(), lock.Size());
}

double iPhoneWWW::GetEstimatedSecondsRemaining()
{
    return m_Download->IsDone() ? 0.0 : m_EstimatedSecondsRemaining.load(std::memory_order_relaxed);
}

bool iPhoneWWW::IsDone()
{
    if (m_Transport.IsCancelled())
        return true;
    ShellBundleStream* stream = GetAssetBundleStream();
    const ShellWebInterface* shell = GetShellWebInterface();
    // With a stream, the end of the transfer is not enough: the bundle load must have ended too. A
    // failed load counts as done, and GetError then has its text.
    if (stream != nullptr && shell != nullptr)
        return shell->isStreamFailed(stream) || shell->isStreamDone(stream);
    return IsDownloadFinished();
}

float iPhoneWWW::GetUploadProgress()
{
    // The first body bytes received count as proof that the upload is over. A GET therefore
    // reports 0 until then and 1 afterwards.
    return m_DownloadStarted.load(std::memory_order_relaxed) ? 1.0f : m_UploadProgress.load(std::memory_order_relaxed);
}

bool iPhoneWWW::GetError(core::string& out)
{
    // A transport error takes precedence over a stored or stream error.
    const core::string transportError = m_Transport.GetErrorText();
    if (!transportError.empty())
    {
        out = transportError;
        return true;
    }
    return GetStoredError(out);
}

void iPhoneWWW::BlockUntilDone()
{
    m_Transport.Wait();
    // Looked up only after the transport wait, since the stream is created while data arrives and
    // might not exist earlier.
    ShellBundleStream* stream = GetAssetBundleStream();
    const ShellWebInterface* shell = GetShellWebInterface();
    if (stream != nullptr && shell != nullptr)
        shell->waitForStream(stream);
}

// Ignores the bundle stream, unlike IsDone: apart from a cancel, it needs both the transport
// finished and the buffer completed.
bool iPhoneWWW::IsDownloadFinished()
{
    if (m_Transport.IsCancelled())
        return true;
    if (!m_Transport.IsFinished())
        return false;
    return m_Download->IsDone();
}
