/*
 * Passes collection requests and the count query to the runtime's collector, clamping the 64-bit
 * count so it never wraps negative.
 */
#include "Platform/ClassLibrary/GC.h"

namespace System
{
    void GC::Collect() { QuoraxGCCollect(); }

    int32_t GC::CollectionCount()
    {
        const uint64_t count = QuoraxGCCollectionCount();
        return count > (uint64_t)INT32_MAX ? INT32_MAX : (int32_t)count;
    }
}

QUORAX_REGISTER(System::GC, "mscorlib.dll")
{
    QUORAX_METHOD(Collect);
    QUORAX_METHOD(CollectionCount);
}
