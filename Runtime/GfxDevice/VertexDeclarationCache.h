#pragma once
// [SECTION] VertexDeclarationCache: one declaration per distinct channel layout.
// The device-independent cache behind GfxDevice::GetVertexDeclaration. Mesh code asks it
// every time it prepares a draw, from the main thread and job threads at once, so a
// layout already published costs one search with no lock and no allocation.
//
// Two sorted tables: the published one, searched without a lock, and the pending one,
// which holds what was made since the last merge and is guarded, with the making itself,
// by one mutex (so one layout gets exactly one declaration when two threads miss at
// once). A made declaration is cached whatever it is, null included, and never made
// again. The published table changes only in MergePendingDeclarations and
// DestroyAllDeclarations, which the owner calls where no other thread uses the cache (the
// frame's end, device destruction); debug builds check they run on the owner's thread
// (the constructing one unless SetOwnerThread moved it). Declarations stay valid until
// DestroyAllDeclarations, which destroys each once through DestroyVertexDeclaration.
//
//   class VertexDeclarationCacheGLES : public VertexDeclarationCache { ...Create/Destroy... };
//   VertexDeclaration* declaration = cache.GetVertexDeclaration(layout);   // any thread

#include <stddef.h>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

class VertexDeclarationCache
{
public:
    VertexDeclarationCache();
    // Frees the tables; the declarations are the derived class's to destroy.
    virtual ~VertexDeclarationCache();
    VertexDeclarationCache(const VertexDeclarationCache&) = delete;
    VertexDeclarationCache& operator=(const VertexDeclarationCache&) = delete;

    // The declaration of layout, made on first use. Any thread.
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout);
    // Called under the cache's mutex: must not call back into this cache.
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) = 0;
    // Must accept null (a cached failure).
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;

    // Moves every pending entry into the published table (a key published already keeps
    // its entry). Owner's thread, nobody else using the cache.
    void MergePendingDeclarations();
    // Merges, destroys every declaration once and empties the cache. Same guarantee.
    void DestroyAllDeclarations();

    // The thread MergePendingDeclarations and DestroyAllDeclarations run on from now on.
    void SetOwnerThread();

    size_t GetPublishedCount() const { return m_Declarations.size(); }
    size_t GetPendingCount();

private:
    struct Entry
    {
        VertexChannelLayout layout;
        VertexDeclaration* declaration;
    };
    typedef dynamic_array<Entry, 16> Table;

    // The first entry not below layout.
    static size_t LowerBound(const Table& table, const VertexChannelLayout& layout);
    void CheckOwnerThread(const char* operation) const;

    Table m_Declarations;         // published: read without a lock
    Table m_PendingDeclarations;  // under m_PendingMutex
    Mutex m_PendingMutex;
    ThreadId m_Owner;
};
