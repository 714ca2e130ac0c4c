/*
 * Lends index blocks to sorts: each thread keeps one block that grows on demand for the first
 * holder, while a holder built during that loan allocates a private block and frees it itself.
 */
#include "Platform/ClassLibrary/Collections/Sort.h"

namespace quorax::collections::sorting
{
    namespace
    {
        struct ThreadIndices
        {
            ~ThreadIndices() { delete[] indices; }
            int32_t* indices = nullptr;
            int64_t capacity = 0;
            bool inUse = false;
        };
        thread_local ThreadIndices t_Indices;
    }

    IndexScratch::IndexScratch(int32_t count)
    {
        const int64_t needed = (int64_t)count * 2;
        ThreadIndices& thread = t_Indices;
        m_Shared = !thread.inUse;
        if (!m_Shared)
        {
            m_Indices = new int32_t[(size_t)needed];
            return;
        }
        if (thread.capacity < needed)
        {
            delete[] thread.indices;
            // Pointer and capacity are reset before the allocation, so if new throws the thread is
            // left with no block rather than a freed pointer.
            thread.indices = nullptr;
            thread.capacity = 0;
            thread.indices = new int32_t[(size_t)needed];
            thread.capacity = needed;
        }
        thread.inUse = true;
        m_Indices = thread.indices;
    }

    IndexScratch::~IndexScratch()
    {
        if (m_Shared)
            t_Indices.inUse = false;
        else
            delete[] m_Indices;
    }
}
