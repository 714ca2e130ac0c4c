/*
 * Looks declarations up by binary search, first in the published table and then, under the mutex,
 * in the pending one. New entries enter the pending table at their sorted place, and a merge later
 * moves them over. Both the searches and the merge rely on each table staying sorted by layout
 * bytes.
 */
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

VertexDeclarationCache::VertexDeclarationCache()
    : m_Declarations(kMemVertexData), m_PendingDeclarations(kMemVertexData), m_Owner(Thread::GetCurrentThreadID())
{
}

VertexDeclarationCache::~VertexDeclarationCache() = default;

// Returns the table's size when all keys are below layout, so callers test the bound and then
// equality. With keys A, B, C, D and C wanted, the range goes from 0..4 to 0..2 to 2..2 and the
// answer is 2.
size_t VertexDeclarationCache::LowerBound(const Table& table, const VertexChannelLayout& layout)
{
    size_t low = 0, high = table.size();
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if (table[middle].layout < layout)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

VertexDeclaration* VertexDeclarationCache::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    const size_t published = LowerBound(m_Declarations, layout);
    if (published < m_Declarations.size() && m_Declarations[published].layout == layout)
        return m_Declarations[published].declaration;

    // Held across search, creation and insert. A thread that waited here finds the entry the first
    // one made.
    Mutex::AutoLock lock(m_PendingMutex);
    const size_t position = LowerBound(m_PendingDeclarations, layout);
    if (position < m_PendingDeclarations.size() && m_PendingDeclarations[position].layout == layout)
        return m_PendingDeclarations[position].declaration;
    VertexDeclaration* declaration = CreateVertexDeclaration(layout);
    m_PendingDeclarations.insert(m_PendingDeclarations.begin() + position, Entry{layout, declaration});
    return declaration;
}

void VertexDeclarationCache::MergePendingDeclarations()
{
    CheckOwnerThread("MergePendingDeclarations");
    if (m_PendingDeclarations.empty())
        return;
    // Both tables are sorted: one pass builds the new published table.
    Table merged(kMemVertexData);
    merged.reserve(m_Declarations.size() + m_PendingDeclarations.size());
    size_t a = 0, b = 0;
    while (a < m_Declarations.size() || b < m_PendingDeclarations.size())
    {
        if (b == m_PendingDeclarations.size())
            merged.PushBack(m_Declarations[a++]);
        else if (a == m_Declarations.size())
            merged.PushBack(m_PendingDeclarations[b++]);
        else
        {
            // For published A, C and pending B the result is A, B, C. Equal keys advance both
            // sides, so no layout appears twice.
            const int order = m_Declarations[a].layout.Compare(m_PendingDeclarations[b].layout);
            if (order < 0)
                merged.PushBack(m_Declarations[a++]);
            else if (order > 0)
                merged.PushBack(m_PendingDeclarations[b++]);
            else
            {
                merged.PushBack(m_Declarations[a++]);  // the published entry stays
                ++b;
            }
        }
    }
    // The old table leaves with merged at the end of the function.
    m_Declarations.swap(merged);
    m_PendingDeclarations.free_memory();
}

void VertexDeclarationCache::DestroyAllDeclarations()
{
    CheckOwnerThread("DestroyAllDeclarations");
    // Merging first means the one loop below also reaches the pending declarations.
    MergePendingDeclarations();
    for (const Entry& entry : m_Declarations)
        DestroyVertexDeclaration(entry.declaration);
    m_Declarations.free_memory();
}

void VertexDeclarationCache::SetOwnerThread()
{
    m_Owner = Thread::GetCurrentThreadID();
}

size_t VertexDeclarationCache::GetPendingCount()
{
    // Lookups on other threads may be inserting, so even the size is read under the mutex.
    Mutex::AutoLock lock(m_PendingMutex);
    return m_PendingDeclarations.size();
}

void VertexDeclarationCache::CheckOwnerThread(const char* operation) const
{
#if !defined(NDEBUG)
    // Lock-free readers of the published table are safe only while the owner changes it.
    if (!Thread::EqualsCurrentThreadID(m_Owner))
        AssertString(Format("VertexDeclarationCache: %s called off the owner's thread", operation).c_str());
#else
    (void)operation;
#endif
}
