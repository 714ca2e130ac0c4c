// [SECTION] Iterators: stepping, ending and the metadata.
#include "Platform/ClassLibrary/Iterator.h"

using namespace quorax;

namespace
{
    using Handle = std::coroutine_handle<Iterator::promise_type>;
}

// Links the two objects both ways: the iterator gets the frame's address, the promise gets the
// iterator that yield_value writes to. The body has not started, as initial_suspend holds it until
// the first MoveNext.
Ref<Iterator> Iterator::promise_type::get_return_object()
{
    Ref<Iterator> iterator = New<Iterator>();
    iterator->m_Frame = Handle::from_promise(*this).address();
    m_Iterator = iterator.Get();
    return iterator;
}

void Iterator::ThrowRunning() { ThrowInvalidOperation("The iterator is already running."); }

bool Iterator::Ended()
{
    Handle handle = Handle::from_address(m_Frame);
    if (handle.promise().m_Failed)
    {
        // The body is over; what it raised leaves here, and only once.
        std::exception_ptr* stored = std::launder(reinterpret_cast<std::exception_ptr*>(handle.promise().m_Failure));
        // Moved to a local because Finish destroys the frame that holds the storage. Finish comes
        // before the rethrow, so a later MoveNext finds a null frame and returns false.
        std::exception_ptr failure = std::move(*stored);
        stored->~exception_ptr();
        handle.promise().m_Failed = false;
        Finish();
        std::rethrow_exception(failure);
    }
    Finish();
    return false;
}

void Iterator::Reset() { Throw(New<System::NotSupportedException>()); }

void Iterator::Dispose()
{
    // A coroutine may be destroyed only while suspended.
    if (m_Running)
        return;  // from inside the body: it ends when it returns
    Finish();
}

void Iterator::Finish()
{
    if (m_Frame == nullptr)
        return;
    void* frame = m_Frame;
    // Cleared before destroy, so a local's destructor that calls Dispose again finds nothing left
    // to destroy.
    m_Frame = nullptr;
    Handle::from_address(frame).destroy();
}

QUORAX_REGISTER(quorax::Iterator, "mscorlib.dll")
{
    QUORAX_FIELD(m_Current, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Frame, QUORAX_PRIVATE, QUORAX_SCAN_CONSERVATIVELY);
    QUORAX_FIELD(m_Running, QUORAX_PRIVATE);
    QUORAX_METHOD(MoveNext);
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(Reset);
    QUORAX_METHOD(Dispose);
}
