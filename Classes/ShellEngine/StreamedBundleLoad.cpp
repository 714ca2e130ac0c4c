/*
 * Keeps a process-wide list of bundle loads that are decoded while their bytes arrive, and passes
 * each one from the feeding thread to the main thread. Create wraps an operation from the
 * installed factory in a record and lists it; Feed pushes bytes into the operation and publishes
 * the outcome through atomic flags. A queued event or WaitUntilStreamed then closes the record,
 * and TakeBundle integrates the operation. The list and the download hold separate references, so
 * the record lives until both are given back.
 */
#include "Classes/ShellEngine/StreamedBundleLoad.h"

#include <time.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/CacheFolder.h"
#include "Runtime/Core/Objects/CachingManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Platform/Host/HostPlatformQueues.h"

namespace
{
    std::atomic<StreamedBundleOperationFactory> s_Factory{nullptr};
}

// The list: a circular doubly linked list through a sentinel. Records and the sentinel are
// only touched under the lock.
struct StreamedBundleLoadList
{
    static LastingMutex s_Lock;
    static StreamedBundleLoad* Sentinel()
    {
        static StreamedBundleLoad* s_Sentinel = MakeSentinel();
        return s_Sentinel;
    }
    static StreamedBundleLoad* MakeSentinel()
    {
        StreamedBundleLoad* sentinel = MORVA_NEW(StreamedBundleLoad, kMemFile)();
        // Pointing the sentinel at itself makes the empty list an ordinary ring, so Append and
        // Unlink need no special case. It also means that a listed record never has a null m_Next,
        // which lets null stand for "not listed".
        sentinel->m_Previous = sentinel->m_Next = sentinel;
        return sentinel;
    }
    // Adds at the tail, so walks meet records in creation order: with A listed, appending B gives
    // sentinel, A, B, sentinel. The caller holds the lock.
    static void Append(StreamedBundleLoad* record)
    {
        StreamedBundleLoad* sentinel = Sentinel();
        record->m_Previous = sentinel->m_Previous;
        record->m_Next = sentinel;
        sentinel->m_Previous->m_Next = record;
        sentinel->m_Previous = record;
    }
    static void Destroy(StreamedBundleLoad* record)
    {
        if (StreamedBundleOperation* operation = record->m_Operation)
        {
            // The bundle was never taken: the record's and the operation's own reference.
            operation->Release();
            operation->Release();
        }
        MORVA_DELETE(record, kMemFile);
    }
};

LastingMutex StreamedBundleLoadList::s_Lock;

namespace
{
    // Exit tear-down of the records still listed.
    struct ExitRelease
    {
        // The lock is defined above this object, so at exit this destructor runs before the lock's
        // own.
        ~ExitRelease() { StreamedBundleLoad::ReleaseAll(); }
    } s_ExitRelease;

    void CloseCompletedEvent(void*)
    {
        StreamedBundleLoad::CloseCompleted();
    }
}

void SetStreamedBundleOperationFactory(StreamedBundleOperationFactory factory)
{
    s_Factory.store(factory);
}

StreamedBundleLoad* StreamedBundleLoad::Create(const char* url, const Hash128& versionHash, uint32_t crc, bool useCache)
{
    StreamedBundleLoad* record = MORVA_NEW(StreamedBundleLoad, kMemFile)();
    // Loaded once into a local, so that the null test and the call see the same factory even if
    // another thread swaps it in between.
    StreamedBundleOperationFactory factory = s_Factory.load();
    StreamedBundleOperation* operation = factory != nullptr ? factory(url != nullptr ? url : "") : nullptr;
    if (operation == nullptr)
    {
        ErrorString("StreamedBundleLoad: no asset-bundle stream loader");
        record->m_Error = "No asset-bundle stream loader is available";
        record->m_Failed.store(true, std::memory_order_release);
    }
    else
    {
        operation->Retain();  // the record's reference beside the operation's own
        if (useCache)
        {
            CacheFolder& cache = GetCachingManager().GetCurrentCache();
            const core::string name = BuildCacheEntryName(cache, url != nullptr ? url : "", versionHash);
            operation->SetCacheLocation(cache.GetPath(name.c_str(), false));
        }
        operation->SetExpectedCRC(crc);
        record->m_Operation = operation;
    }
    // The record is listed only after its operation, CRC and cache place are set, so no walk meets
    // a half-built one. A failed record is listed and returned too; Create never answers null for
    // a missing factory.
    Mutex::AutoLock lock(StreamedBundleLoadList::s_Lock);
    StreamedBundleLoadList::Append(record);
    return record;
}

