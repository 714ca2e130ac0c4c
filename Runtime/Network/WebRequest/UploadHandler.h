#pragma once
// [SECTION] Upload handlers: the sources of request bodies.
// The transport rewinds the handler before each hop and reads the whole remaining body with
// Read before it starts the connection; OnBytesSent reports the platform's running count of
// body bytes written. Reference counted like download handlers (label WebRequest).
//
// The raw handler keeps its own copy of the payload. A handler made without payload reads
// 0xFFFFFFFF (the transport then refuses the request), one made over an empty payload is
// refused by its creator.

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "Runtime/Core/Managers/ScriptingGCHandle.h"
#include "Runtime/Core/Utilities/CoreString.h"

enum : uint64_t
{
    kUploadReadFailed = 0xFFFFFFFFull,  // what Read answers for a handler without payload
};

class UploadHandler
{
public:
    UploadHandler();
    UploadHandler(const UploadHandler&) = delete;
    UploadHandler& operator=(const UploadHandler&) = delete;

    void Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    // Main thread: as DownloadHandler::AttachManagedObject.
    void AttachManagedObject(ScriptingObjectPtr object);
    ScriptingObjectPtr GetManagedObject() const { return m_ManagedWrapper.Resolve(); }

    virtual void OnManagedObjectDetached(ScriptingObjectPtr /*newObject*/) {}
    virtual void OnManagedObjectAttached(ScriptingObjectPtr /*object*/) {}
    virtual void Rewind() = 0;
    // Copies up to elementSize x count bytes; kUploadReadFailed without payload, 0 at the end.
    virtual uint64_t Read(void* destination, uint64_t elementSize, uint64_t count) = 0;
    virtual uint64_t GetRemaining() const = 0;
    virtual const void* GetData() const = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual float GetProgress() const = 0;
    virtual void OnBytesSent(uint64_t /*written*/) {}

    const core::string& GetContentType() const { return m_ContentType; }
    void SetContentType(const core::string& type) { m_ContentType = type; }

protected:
    virtual ~UploadHandler();

private:
    std::atomic<int32_t> m_ReferenceCount{1};
    ScriptingGCHandle m_ManagedWrapper;
    core::string m_ContentType;
};

class UploadHandlerRaw : public UploadHandler
{
public:
    // A copy of the bytes; none (null, or 0 bytes) makes a handler without payload.
    static UploadHandlerRaw* Create(const void* bytes, uint64_t length);

    void Rewind() override { m_Position.store(0, std::memory_order_relaxed); }
    uint64_t Read(void* destination, uint64_t elementSize, uint64_t count) override;
    uint64_t GetRemaining() const override;
    const void* GetData() const override { return m_Payload; }
    uint64_t GetPosition() const override { return m_Position.load(std::memory_order_relaxed); }
    float GetProgress() const override;
    uint64_t GetLength() const { return m_Length; }

protected:
    UploadHandlerRaw(const void* bytes, uint64_t length);
    ~UploadHandlerRaw() override;

private:
    void* m_Payload;
    uint64_t m_Length;
    std::atomic<uint64_t> m_Position{0};
};
