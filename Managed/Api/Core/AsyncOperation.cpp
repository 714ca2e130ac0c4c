/*
 * Forwards the members of a background operation to the engine: each accessor passes this to an
 * internal call and keeps no copy of the result, so a later read asks the engine again. The text
 * given to QUORAX_ICALL is the managed signature, and the function pointer type beside it has to
 * agree with it, with the object as first argument. Finalize releases the native side through
 * InternalDestroy before the base class finishes. The block at the end registers the members with
 * the runtime.
 */
#include "Managed/Api/Core/AsyncOperation.h"

#include <stddef.h>

namespace MorvaEngine
{
    namespace
    {
        using BoolGetter = bool (*)(QuoraxObject*);
    }

    bool AsyncOperation::get_isDone() { return QUORAX_ICALL("MorvaEngine.AsyncOperation::get_isDone()", BoolGetter)(this); }

    float AsyncOperation::get_progress()
    {
        return QUORAX_ICALL("MorvaEngine.AsyncOperation::get_progress()", float (*)(QuoraxObject*))(this);
    }

    int32_t AsyncOperation::get_priority()
    {
        return QUORAX_ICALL("MorvaEngine.AsyncOperation::get_priority()", int32_t (*)(QuoraxObject*))(this);
    }

    void AsyncOperation::set_priority(int32_t value)
    {
        QUORAX_ICALL("MorvaEngine.AsyncOperation::set_priority(System.Int32)", void (*)(QuoraxObject*, int32_t))(this, value);
    }

    bool AsyncOperation::get_allowSceneActivation()
    {
        return QUORAX_ICALL("MorvaEngine.AsyncOperation::get_allowSceneActivation()", BoolGetter)(this);
    }

    void AsyncOperation::set_allowSceneActivation(bool value)
    {
        QUORAX_ICALL("MorvaEngine.AsyncOperation::set_allowSceneActivation(System.Boolean)", void (*)(QuoraxObject*, bool))(this, value);
    }

    void AsyncOperation::InternalDestroy()
    {
        QUORAX_ICALL("MorvaEngine.AsyncOperation::InternalDestroy()", void (*)(QuoraxObject*))(this);
    }

    void AsyncOperation::Finalize()
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        // Inserting a field ahead of m_Ptr, or enlarging the base, stops the build here. The
        // warning is silenced because offsetof on a class that is not standard layout is only
        // conditionally supported.
        static_assert(offsetof(AsyncOperation, m_Ptr) == 16, "the engine reads the operation's handle at 16");
#pragma GCC diagnostic pop
        try
        {
            InternalDestroy();
        }
        catch (const QuoraxExceptionWrapper&)
        {
            // C++ has no finally, so the base finaliser is called on this path too before the
            // exception is rethrown unchanged.
            YieldInstruction::Finalize();
            throw;
        }
        YieldInstruction::Finalize();
    }
}

QUORAX_REGISTER(MorvaEngine::AsyncOperation, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_isDone);
    QUORAX_METHOD(get_progress);
    QUORAX_METHOD(get_priority);
    QUORAX_METHOD(set_priority);
    QUORAX_METHOD(get_allowSceneActivation);
    QUORAX_METHOD(set_allowSceneActivation);
    QUORAX_METHOD(InternalDestroy, QUORAX_PRIVATE);
}
