#pragma once
// [SECTION] WWW: the legacy download object. One object per URL, downloading from its
// creation on (a POST when it has a body, else a GET), answering whether it is done, how far
// it is, its bytes, response headers and error text. It drives the transport non-blocking
// from the main thread: the shell follows redirects itself and no engine time-out applies.
// When the first bytes are an asset-bundle archive, the bytes are also fed to a streamed
// bundle load while they arrive, and the bundle accessor (AssetBundleDownloadSource) answers
// the bundle once the download is done.
//
//   WWW* www = WWW::Create("https://host/a.png", nullptr, -1, WWWHeaderMap(), false, Hash128(), 0);
//   ... www->IsDone() ... www->GetError(error) ...
//   www->Destroy(true);   // cancels on a job, the object goes when the job ran
//
// Threads: creation, the getters and Destroy on the main thread; the transport's reports
// (and so the download buffer and the stream's feed) on the shell's connection threads.
// Reference counted (label WebRequest): the managed object, a waiting coroutine or a pending
// destroy job each hold one.
//
// Index: [SECTION] Headers, WWW, The iOS download object and its handlers.

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <map>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoadOperations.h"
#include "Runtime/Network/WebRequest/DownloadHandler.h"
#include "Runtime/Network/WebRequest/HttpHeaders.h"
#include "Runtime/Network/WebRequest/TransportiPhone.h"
#include "Runtime/Network/WebRequest/UploadHandler.h"

struct ShellBundleStream;

// [SECTION] Headers as the managed side passes them: names compared as written.
typedef std::map<core::string, core::string> WWWHeaderMap;

// [SECTION] WWW
class WWW : public AssetBundleDownloadSource
{
public:
    enum : int32_t
    {
        kDefaultStreamPriority = 2,
    };

    // A new download (one reference). bodyLength -1: no body. The "X-Morva-Version" header is
    // set on URLs that begin with "http" (so https too; not "HTTP" nor "file"). With httpsOnly
    // a redirect that leaves https fails the download.
    static WWW* Create(const char* url, const void* body, int64_t bodyLength, const WWWHeaderMap& headers, bool cached,
                       const Hash128& versionHash, uint32_t crc, bool httpsOnly = false);

    void Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    // The managed object's disposal: with cancel, a job cancels and then releases (this
    // returns at once); without, the release happens here.
    void Destroy(bool cancel);

    virtual uint64_t GetSize() = 0;
    // The bytes received so far (a copy).
    virtual void CopyData(dynamic_array<uint8_t>& out) = 0;
    virtual double GetEstimatedSecondsRemaining() = 0;
    virtual void Cancel() = 0;
    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // The error text; false when there is none.
    virtual bool GetError(core::string& out) = 0;
    void SetError(const core::string& text);
    virtual const core::string& GetUrl() const = 0;
    virtual core::string GetResponseHeaders() = 0;
    virtual bool IsDownloadComplete() = 0;
    virtual void BlockUntilDone() = 0;
    ShellBundleStream* GetAssetBundleStream() const { return m_Stream.load(std::memory_order_acquire); }
    virtual bool IsStreamLoaded();
    int32_t GetThreadPriority() const { return m_ThreadPriority; }
    void SetThreadPriority(int32_t priority);
    virtual bool IsDownloadFinished() = 0;
    virtual uint64_t GetExpectedSize() = 0;

    // AssetBundleDownloadSource: the bundle accessor's view of the download.
    bool IsDownloadDone() override { return IsDone(); }
    bool IsServedByCache() override { return false; }
    InstanceID GetCacheLoadBundle() override { return 0; }
    InstanceID TakeStreamedBundle() override;

    // Live downloads (tests).
    static int32_t GetLiveCount();

protected:
    WWW(bool cached, const Hash128& versionHash, uint32_t crc);
    virtual ~WWW();
    // The connection threads: feeds the bundle stream with what arrived since the last call.
    void OnDownloadProgress(bool finished);
    virtual const uint8_t* DataOnFeedingThread() = 0;
    virtual size_t SizeOnFeedingThread() = 0;
    // The stored text (under the lock), with a failed stream's text put there first.
    bool GetStoredError(core::string& out);

private:
    static void CancelAndReleaseJob(void* self);

