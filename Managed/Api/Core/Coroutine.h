#pragma once
// [SECTION] MorvaEngine.Coroutine: the handle of a native coroutine (what StartCoroutine
// answers and a script may yield). It crosses to native code as the handle. Its finalizer
// runs on the finalizer thread; the engine's ReleaseCoroutine posts the release to the main
// thread.

#include "Managed/Api/Core/YieldInstruction.h"

namespace MorvaEngine
{
    class Coroutine final : public YieldInstruction
    {
        QUORAX_CLASS(Coroutine, "MorvaEngine", "Coroutine", YieldInstruction)

    public:
        void* GetHandle() const { return m_Ptr; }

    protected:
        // Releases the native coroutine; the base finalizer runs also when that raises.
        void Finalize() override;

    private:
        void ReleaseCoroutine();

        void* m_Ptr;  // 16: the native coroutine
    };
}
