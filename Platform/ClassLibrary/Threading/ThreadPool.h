#pragma once
// [SECTION] System.Threading.ThreadPool: work items run on processor-count workers (at least
// 2), engine threads attached to the managed runtime, started on first use. An exception
// escaping a work item goes to the runtime's unhandled-exception hook and the log; the
// worker goes on with the next item.

#include "Platform/ClassLibrary/Threading/Thread.h"

namespace System::Threading
{
    class WaitCallback final : public MulticastDelegate, public quorax::DelegateType<WaitCallback, void(quorax::Ref<Object>)>
    {
        QUORAX_CLASS(WaitCallback, "System.Threading", "WaitCallback", MulticastDelegate)
    };

    class ThreadPool final : public Object
    {
        QUORAX_CLASS(ThreadPool, "System.Threading", "ThreadPool", Object)

    public:
        // Queues callBack(state); ArgumentNullException for a null callBack.
        static bool QueueUserWorkItem(quorax::Ref<WaitCallback> callBack);
        static bool QueueUserWorkItem(quorax::Ref<WaitCallback> callBack, quorax::Ref<Object> state);

        // For the engine: the workers running (0 before first use), and the shut-down, which
        // lets the workers finish every queued item, then joins them. Work queued later starts
        // the pool again.
        static int32_t GetWorkerCount();
        static void Shutdown();
    };
}
