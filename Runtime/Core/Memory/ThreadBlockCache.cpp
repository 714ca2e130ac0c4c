#include "Runtime/Core/Memory/ThreadBlockCache.h"

#include <pthread.h>

#include "Runtime/Core/Threads/Mutex.h"

__thread ThreadBlockCache t_ThreadBlockCaches[block_cache::kSlotCount];

namespace
{
    // Guards slot assignment, every heap's list of attached caches and the hand-back of
    // a cache, so that a thread ending and a heap going away never meet halfway.
    constinit LastingMutex s_RegistryMutex;
    constinit uint32_t s_UsedSlots = 0;  // registry lock
    constinit bool s_KeyCreated = false;  // registry lock
    pthread_key_t s_ExitKey;

    const uintptr_t kAttachedMarker = 1;

    // Set once the ending thread's caches went back: what it allocates and frees after
    // that (in later destructors of thread-specific values, or another round of them)
    // takes the heaps' own paths. A record attached then would outlive the thread, linked
    // in its heap's list while the thread's storage passes to the next thread.
    constinit thread_local bool t_CachesClosed = false;
}

// The thread-specific key's destructor: the ending thread's caches go back to their heaps.
void ReleaseThreadBlockCaches(void*)
{
    Mutex::AutoLock lock(s_RegistryMutex);
    t_CachesClosed = true;
    for (uint32_t slot = 0; slot < block_cache::kSlotCount; ++slot)
    {
        ThreadBlockCache& cache = t_ThreadBlockCaches[slot];
        if (ThreadBlockCacheOwner* owner = LoadCacheOwner(cache))
            owner->DetachCurrentThread();
    }
}

ThreadBlockCacheOwner::ThreadBlockCacheOwner() : m_CacheSlot(-1), m_Attached(nullptr)
{
}

ThreadBlockCacheOwner::~ThreadBlockCacheOwner()
{
    // A deriving heap has taken its caches back already (its ReleaseCache is gone here);
    // this only frees the slot.
    Mutex::AutoLock lock(s_RegistryMutex);
    if (m_CacheSlot >= 0)
        s_UsedSlots &= ~(1u << m_CacheSlot);
    m_CacheSlot = -1;
}

void ThreadBlockCacheOwner::EnableThreadCaches()
{
    Mutex::AutoLock lock(s_RegistryMutex);
    if (m_CacheSlot >= 0)
        return;
    for (uint32_t slot = 0; slot < block_cache::kSlotCount; ++slot)
    {
        if ((s_UsedSlots & (1u << slot)) == 0)
        {
            s_UsedSlots |= 1u << slot;
            m_CacheSlot = (int)slot;
            return;
        }
    }
}

bool ThreadBlockCacheOwner::AttachCurrentThread()
{
    if (m_CacheSlot < 0 || t_CachesClosed)
        return false;
    Mutex::AutoLock lock(s_RegistryMutex);
    ThreadBlockCache& cache = t_ThreadBlockCaches[m_CacheSlot];
    if (LoadCacheOwner(cache) == this)
        return true;
    // A slot still serving another heap here belongs to a heap that is gone (heaps take
    // their caches back before they free their slot), so it is empty.
    if (!s_KeyCreated)
    {
        if (pthread_key_create(&s_ExitKey, ReleaseThreadBlockCaches) != 0)
            return false;
        s_KeyCreated = true;
    }
    if (pthread_getspecific(s_ExitKey) == nullptr && pthread_setspecific(s_ExitKey, (void*)kAttachedMarker) != 0)
        return false;  // without the exit hook the blocks would stay behind

    for (ThreadBlockCache::List& list : cache.lists)
        list = ThreadBlockCache::List();
    for (ThreadBlockCache::Reserve& reserve : cache.reserves)
        reserve = ThreadBlockCache::Reserve();
    cache.reserveEvents = cache.drainStreak = 0;
    cache.usedDelta = cache.usedHighWater = 0;
    ForgetLookups(cache, 1);  // odd: never a valid generation
    cache.chunk = ThreadBlockCache::Chunk();
    cache.chunk.block = -1;
    cache.previous = nullptr;
    cache.next = m_Attached;
    if (m_Attached != nullptr)
        m_Attached->previous = &cache;
    m_Attached = &cache;
    __atomic_store_n(&cache.owner, this, __ATOMIC_RELEASE);
    return true;
}

void ThreadBlockCacheOwner::DetachCurrentThread()
{
    if (m_CacheSlot < 0)
        return;
    Mutex::AutoLock lock(s_RegistryMutex);
    ThreadBlockCache& cache = t_ThreadBlockCaches[m_CacheSlot];
    if (LoadCacheOwner(cache) != this)
        return;
    ReleaseCache(cache);
    if (cache.previous != nullptr)
        cache.previous->next = cache.next;
    else
        m_Attached = cache.next;
    if (cache.next != nullptr)
        cache.next->previous = cache.previous;
    cache.previous = cache.next = nullptr;
    __atomic_store_n(&cache.owner, (ThreadBlockCacheOwner*)nullptr, __ATOMIC_RELEASE);
}

void ThreadBlockCacheOwner::DetachAllThreads()
{
    Mutex::AutoLock lock(s_RegistryMutex);
    while (ThreadBlockCache* cache = m_Attached)
    {
        ReleaseCache(*cache);
        m_Attached = cache->next;
        cache->previous = cache->next = nullptr;
        __atomic_store_n(&cache->owner, (ThreadBlockCacheOwner*)nullptr, __ATOMIC_RELEASE);
    }
}

ThreadBlockCacheOwner::RegistryLock::RegistryLock()
{
    s_RegistryMutex.Lock();
}

ThreadBlockCacheOwner::RegistryLock::~RegistryLock()
{
    s_RegistryMutex.Unlock();
}

ThreadBlockCacheOwner::RegistryTryLock::RegistryTryLock()
    : m_Locked(static_cast<Mutex&>(s_RegistryMutex).TryLock())
{
}

ThreadBlockCacheOwner::RegistryTryLock::~RegistryTryLock()
{
    if (m_Locked)
        s_RegistryMutex.Unlock();
}
