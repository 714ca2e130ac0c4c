/*
 * Connects a managed culling group to its native one through a single pointer field. Dispose hands
 * the object to the engine, while state changes travel the other way as an array of records that
 * SendEvents turns into callback calls. Finalize reports a group whose handle is still set.
 */
#include "Managed/Api/Rendering/CullingGroup.h"

#include <stddef.h>

namespace MorvaEngine
{
    void CullingGroup::Dispose()
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        // Stops the build if a new field or base class shifts the handle the engine reads at a
        // fixed offset.
        static_assert(offsetof(CullingGroup, m_Ptr) == 16, "the engine reads and clears the handle at 16");
#pragma GCC diagnostic pop
        QUORAX_ICALL("MorvaEngine.CullingGroup::Dispose()", void (*)(QuoraxObject*))(this);
    }

    void CullingGroup::SendEvents(Ref<CullingGroup> cullingGroup, System::IntPtr eventsPtr, int32_t count)
    {
        if (cullingGroup->m_OnStateChanged.Get() == nullptr || count <= 0)
            return;
        // The address is read as a packed array, so with 8-byte records events[2] starts at byte
        // 16.
        const CullingGroupEvent* events = static_cast<const CullingGroupEvent*>(eventsPtr.m_value);
        for (int32_t i = 0; i < count; ++i)
            cullingGroup->m_OnStateChanged->Invoke(events[i]);
    }

    void CullingGroup::Finalize()
    {
        try
        {
            if (m_Ptr != nullptr)
                FinalizerFailure();
        }
        catch (const QuoraxExceptionWrapper&)
        {
            // The base finalizer runs on this path too, before the exception continues, as a
            // finally block would do.
            System::Object::Finalize();
            throw;
        }
        System::Object::Finalize();
    }

    void CullingGroup::FinalizerFailure()
    {
        QUORAX_ICALL("MorvaEngine.CullingGroup::FinalizerFailure()", void (*)(QuoraxObject*))(this);
    }
}

QUORAX_REGISTER(MorvaEngine::CullingGroup, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE);
    QUORAX_FIELD(m_OnStateChanged, QUORAX_PRIVATE);
    QUORAX_METHOD(get_onStateChanged);
    QUORAX_METHOD(set_onStateChanged);
    QUORAX_METHOD(Dispose);
    QUORAX_METHOD(SendEvents, QUORAX_PRIVATE);
    QUORAX_METHOD(Finalize, QUORAX_PROTECTED);
    QUORAX_METHOD(FinalizerFailure, QUORAX_PRIVATE);
    QUORAX_NESTED(MorvaEngine::CullingGroup::StateChanged);
}

QUORAX_REGISTER(MorvaEngine::CullingGroup::StateChanged, MorvaEngine::kImage)
{
    QUORAX_METHOD(Invoke);
    QUORAX_METHOD(BeginInvoke);
    QUORAX_METHOD(EndInvoke);
}

QUORAX_REGISTER(MorvaEngine::CullingGroupEvent, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Index, QUORAX_PRIVATE);
    QUORAX_FIELD(m_PrevState, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ThisState, QUORAX_PRIVATE);
}
