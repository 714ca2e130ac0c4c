/*
 * Steps a path coroutine by hand and presents it as both a sequence and its enumerator. MoveNext
 * creates the frame on first use, resumes it for one point and copies that point out. Failure,
 * normal end and Dispose all set m_Ended and lead to Finish, which destroys the frame. The
 * m_Running flag keeps the frame from being resumed or destroyed while its body is executing.
 */
#include "Game/Common/PathInterpolation.h"

#include "Managed/Api/Components/Components.h"

namespace game
{
    namespace
    {
        using Handle = std::coroutine_handle<detail::PathBody::promise_type>;
    }

    Ref<System::Collections::Generic::IEnumerator<MorvaEngine::Vector3>> PathEnumerator::GetEnumerator()
    {
        if (!m_Claimed)
        {
            m_Claimed = true;
            return Ref<PathEnumerator>(this);
        }
        Ref<PathEnumerator> fresh = Fresh();
        fresh->m_Claimed = true;
        return fresh;
    }

    bool PathEnumerator::MoveNext()
    {
        if (m_Ended)
            return false;
        // The body calls the node conversion, which could call back into this enumerator; resuming
        // a coroutine that is not suspended is undefined behaviour.
        if (m_Running)
            ThrowInvalidOperation("The path enumerator is already running.");
        // Stepping without GetEnumerator claims the sequence too, so a later GetEnumerator does
        // not hand out one already under way.
        m_Claimed = true;
        if (m_Frame == nullptr)
            m_Frame = Start().frame;
        Handle handle = Handle::from_address(m_Frame);
        m_Running = true;
        handle.resume();
        m_Running = false;
        if (handle.promise().m_Failed)
        {
            // What the body raised leaves here, once; the sequence is over.
            std::exception_ptr failure = handle.promise().m_Exception;
            // The local copy keeps the exception alive after Finish destroys the frame and the
            // promise in it.
            handle.promise().m_Exception = nullptr;
            m_Ended = true;
            Finish();
            Release();
            std::rethrow_exception(failure);
        }
        if (handle.done())
        {
            m_Ended = true;
            Finish();
            return false;
        }
        // The point lives in the promise, so it must be copied before Finish can destroy the
        // frame.
        m_Current = handle.promise().m_Position;
        if (m_Ended)
            Finish();  // disposed during the step: this was its last point
        return true;
    }

    void PathEnumerator::Reset() { Throw(New<System::NotSupportedException>()); }

    void PathEnumerator::Dispose()
    {
        m_Ended = true;
        // A Dispose from inside the body must not destroy the executing frame; MoveNext does so
        // once the body has suspended.
        if (!m_Running)
            Finish();
        Release();
    }

    detail::PathBody PathEnumerator::Start() { co_return; }

    Ref<PathEnumerator> PathEnumerator::Fresh() { return nullptr; }  // every sequence overrides it

    void PathEnumerator::Finish()
    {
        if (m_Frame == nullptr)
            return;
        void* frame = m_Frame;
        // Cleared before the destroy, so another Finish finds null and cannot destroy the frame
        // twice.
        m_Frame = nullptr;
        Handle::from_address(frame).destroy();
    }
}

// The node kinds the game's paths use: positions and transforms.
QUORAX_REGISTER(game::PathInterpolation, game::kGameImage)
{
    QUORAX_GENERIC_METHOD(Bezier, (MorvaEngine::Vector3));
    QUORAX_GENERIC_METHOD(Bezier, (quorax::Ref<MorvaEngine::Transform>));
    QUORAX_GENERIC_METHOD(CatmullRom, (MorvaEngine::Vector3));
    QUORAX_GENERIC_METHOD(CatmullRom, (quorax::Ref<MorvaEngine::Transform>));
}

QUORAX_REGISTER(game::SequenceUtil, game::kGameImage) {}

QUORAX_REGISTER(game::PathEnumerator, game::kGameImage)
{
    QUORAX_FIELD(m_Current, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Frame, QUORAX_PRIVATE, QUORAX_SCAN_CONSERVATIVELY);
    QUORAX_FIELD(m_Claimed, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Running, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Ended, QUORAX_PRIVATE);
    QUORAX_METHOD(GetEnumerator);
    QUORAX_METHOD(MoveNext);
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(Reset);
    QUORAX_METHOD(Dispose);
}