void StreamedBundleLoad::AddRef()
{
    Mutex::AutoLock lock(StreamedBundleLoadList::s_Lock);
    ++m_ReferenceCount;
}

// Traced for a good download: Create gives 1, the download's AddRef 2, closing drops the list's
// and leaves 1, and the download's Release reaches 0. The record is freed after the lock's scope
// ends, so this call does not hold the lock while the operation is released.
void StreamedBundleLoad::Release()
{
    {
        Mutex::AutoLock lock(StreamedBundleLoadList::s_Lock);
        if (--m_ReferenceCount > 0)
            return;
        Unlink();
    }
    StreamedBundleLoadList::Destroy(this);
}

void StreamedBundleLoad::Unlink()
{
    // Already out of the list, which is the usual case for a closed record's last Release.
    if (m_Next == nullptr)
        return;
    m_Previous->m_Next = m_Next;
    m_Next->m_Previous = m_Previous;
    m_Previous = m_Next = nullptr;
}

// The order of the stores matters: the error text before m_Failed, and the outcome before
// m_AllDataReceived, so a thread that sees a flag also sees what it stands for. After a failure
// further chunks are counted but no longer decoded. An empty last chunk is allowed and just
// finishes the stream.
void StreamedBundleLoad::Feed(const void* bytes, size_t length, bool isLast)
{
    if (m_AllDataReceived.load(std::memory_order_acquire) || m_Operation == nullptr)
        return;
    m_BytesFed.fetch_add((int64_t)length, std::memory_order_relaxed);
    bool failed = m_Failed.load(std::memory_order_acquire);
    if (!failed && length != 0 && !m_Operation->FeedStream(bytes, length))
    {
        m_Error = m_Operation->GetError();
        m_Failed.store(failed = true, std::memory_order_release);
    }
    if (!failed && isLast)
    {
        if (m_Operation->FinishStream())
        {
            // The bundle itself is made by the main-thread integration when it is taken; a
            // finished stream holds its complete, opened archive.
            m_HasBundle.store(true, std::memory_order_release);
        }
        else
        {
            m_Error = m_Operation->GetError();
            m_Failed.store(failed = true, std::memory_order_release);
        }
    }
    if (isLast)
    {
        m_AllDataReceived.store(true, std::memory_order_release);
        // Once m_AllDataReceived is published, a waiting main thread may close the record and drop
        // the last references. From here on only the local flag is read, and the event carries no
        // record pointer.
        if (!failed)
            PlatformEventQueueAdd(CloseCompletedEvent, nullptr);
    }
}

bool StreamedBundleLoad::IsDone() const
{
    // A failure counts as done at once, even with chunks still to come. Success needs both the
    // last chunk and the closing on the main thread.
    return m_Failed.load(std::memory_order_acquire) ||
           (m_AllDataReceived.load(std::memory_order_acquire) && m_Finished.load(std::memory_order_acquire));
}

core::string StreamedBundleLoad::GetError() const
{
    return m_Failed.load(std::memory_order_acquire) ? m_Error : core::string();
}

float StreamedBundleLoad::GetProgress()
{
    // TakeBundle detaches the operation under this same lock, so it cannot be released while it is
    // being asked. Progress reads 0 once the bundle was taken.
    Mutex::AutoLock lock(StreamedBundleLoadList::s_Lock);
    return m_Operation != nullptr ? m_Operation->GetProgress() : 0.0f;
}

void StreamedBundleLoad::SetPriority(int priority)
{
    Mutex::AutoLock lock(StreamedBundleLoadList::s_Lock);
    if (m_Operation != nullptr)
        m_Operation->SetPriority(priority);
}

bool StreamedBundleLoad::CloseIfComplete()
{
    // A record whose bundle was taken before the pass closes too: else it would never
    // report done and would stay listed until exit.
    if (m_Failed.load(std::memory_order_acquire) || !m_AllDataReceived.load(std::memory_order_acquire) ||
        m_Next == nullptr)
        return false;
    m_Finished.store(true, std::memory_order_release);
    Unlink();
    return true;
}

