#pragma once
// [SECTION] MorvaEngine.TrackedReference, as far as the API needs it yet: the base of managed
// handles of native records that are no engine objects (an animation state), one field, the
// native pointer.

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    class TrackedReference : public System::Object
    {
        QUORAX_CLASS(TrackedReference, "MorvaEngine", "TrackedReference", System::Object)

    public:
        void* GetNativePtr() const { return m_Ptr; }

    private:
        void* m_Ptr;  // 16
    };
}
