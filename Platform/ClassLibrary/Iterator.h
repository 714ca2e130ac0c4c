#pragma once
// [SECTION] Iterators: C++20 coroutines that enumerate, as managed iterator methods do.
//   Ref<quorax::Iterator> Countdown(int32_t from)
//   {
//       for (int32_t i = from; i > 0; --i)
//           co_yield i;                  // values are boxed, references kept as they are
//       co_yield nullptr;                // null, as an engine coroutine waits one frame
//   }
//   Ref<System::Collections::IEnumerator> Intro() { co_yield New<WaitForSeconds>(1.0f); }  // the same machinery
//
// The result is a quorax::Iterator, a managed object implementing IEnumerator and
// IDisposable. Its coroutine frame is a block of the managed heap that the iterator keeps
// alive: locals may hold managed references. MoveNext runs the body to its next co_yield
// (which sets Current) or its end; an exception in the body leaves through MoveNext and ends
// the iterator. Reset raises NotSupportedException. Dispose destroys the frame (its locals'
// destructors run).
// The body holds no native resource across co_yield: an iterator that is never disposed is
// collected without its locals' destructors.

#include <coroutine>
#include <exception>
#include <new>

#include "Platform/ClassLibrary/Collections/Interfaces.h"

namespace quorax
{
    class Iterator final : public System::Object
    {
        QUORAX_CLASS(Iterator, "Quorax", "Iterator", System::Object, System::Collections::IEnumerator, System::IDisposable)

    public:
        struct promise_type;

        inline bool MoveNext();
        Ref<System::Object> get_Current() { return m_Current; }
        void Reset();    // NotSupportedException
        void Dispose();  // ends the iterator; its locals' destructors run

    private:
        friend struct promise_type;
        [[noreturn]] void ThrowRunning();
        bool Ended();  // after a step that finished or raised: ends the iterator, raises what the body raised
        void Finish();

        Ref<System::Object> m_Current;  // 16
        void* m_Frame;                  // 24: the coroutine frame; null once finished or disposed
        bool m_Running;                 // inside MoveNext
    };

    struct Iterator::promise_type
    {
        // The frame lives on the managed heap, scanned for references; the collector frees it.
        static void* operator new(size_t size) { return QuoraxGCAllocateBlock(size); }
        static void operator delete(void*) noexcept {}

        Ref<Iterator> get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept
        {
            ::new (static_cast<void*>(m_Failure)) std::exception_ptr(std::current_exception());
            m_Failed = true;
        }

        template<class V>
        std::suspend_always yield_value(const V& value)
        {
            m_Iterator->m_Current = ToObject(value);
            return {};
        }
        std::suspend_always yield_value(decltype(nullptr)) noexcept
        {
            m_Iterator->m_Current = Ref<System::Object>();
            return {};
        }

        Iterator* m_Iterator = nullptr;  // in the frame, which is scanned: keeps the iterator while it runs
        // What the body raised, made by unhandled_exception and taken out once by Ended. Raw
        // storage keeps the promise trivially destructible, which leaves the frame's step
        // function without a destructor path to save registers for on every resume.
        alignas(std::exception_ptr) unsigned char m_Failure[sizeof(std::exception_ptr)];
        bool m_Failed = false;  // m_Failure holds an exception
    };
    static_assert(std::is_trivially_destructible_v<Iterator::promise_type>);

    // The step itself is inline: a resume and two tests, as a hand-written state machine's. A
    // body that raised has also reached its final suspend: done() alone catches both endings.
    bool Iterator::MoveNext()
    {
        void* frame = m_Frame;
        if (frame == nullptr)
            return false;
        if (__builtin_expect(m_Running, 0))
            ThrowRunning();
        std::coroutine_handle<promise_type> handle = std::coroutine_handle<promise_type>::from_address(frame);
        m_Running = true;
        handle.resume();
        m_Running = false;
        if (__builtin_expect(handle.done(), 0))
            return Ended();
        return true;
    }
}

// A coroutine whose result is Ref<Iterator>, or the interfaces it implements, is an iterator.
template<class... A>
struct std::coroutine_traits<quorax::Ref<quorax::Iterator>, A...>
{
    using promise_type = quorax::Iterator::promise_type;
};
template<class... A>
struct std::coroutine_traits<quorax::Ref<System::Collections::IEnumerator>, A...>
{
    using promise_type = quorax::Iterator::promise_type;
};
