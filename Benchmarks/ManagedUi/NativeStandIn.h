#pragma once
// The engine's side of the UI benchmarks: one native object that every managed engine object
// points at (so each counts as alive), and wrappers made on it.

#include "Platform/Quorax/Quorax.h"

namespace ui_bench
{
    struct NativeStandIn
    {
        void* vtable;
        int32_t instanceID;
    };
    inline NativeStandIn s_Native{ nullptr, 2 };

    inline void*& NativeSlot(QuoraxObject* wrapper) { return *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + 16); }
    inline QuoraxObject* Make(const QuoraxClass* klass)
    {
        QuoraxObject* o = QuoraxObjectNew(klass);
        NativeSlot(o) = &s_Native;
        return o;
    }
}