    std::atomic<ShellBundleStream*> m_Stream{nullptr};
    bool m_ProbeDone = false;
    size_t m_BytesFedToStream = 0;
    core::string m_Error;
    Mutex m_ErrorLock;
    bool m_Cached;
    Hash128 m_VersionHash;
    uint32_t m_CRC;
    int32_t m_ThreadPriority = kDefaultStreamPriority;
    std::atomic<int32_t> m_ReferenceCount{1};
};

// [SECTION] The iOS download object and its handlers
class iPhoneWWW;

class iPhoneWWWDownloadBuffer : public DownloadHandlerBuffer
{
public:
    static iPhoneWWWDownloadBuffer* Create(iPhoneWWW& owner);
    size_t OnReceiveData(const void* bytes, size_t length) override;
    void OnReceiveContentLength(uint64_t length) override;
    void OnCompleteContent() override;
    uint64_t GetExpectedLength() const { return m_ExpectedLength.load(std::memory_order_relaxed); }
    const uint8_t* DataOnAppendingThread() const { return UnlockedData(); }

private:
    explicit iPhoneWWWDownloadBuffer(iPhoneWWW& owner) : m_Owner(owner) {}
    ~iPhoneWWWDownloadBuffer() override = default;

    iPhoneWWW& m_Owner;
    std::atomic<uint64_t> m_ExpectedLength{0};
};

class iPhoneWWWUploadHandler : public UploadHandlerRaw
{
public:
    static iPhoneWWWUploadHandler* Create(iPhoneWWW& owner, const void* bytes, uint64_t length);
    void OnBytesSent(uint64_t written) override;

private:
    iPhoneWWWUploadHandler(iPhoneWWW& owner, const void* bytes, uint64_t length) : UploadHandlerRaw(bytes, length), m_Owner(owner) {}
    ~iPhoneWWWUploadHandler() override = default;

    iPhoneWWW& m_Owner;
};

class iPhoneWWW final : public WWW
{
public:
    iPhoneWWW(const char* url, const void* body, int64_t bodyLength, const HttpHeaderMap& headers, bool cached,
              const Hash128& versionHash, uint32_t crc, bool httpsOnly);

    uint64_t GetSize() override;
    void CopyData(dynamic_array<uint8_t>& out) override;
    double GetEstimatedSecondsRemaining() override;
    void Cancel() override { m_Transport.Cancel(); }
    bool IsDone() override;
    float GetProgress() override { return m_Download->GetProgress(); }
    float GetUploadProgress() override;
    bool GetError(core::string& out) override;
    const core::string& GetUrl() const override { return m_Response.url; }
    core::string GetResponseHeaders() override { return m_Response.JoinedHeaders(); }
    bool IsDownloadComplete() override { return m_Download->IsDone(); }
    void BlockUntilDone() override;
    bool IsDownloadFinished() override;
    uint64_t GetExpectedSize() override { return m_Download->GetExpectedLength(); }
    int64_t GetResponseCode() const { return m_Response.status.GetStatusCode(); }

private:
    friend class iPhoneWWWDownloadBuffer;
    friend class iPhoneWWWUploadHandler;
    ~iPhoneWWW() override;
    const uint8_t* DataOnFeedingThread() override { return m_Download->DataOnAppendingThread(); }
    size_t SizeOnFeedingThread() override { return (size_t)m_Download->GetDataSize(); }

    iPhoneWWWUploadHandler* m_Upload = nullptr;
    iPhoneWWWDownloadBuffer* m_Download = nullptr;
    ResponseRecord m_Response;
    TransportiPhone m_Transport;
    double m_StartTime = 0.0;
    std::atomic<double> m_EstimatedSecondsRemaining{0.0};
    std::atomic<float> m_UploadProgress{0.0f};
    std::atomic<bool> m_DownloadStarted{false};
};
