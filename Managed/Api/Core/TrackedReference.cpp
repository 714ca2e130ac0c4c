#include "Managed/Api/Core/TrackedReference.h"

#include <stddef.h>
#include <stdint.h>

namespace MorvaEngine
{
    bool TrackedReference::op_Equality(Ref<TrackedReference> x, Ref<TrackedReference> y)
    {
        TrackedReference* a = x.Get();
        TrackedReference* b = y.Get();
        if (a == nullptr && b == nullptr)
            return true;
        if (b == nullptr)
            return a->m_Ptr == nullptr;
        if (a == nullptr)
            return b->m_Ptr == nullptr;
        return a->m_Ptr == b->m_Ptr;
    }

    bool TrackedReference::Equals(Ref<System::Object> o)
    {
        return op_Equality(As<TrackedReference>(o), Ref<TrackedReference>(this));
    }

    int32_t TrackedReference::GetHashCode()
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(TrackedReference, m_Ptr) == 16, "the engine writes the native pointer at 16");
#pragma GCC diagnostic pop
        return (int32_t)(uint32_t)(uintptr_t)m_Ptr;
    }
}

QUORAX_REGISTER(MorvaEngine::TrackedReference, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE);
    QUORAX_METHOD(op_Equality);
    QUORAX_METHOD(op_Inequality);
    QUORAX_METHOD(Equals);
    QUORAX_METHOD(GetHashCode);
}
