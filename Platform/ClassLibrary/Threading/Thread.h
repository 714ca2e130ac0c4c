#pragma once
// [SECTION] System.Threading.Thread and its delegate types: managed threads over the
// engine's Thread (which names the thread and attaches its scratch allocator); each runs
// attached to the managed runtime. An exception leaving a thread's body goes to the
// runtime's unhandled-exception hook and ends that thread.
//   Ref<Thread> t = New<Thread>(ThreadStart::Bind<&Counter::Run>(counter));
//   t->set_IsBackground(true);
//   t->Start();

#include "Platform/ClassLibrary/Delegate.h"

class Thread;  // the engine's

namespace System::Threading
{
    class ThreadStart final : public MulticastDelegate, public quorax::DelegateType<ThreadStart, void()>
    {
        QUORAX_CLASS(ThreadStart, "System.Threading", "ThreadStart", MulticastDelegate)
    };
    class ParameterizedThreadStart final : public MulticastDelegate,
                                           public quorax::DelegateType<ParameterizedThreadStart, void(quorax::Ref<Object>)>
    {
        QUORAX_CLASS(ParameterizedThreadStart, "System.Threading", "ParameterizedThreadStart", MulticastDelegate)
    };

    // The five scheduling priorities a thread may ask for; the runtime keeps the request and
    // schedules every thread alike.
    enum class ThreadPriority : int32_t { Lowest = 0, BelowNormal = 1, Normal = 2, AboveNormal = 3, Highest = 4 };
    QUORAX_ENUM(ThreadPriority, "System.Threading", "ThreadPriority")

    // Start of a thread that already started; Join of one that never did.
    class ThreadStateException : public SystemException
    {
        QUORAX_CLASS(ThreadStateException, "System.Threading", "ThreadStateException", SystemException)

    public:
        ThreadStateException();
        explicit ThreadStateException(quorax::Ref<String> message);
    };

    class Thread final : public Object
    {
        QUORAX_CLASS(Thread, "System.Threading", "Thread", Object)

    public:
        explicit Thread(quorax::Ref<ThreadStart> start);  // ArgumentNullException for null
        explicit Thread(quorax::Ref<ParameterizedThreadStart> start);

        void Start();  // ThreadStateException when started before
        void Start(quorax::Ref<Object> parameter);
        // Waits for the body to end; with a time-out in milliseconds (-1: none), false when it
        // passed first. ThreadStateException before Start.
        void Join();
        bool Join(int32_t millisecondsTimeout);
        // 0 yields, -1 sleeps for ever; ArgumentOutOfRangeException below -1.
        static void Sleep(int32_t millisecondsTimeout);
        // The calling thread's object; threads this class did not start get one on first ask.
        static quorax::Ref<Thread> get_CurrentThread();

        bool get_IsAlive() const;
        bool get_IsBackground() const { return m_IsBackground; }
        void set_IsBackground(bool value) { m_IsBackground = value; }
        quorax::Ref<String> get_Name() { return m_Name; }
        void set_Name(quorax::Ref<String> value);  // once: InvalidOperationException after that
        int32_t get_ManagedThreadId() const { return m_ManagedThreadId; }
        ThreadPriority get_Priority() const { return m_Priority; }
        void set_Priority(ThreadPriority value) { m_Priority = value; }

        // The engine side of threads this class did not start (pool workers): forget the
        // calling thread's object before the thread ends.
        static void ForgetCurrentThread();

    protected:
        void Finalize() override;

    private:
        enum State : int32_t { kUnstarted = 0, kRunning = 1, kStopped = 2 };
        static void* Body(void* handle);
        static int32_t NextId();
        void Launch();
        void Reap();  // joins and frees the engine thread of an ended body

        quorax::Ref<ThreadStart> m_Start;
        quorax::Ref<ParameterizedThreadStart> m_ParameterizedStart;
        quorax::Ref<Object> m_Parameter;
        quorax::Ref<String> m_Name;
        ::Thread* m_Native;        // the engine thread (thread label); null until started
        char* m_NativeName;        // its name in UTF-8, kept by the engine thread
        int32_t m_ManagedThreadId;
        int32_t m_State;           // State, under the object's monitor
        bool m_IsBackground;
        ThreadPriority m_Priority;
    };
}
