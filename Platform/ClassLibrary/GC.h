#pragma once
// [SECTION] System.GC: the collector's entry points the managed code calls. Collect runs a
// full collection (none while the collector is in its never-collect mode).

#include "Platform/Quorax/Quorax.h"

namespace System
{
    class GC final : public Object
    {
        QUORAX_CLASS(GC, "System", "GC", Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract | kQuoraxClassSealed)
        static void Collect();
        static int32_t CollectionCount();  // full collections so far, clamped to Int32.MaxValue
    };
}