void StreamedBundleLoad::WaitUntilStreamed()
{
    while (!m_AllDataReceived.load(std::memory_order_acquire))
    {
        const timespec step = {0, 1000000};
        nanosleep(&step, nullptr);
    }
    bool closed;
    {
        // The event pass may have closed the record already. CloseIfComplete then answers false,
        // so the list's reference is dropped once and not twice.
        Mutex::AutoLock lock(StreamedBundleLoadList::s_Lock);
        closed = CloseIfComplete();
    }
    if (closed)
        Release();  // the list's reference; the caller still holds its own
}

// Needs the last chunk but not the closing, so a bundle can be taken before the event pass has
// run. If integration makes no bundle, the operation is gone all the same and later calls answer 0
// without trying again.
int32_t StreamedBundleLoad::TakeBundle()
{
    if (m_BundleInstanceID != 0)
        return m_BundleInstanceID;
    // Until the last chunk the feeder still drives the operation.
    if (m_Failed.load(std::memory_order_acquire) || !m_AllDataReceived.load(std::memory_order_acquire))
        return 0;
    StreamedBundleOperation* operation;
    {
        Mutex::AutoLock lock(StreamedBundleLoadList::s_Lock);
        operation = m_Operation;
        // Cleared so that Destroy does not release the operation a second time.
        m_Operation = nullptr;
    }
    if (operation == nullptr)
        return 0;
    operation->Integrate();  // gives back the operation's own reference
    m_BundleInstanceID = operation->GetAssetBundleInstanceID();
    m_HasBundle.store(m_BundleInstanceID != 0, std::memory_order_release);
    operation->Release();
    return m_BundleInstanceID;
}

void StreamedBundleLoad::CloseCompleted()
{
    // Closed records lose the list's reference outside the walk, so that a record freed
    // there cannot break it.
    StreamedBundleLoad* closed = nullptr;
    {
        Mutex::AutoLock lock(StreamedBundleLoadList::s_Lock);
        StreamedBundleLoad* sentinel = StreamedBundleLoadList::Sentinel();
        for (StreamedBundleLoad* record = sentinel->m_Next; record != sentinel;)
        {
            // Read first, because closing clears the record's own links.
            StreamedBundleLoad* next = record->m_Next;
            if (record->CloseIfComplete())
            {
                record->m_Next = closed;  // a private chain; the record is out of the list
                closed = record;
            }
            record = next;
        }
    }
    while (closed != nullptr)
    {
        StreamedBundleLoad* next = closed->m_Next;
        // Release may reach Unlink, which takes a non-null m_Next for a listed record and would
        // then write through the null m_Previous.
        closed->m_Next = nullptr;
        closed->Release();
        closed = next;
    }
}

bool StreamedBundleLoad::IsListed(const StreamedBundleLoad* record)
{
    // Only pointers are compared, so the argument itself is never dereferenced.
    Mutex::AutoLock lock(StreamedBundleLoadList::s_Lock);
    StreamedBundleLoad* sentinel = StreamedBundleLoadList::Sentinel();
    for (StreamedBundleLoad* r = sentinel->m_Next; r != sentinel; r = r->m_Next)
        if (r == record)
            return true;
    return false;
}

size_t StreamedBundleLoad::GetListedCount()
{
    Mutex::AutoLock lock(StreamedBundleLoadList::s_Lock);
    size_t count = 0;
    StreamedBundleLoad* sentinel = StreamedBundleLoadList::Sentinel();
    for (StreamedBundleLoad* r = sentinel->m_Next; r != sentinel; r = r->m_Next)
        ++count;
    return count;
}

void StreamedBundleLoad::ReleaseAll()
{
    StreamedBundleLoad* taken = nullptr;
    {
        Mutex::AutoLock lock(StreamedBundleLoadList::s_Lock);
        StreamedBundleLoad* sentinel = StreamedBundleLoadList::Sentinel();
        // Takes the head until the sentinel points at itself again. The references are dropped
        // after the lock's scope, as in CloseCompleted.
        while (sentinel->m_Next != sentinel)
        {
            StreamedBundleLoad* record = sentinel->m_Next;
            record->Unlink();
            record->m_Next = taken;
            taken = record;
        }
    }
    while (taken != nullptr)
    {
        StreamedBundleLoad* next = taken->m_Next;
        taken->m_Next = nullptr;
        taken->Release();
        taken = next;
    }
}
