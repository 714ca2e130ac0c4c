#pragma once
// [SECTION] MorvaEngine.Gradient: the managed handle of a native colour gradient (up to 8 colour
// and 8 alpha keys). A new one is the engine's default gradient (white, opaque); the finaliser
// frees it from the runtime's finaliser thread. It travels to native code as its pointer.

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    class Gradient final : public System::Object
    {
        QUORAX_CLASS(Gradient, "MorvaEngine", "Gradient", System::Object)

    public:
        Gradient();
        void* GetNativePtr() const { return m_Ptr; }

    protected:
        void Finalize() override;  // Cleanup, then the base finaliser (also when it raises)

    private:
        void Init();
        void Cleanup();

        void* m_Ptr;  // 16: the native gradient
    };
}
