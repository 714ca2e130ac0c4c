/*
 * Counts references to download handlers, ties them to managed objects and collects response
 * bodies in a growing array. The announced length and the arriving chunks both size that array,
 * under a mutex that readers share. Size, capacity and announced length are mirrored in atomics,
 * so progress can be read without the lock. The audio-clip handler adds a URL and an audio type to
 * the same buffer.
 */
#include "Runtime/Network/WebRequest/DownloadHandler.h"

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"

// [SECTION] DownloadHandler
DownloadHandler::~DownloadHandler()
{
    m_ManagedWrapper.Release();
}

void DownloadHandler::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    DownloadHandler* self = this;
    // The destructor is virtual, so this call runs the derived class's destructor too; the memory
    // goes back under its label as a separate step.
    self->~DownloadHandler();
    DeleteWithLabel(self, kMemWebRequest);
}

void DownloadHandler::AttachManagedObject(ScriptingObjectPtr object)
{
    if (m_ManagedWrapper.IsHeld())
    {
        // The hook gets the incoming object, null when unbinding, while the old handle is still
        // held.
        OnManagedObjectDetached(object);
        m_ManagedWrapper.Release();
    }
    if (object != nullptr)
    {
        m_ManagedWrapper.Acquire(object, ScriptingGCHandle::kStrong);
        OnManagedObjectAttached(object);
    }
}

// [SECTION] The buffer handler
DownloadHandlerBuffer::DownloadHandlerBuffer() : m_Data(kMemWebRequest)
{
}

DownloadHandlerBuffer* DownloadHandlerBuffer::Create()
{
    return MORVA_NEW(DownloadHandlerBuffer, kMemWebRequest)();
}

void DownloadHandlerBuffer::Reserve(uint64_t length)
{
    // Capped first: an announced 1 GiB reserves 64 MiB here, and the rest is grown only as bytes
    // arrive.
    const uint64_t wanted = length < kDownloadReserveLimit ? length : kDownloadReserveLimit;
    if (wanted <= m_Data.capacity())
        return;
    Mutex::AutoLock lock(m_DataLock);
    m_Data.reserve((size_t)wanted);
    m_Capacity.store(m_Data.capacity(), std::memory_order_relaxed);
}

size_t DownloadHandlerBuffer::OnReceiveData(const void* bytes, size_t length)
{
    if (length == 0)
        return 0;
    {
        // Growing may move the array, so a ReadLock holder must be able to keep this block out
        // while it uses the pointer.
        Mutex::AutoLock lock(m_DataLock);
        const size_t at = m_Data.size();
        const size_t needed = at + length;
        const uint64_t announced = m_AnnouncedLength.load(std::memory_order_relaxed);
        if (needed > m_Data.capacity() && announced >= needed)
        {
            // Growing past the reserve towards an announced length: up to that length rather
            // than beyond it (still at most the doubling a claim could ask for).
            const uint64_t doubled = 2 * (uint64_t)m_Data.capacity() > needed ? 2 * (uint64_t)m_Data.capacity() : needed;
            // With a full 64 MiB array and a small chunk, an announced 100 MiB reserves 100 MiB,
            // while an announced 1 GiB reserves only the doubled 128 MiB.
            m_Data.reserve((size_t)(announced < doubled ? announced : doubled));
        }
        m_Data.resize_without_fill(needed);
        memcpy(m_Data.data() + at, bytes, length);
        m_Size.store(m_Data.size(), std::memory_order_relaxed);
        m_Capacity.store(m_Data.capacity(), std::memory_order_relaxed);
    }
    AddBytesReceived(length);
    return length;
}

void DownloadHandlerBuffer::OnReceiveContentLength(uint64_t length)
{
    // Zero means "nothing announced" to GetContentLength, so it is never stored as a length.
    if (length != 0)
        m_AnnouncedLength.store(length, std::memory_order_relaxed);
    Reserve(length);
}

void DownloadHandlerBuffer::DiscardBody()
{
    Mutex::AutoLock lock(m_DataLock);
    m_Data.free_memory();
    m_Size.store(0, std::memory_order_relaxed);
    m_Capacity.store(0, std::memory_order_relaxed);
}

uint64_t DownloadHandlerBuffer::GetContentLength() const
{
    const uint64_t announced = m_AnnouncedLength.load(std::memory_order_relaxed);
    // Without an announcement, 48 KiB held in a 64 KiB array gives a progress of 0.75.
    return announced != 0 ? announced : m_Capacity.load(std::memory_order_relaxed);
}

float DownloadHandlerBuffer::GetProgress() const
{
    if (IsComplete())
        return 1.0f;
    const uint64_t length = GetContentLength();
    if (length == 0)
        return 0.0f;
    const double progress = (double)GetDataSize() / (double)length;
    // More bytes than announced would pass 1, so the ratio is capped.
    return progress < 1.0 ? (float)progress : 1.0f;
}

// [SECTION] The audio-clip handler
DownloadHandlerAudioClip::DownloadHandlerAudioClip(const core::string& url, int32_t audioType)
    : m_Url(url.c_str(), url.size(), kMemWebRequest), m_AudioType(audioType)
{
}

DownloadHandlerAudioClip* DownloadHandlerAudioClip::Create(const core::string& url, int32_t audioType)
{
    return MORVA_NEW(DownloadHandlerAudioClip, kMemWebRequest)(url, audioType);
}
