#pragma once
// [SECTION] Inside the sockets: one pending receive, and the polling thread that serves it.
// The polling thread (an engine thread attached to the managed runtime, started on the first
// receive, ending after a quiet spell) waits on epoll for the descriptors of pending receives,
// reads what arrived into the receive's buffer, frees the descriptor use and hands the
// completion to the thread pool. A pending receive is kept alive by a strong GC handle in
// the epoll record.

#include "Platform/ClassLibrary/Net/Sockets/Socket.h"
#include "Platform/ClassLibrary/Threading/WaitHandle.h"

namespace System::Net::Sockets
{
    class SocketAsyncResult final : public Object
    {
        QUORAX_CLASS(SocketAsyncResult, "System.Net.Sockets", "SocketAsyncResult", Object, System::IAsyncResult)

    public:
        SocketAsyncResult(quorax::Ref<Socket> socket, Socket::ByteArray buffer, int32_t offset, int32_t size,
                          quorax::Ref<AsyncCallback> callback, quorax::Ref<Object> state);

        quorax::Ref<Object> get_AsyncState() { return m_State; }
        quorax::Ref<Threading::WaitHandle> get_AsyncWaitHandle();
        bool get_CompletedSynchronously() { return false; }
        bool get_IsCompleted();

        // Polling thread: the outcome, before the completion is handed on.
        void SetOutcome(int32_t bytes, SocketError error, bool aborted);
        // Thread-pool worker: marks it complete, wakes waiters, runs the callback.
        void Complete();
        // EndReceive: waits, then answers the bytes or raises the error.
        int32_t End();

        quorax::Ref<Socket> m_Socket;
        Socket::ByteArray m_Buffer;
        int32_t m_Offset;
        int32_t m_Size;

    private:
        quorax::Ref<AsyncCallback> m_Callback;
        quorax::Ref<Object> m_State;
        quorax::Ref<Threading::ManualResetEvent> m_WaitHandle;  // made on first ask
        int32_t m_Bytes;
        int32_t m_Error;   // SocketError
        bool m_Aborted;    // the socket was closed first
        bool m_Completed;  // under the monitor
        bool m_Ended;
    };

    namespace detail
    {
        // Waits for data on the socket's descriptor and completes the receive. False (the
        // receive is not pending) when the descriptor cannot be watched; *error says why.
        bool PollReceive(quorax::Ref<SocketAsyncResult> receive, SocketError* error);

        // The runtime's shut-down: every pending receive completes with OperationAborted (its
        // completion queued on the thread pool), the polling thread ends, and receives begun
        // later raise OperationAborted, until ResumePolling (the runtime started again).
        void StopPolling();
        void ResumePolling();
    }
}
