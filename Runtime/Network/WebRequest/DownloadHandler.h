#pragma once
// [SECTION] Download handlers: the receivers of response bodies.
// A request holds at most one; the transport feeds it on the platform's connection threads
// (OnReceiveContentLength, OnReceiveData) and the request's steps complete or abort it. The
// managed API reads it on the main thread. Handlers are reference counted (the request, the
// managed wrapper and the transport may share one); the last Release frees it (label
// WebRequest).
//
// The buffer handler collects the body in one byte array. An announced "Content-Length"
// reserves at most kDownloadReserveLimit up front (a server's claim is not trusted with the
// process's memory); the array then grows by doubling as data arrives. The announced length
// is kept beside the array: progress is received / announced when a length was announced,
// else size / capacity (between one half and 1 while data arrives).
//
// Index: [SECTION] DownloadHandler, The buffer handler, The audio-clip handler.

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "Runtime/Core/Managers/ScriptingGCHandle.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

enum : uint64_t
{
    kDownloadReserveLimit = 64ull << 20,
};

// [SECTION] DownloadHandler
class DownloadHandler
{
public:
    DownloadHandler() = default;
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    void Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();  // the last one destroys the handler

    // Main thread: binds the handler to its managed object (a strong handle) or, with null,
    // unbinds it; the hooks hear of each change.
    void AttachManagedObject(ScriptingObjectPtr object);
    // The bound managed object, or null (none bound, or gone).
    ScriptingObjectPtr GetManagedObject() const { return m_ManagedWrapper.Resolve(); }

    virtual void OnManagedObjectDetached(ScriptingObjectPtr /*newObject*/) {}
    virtual void OnManagedObjectAttached(ScriptingObjectPtr /*object*/) {}
    // Bytes accepted.
    virtual size_t OnReceiveData(const void* bytes, size_t length) = 0;
    virtual void OnReceiveContentLength(uint64_t length) = 0;
    virtual void OnBeforeComplete() {}
    virtual void OnCompleteContent() = 0;
    virtual bool CompletesOnMainThread() const { return false; }
    virtual uint64_t GetContentLength() const = 0;
    virtual uint64_t GetDataSize() const = 0;
    virtual float GetProgress() const = 0;
    // A code of 2 or more refuses the request before anything is sent.
    virtual int32_t OnPrepare() { return 0; }
    virtual void OnAbort() {}
    // The body was refused (past its limit): whatever the handler kept of it goes.
    virtual void DiscardBody() {}
    virtual bool IsDone() const { return m_Complete.load(std::memory_order_acquire); }
    virtual int32_t GetResultCode() const { return 0; }
    virtual bool IsBusy() const { return false; }

    void SetResponseReceived() { m_ResponseReceived.store(true, std::memory_order_relaxed); }
    bool HasResponse() const { return m_ResponseReceived.load(std::memory_order_relaxed); }
    uint64_t GetBytesReceived() const { return m_BytesReceived.load(std::memory_order_relaxed); }

protected:
    virtual ~DownloadHandler();
    void SetComplete() { m_Complete.store(true, std::memory_order_release); }
    bool IsComplete() const { return m_Complete.load(std::memory_order_acquire); }
    void AddBytesReceived(uint64_t count) { m_BytesReceived.fetch_add(count, std::memory_order_relaxed); }

private:
    ScriptingGCHandle m_ManagedWrapper;
    std::atomic<bool> m_ResponseReceived{false};
    std::atomic<bool> m_Complete{false};
    std::atomic<int32_t> m_ReferenceCount{1};
    std::atomic<uint64_t> m_BytesReceived{0};
};

// [SECTION] The buffer handler
class DownloadHandlerBuffer : public DownloadHandler
{
public:
    static DownloadHandlerBuffer* Create();

    size_t OnReceiveData(const void* bytes, size_t length) override;
    void OnReceiveContentLength(uint64_t length) override;
    void OnCompleteContent() override { SetComplete(); }
    // The announced length when there was one, else the array's capacity.
    uint64_t GetContentLength() const override;
    uint64_t GetDataSize() const override { return m_Size.load(std::memory_order_relaxed); }
    float GetProgress() const override;
    void DiscardBody() override;

    // The bytes as they stand, held still while the lock lives (no chunk is appended meanwhile).
    class ReadLock
    {
    public:
        explicit ReadLock(const DownloadHandlerBuffer& buffer) : m_Buffer(buffer) { buffer.m_DataLock.Lock(); }
        ~ReadLock() { m_Buffer.m_DataLock.Unlock(); }
        ReadLock(const ReadLock&) = delete;
        ReadLock& operator=(const ReadLock&) = delete;
        const uint8_t* Data() const { return m_Buffer.m_Data.data(); }
        size_t Size() const { return m_Buffer.m_Data.size(); }

    private:
        const DownloadHandlerBuffer& m_Buffer;
    };

    // Bytes reserved for the body so far.
    uint64_t GetCapacity() const { return m_Capacity.load(std::memory_order_relaxed); }

protected:
    DownloadHandlerBuffer();
    ~DownloadHandlerBuffer() override = default;
    // For the thread that appends: it alone changes the array, so it may read it unlocked.
    const uint8_t* UnlockedData() const { return m_Data.data(); }

private:
    void Reserve(uint64_t length);

    dynamic_array<uint8_t> m_Data;
    mutable Mutex m_DataLock;
    std::atomic<uint64_t> m_Size{0};
    std::atomic<uint64_t> m_Capacity{0};
    std::atomic<uint64_t> m_AnnouncedLength{0};
};

// [SECTION] The audio-clip handler: it only collects the bytes (no clip is built from them).
class DownloadHandlerAudioClip : public DownloadHandlerBuffer
{
public:
    static DownloadHandlerAudioClip* Create(const core::string& url, int32_t audioType);
    const core::string& GetUrl() const { return m_Url; }
    int32_t GetAudioType() const { return m_AudioType; }

private:
    DownloadHandlerAudioClip(const core::string& url, int32_t audioType);
    ~DownloadHandlerAudioClip() override = default;

    core::string m_Url;
    int32_t m_AudioType;
};
