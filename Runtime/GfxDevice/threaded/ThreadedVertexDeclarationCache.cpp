/*
 * Keeps one process-wide cache of vertex declaration proxies alive while recording clients hold
 * references to it. Acquire makes the cache when there is none, release and shutdown both end in
 * DestroyShared, and one mutex covers the pointer and the count throughout. A proxy starts out
 * with just its layout; GetRealDeclaration fetches the real declaration later.
 */
#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
    // Clients are made and destroyed on the main thread; the mutex keeps the count and the
    // pointer consistent anyway.
    constinit Mutex s_SharedMutex;
    constinit ThreadedVertexDeclarationCache* s_Shared = nullptr;
    constinit int s_SharedReferences = 0;

    // The caller holds s_SharedMutex.
    void DestroyShared()
    {
        MORVA_DELETE(s_Shared, kMemGfxThread);
        s_Shared = nullptr;
        s_SharedReferences = 0;
    }
}

VertexDeclaration* ThreadedVertexDeclaration::GetRealDeclaration(GfxDevice& realDevice)
{
    if (m_RealDeclaration == nullptr)
        m_RealDeclaration = realDevice.GetVertexDeclaration(m_Layout);
    return m_RealDeclaration;
}

ThreadedVertexDeclarationCache::~ThreadedVertexDeclarationCache()
{
    // Has to happen in this destructor: from the base destructor a virtual call no longer reaches
    // this class's DestroyVertexDeclaration.
    DestroyAllDeclarations();
}

VertexDeclaration* ThreadedVertexDeclarationCache::CreateVertexDeclaration(const VertexChannelLayout& layout)
{
    return MORVA_NEW(ThreadedVertexDeclaration, kMemGfxThread)(layout);
}

void ThreadedVertexDeclarationCache::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    if (declaration != nullptr)
        MORVA_DELETE(declaration, kMemGfxThread);
}

ThreadedVertexDeclarationCache* AcquireSharedVertexDeclarationCache()
{
    Mutex::AutoLock lock(s_SharedMutex);
    if (s_Shared == nullptr)
    {
        s_Shared = MORVA_NEW(ThreadedVertexDeclarationCache, kMemGfxThread)();
        s_SharedReferences = 0;
    }
    ++s_SharedReferences;
    return s_Shared;
}

void ReleaseSharedVertexDeclarationCache()
{
    Mutex::AutoLock lock(s_SharedMutex);
    // A client that releases after ShutdownSharedVertexDeclarationCache finds null here, and the
    // count stays at 0.
    if (s_Shared == nullptr)
        return;
    if (--s_SharedReferences <= 0)
        DestroyShared();
}

ThreadedVertexDeclarationCache* GetSharedVertexDeclarationCache()
{
    Mutex::AutoLock lock(s_SharedMutex);
    // Adds no reference, so the pointer is good only while somebody holds one.
    return s_Shared;
}

int GetSharedVertexDeclarationCacheReferenceCount()
{
    Mutex::AutoLock lock(s_SharedMutex);
    return s_SharedReferences;
}

void ShutdownSharedVertexDeclarationCache()
{
    Mutex::AutoLock lock(s_SharedMutex);
    if (s_Shared != nullptr)
        DestroyShared();
}
