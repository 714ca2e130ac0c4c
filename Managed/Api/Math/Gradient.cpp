/*
 * Ties the managed gradient to its native counterpart: construction asks the engine to set it up,
 * finalisation asks it to clean up, and both calls pass just the managed object.
 */
#include "Managed/Api/Math/Gradient.h"

#include <stddef.h>

namespace MorvaEngine
{
    Gradient::Gradient()
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(Gradient, m_Ptr) == 16, "the gradient travels as its pointer");
#pragma GCC diagnostic pop
        Init();
    }

    void Gradient::Init() { QUORAX_ICALL("MorvaEngine.Gradient::Init()", void (*)(QuoraxObject*))(this); }
    void Gradient::Cleanup() { QUORAX_ICALL("MorvaEngine.Gradient::Cleanup()", void (*)(QuoraxObject*))(this); }

    void Gradient::Finalize()
    {
        try
        {
            Cleanup();
        }
        catch (const QuoraxExceptionWrapper&)
        {
            // The rethrow skips the call at the end, so the base finaliser must run here before
            // the exception leaves.
            System::Object::Finalize();
            throw;
        }
        System::Object::Finalize();
    }
}

QUORAX_REGISTER(MorvaEngine::Gradient, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Init, QUORAX_PRIVATE);
    QUORAX_METHOD(Cleanup, QUORAX_PRIVATE);
}
