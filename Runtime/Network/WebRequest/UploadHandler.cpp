/*
 * Hands out a request body piece by piece from a private copy, under a lifetime shared by counted
 * references. The payload and length are fixed at construction, so only the atomic read position
 * changes as Read advances it and Rewind puts it back to 0. Remaining bytes and progress are
 * derived from that position. The base class also holds a strong handle to a managed object, which
 * lasts until it is replaced or the handler is destroyed.
 */
#include "Runtime/Network/WebRequest/UploadHandler.h"

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"

UploadHandler::UploadHandler() : m_ContentType(kMemWebRequest)
{
}

UploadHandler::~UploadHandler()
{
    m_ManagedWrapper.Release();
}

void UploadHandler::Release()
{
    // fetch_sub answers the count before the subtraction, so 1 means this was the last reference.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    UploadHandler* self = this;
    self->~UploadHandler();
    DeleteWithLabel(self, kMemWebRequest);
}

void UploadHandler::AttachManagedObject(ScriptingObjectPtr object)
{
    if (m_ManagedWrapper.IsHeld())
    {
        // The hook runs before the old handle is released and receives the new object, which may
        // be null.
        OnManagedObjectDetached(object);
        m_ManagedWrapper.Release();
    }
    if (object != nullptr)
    {
        m_ManagedWrapper.Acquire(object, ScriptingGCHandle::kStrong);
        OnManagedObjectAttached(object);
    }
}

UploadHandlerRaw::UploadHandlerRaw(const void* bytes, uint64_t length) : m_Payload(nullptr), m_Length(0)
{
    // Payload and length are set together or not at all, so a null payload always goes with length
    // 0.
    if (bytes == nullptr || length == 0)
        return;
    m_Payload = MORVA_MALLOC(kMemWebRequest, (size_t)length);
    memcpy(m_Payload, bytes, (size_t)length);
    m_Length = length;
}

UploadHandlerRaw::~UploadHandlerRaw()
{
    if (m_Payload != nullptr)
        MORVA_FREE(kMemWebRequest, m_Payload);
    m_Payload = nullptr;
    m_Length = 0;
    m_Position.store(0, std::memory_order_relaxed);
}

UploadHandlerRaw* UploadHandlerRaw::Create(const void* bytes, uint64_t length)
{
    return MORVA_NEW(UploadHandlerRaw, kMemWebRequest)(bytes, length);
}

uint64_t UploadHandlerRaw::Read(void* destination, uint64_t elementSize, uint64_t count)
{
    if (m_Payload == nullptr || m_Length == 0)
        return kUploadReadFailed;
    // The load and the later store are separate steps, so this relies on one reader at a time.
    const uint64_t position = m_Position.load(std::memory_order_relaxed);
    if (position >= m_Length)
        return 0;
    const uint64_t wanted = elementSize * count;
    const uint64_t left = m_Length - position;
    // With 10 bytes held and position 8, a request for 1 x 4 copies 2 and moves to 10; the next
    // call answers 0.
    const uint64_t bytes = wanted < left ? wanted : left;
    memcpy(destination, static_cast<const uint8_t*>(m_Payload) + position, (size_t)bytes);
    m_Position.store(position + bytes, std::memory_order_relaxed);
    return bytes;
}

uint64_t UploadHandlerRaw::GetRemaining() const
{
    const uint64_t position = GetPosition();
    return position < m_Length ? m_Length - position : 0;
}

float UploadHandlerRaw::GetProgress() const
{
    // An empty body counts as fully sent, which also avoids dividing 0 by 0.
    if (m_Length == 0)
        return 1.0f;
    return (float)((double)GetPosition() / (double)m_Length);
}
