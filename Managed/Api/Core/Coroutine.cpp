/*
 * Releases a native coroutine when its managed handle is finalized. The finalizer calls the engine
 * first and the base finalizer after it, on the failing path too.
 */
#include "Managed/Api/Core/Coroutine.h"

#include <stddef.h>

namespace MorvaEngine
{
    void Coroutine::Finalize()
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        // A field added ahead of m_Ptr stops the build here. The check sits inside a member
        // because m_Ptr is private.
        static_assert(offsetof(Coroutine, m_Ptr) == 16, "the engine reads the handle at 16");
#pragma GCC diagnostic pop
        try
        {
            ReleaseCoroutine();
        }
        catch (const QuoraxExceptionWrapper&)
        {
            YieldInstruction::Finalize();
            throw;
        }
        // Kept outside the try block: if it raised inside, the catch would run the base finalizer
        // a second time.
        YieldInstruction::Finalize();
    }

    void Coroutine::ReleaseCoroutine()
    {
        // Passes the managed object, not m_Ptr; the engine takes the handle out of it.
        QUORAX_ICALL("MorvaEngine.Coroutine::ReleaseCoroutine()", void (*)(QuoraxObject*))(this);
    }
}

QUORAX_REGISTER(MorvaEngine::Coroutine, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE);
    QUORAX_METHOD(Finalize, QUORAX_PROTECTED);
    QUORAX_METHOD(ReleaseCoroutine, QUORAX_PRIVATE);
}
