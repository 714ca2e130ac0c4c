#pragma once
// [SECTION] The recording client's vertex declarations.
// With threaded rendering the real device makes its declarations on the render thread,
// after the main thread handed them out. The recording clients therefore share one
// process-wide cache of proxies: a ThreadedVertexDeclaration stands for the real one,
// which the worker asks the real device for on first use and keeps. The shared cache is
// reference counted: each client takes a reference when it is made and drops it when it
// dies (the last one destroys the cache); the clients merge its pending proxies at the
// frame's present.
//
//   ThreadedVertexDeclarationCache& cache = *AcquireSharedVertexDeclarationCache();
//   VertexDeclaration* proxy = cache.GetVertexDeclaration(layout);            // main thread
//   VertexDeclaration* real = static_cast<ThreadedVertexDeclaration*>(proxy)->GetRealDeclaration(realDevice);
//   ReleaseSharedVertexDeclarationCache();

#include "Runtime/GfxDevice/VertexDeclarationCache.h"

class GfxDevice;

// Made in the graphics-thread label.
class ThreadedVertexDeclaration : public VertexDeclaration
{
public:
    explicit ThreadedVertexDeclaration(const VertexChannelLayout& layout) : m_RealDeclaration(nullptr), m_Layout(layout) {}
    // The real declaration belongs to the real device's cache.
    ~ThreadedVertexDeclaration() override {}

    // The real device's declaration of the layout, asked for once (render thread, or the
    // main thread while it owns the real device). A null answer is asked for again.
    VertexDeclaration* GetRealDeclaration(GfxDevice& realDevice);
    VertexDeclaration* GetRealDeclarationIfMade() const { return m_RealDeclaration; }
    const VertexChannelLayout& GetLayout() const { return m_Layout; }

private:
    VertexDeclaration* m_RealDeclaration;
    VertexChannelLayout m_Layout;
};

class ThreadedVertexDeclarationCache : public VertexDeclarationCache
{
public:
    ThreadedVertexDeclarationCache() = default;
    // Destroys every proxy.
    ~ThreadedVertexDeclarationCache() override;

    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};

// The shared cache with one more reference; made (and published) when there is none.
ThreadedVertexDeclarationCache* AcquireSharedVertexDeclarationCache();
// Drops one reference; the last destroys the cache and clears the shared pointer.
void ReleaseSharedVertexDeclarationCache();
// The shared cache, or null.
ThreadedVertexDeclarationCache* GetSharedVertexDeclarationCache();
int GetSharedVertexDeclarationCacheReferenceCount();
// Device teardown: destroys the shared cache whatever references remain.
void ShutdownSharedVertexDeclarationCache();
