#pragma once
// [SECTION] MorvaEngine.TrackedReference: the base of managed handles of native records that
// are no engine objects (an animation state). Handles compare by native pointer: a null
// reference equals one whose pointer is zero.

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    class TrackedReference : public System::Object
    {
        QUORAX_CLASS(TrackedReference, "MorvaEngine", "TrackedReference", System::Object)

    public:
        void* GetNativePtr() const { return m_Ptr; }

        static bool op_Equality(Ref<TrackedReference> x, Ref<TrackedReference> y);
        static bool op_Inequality(Ref<TrackedReference> x, Ref<TrackedReference> y) { return !op_Equality(x, y); }
        // An object of another class counts as null.
        bool Equals(Ref<System::Object> o) override;
        int32_t GetHashCode() override;  // the pointer's low 32 bits

    private:
        void* m_Ptr;  // 16
    };
}
