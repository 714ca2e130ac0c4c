#pragma once
// [SECTION] System.IAsyncResult and System.AsyncCallback: the shape of the class library's
// Begin/End operations. The callback runs on a thread-pool worker once the operation has
// completed; End answers its result (or raises its error) and waits when called earlier.

#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    namespace Threading
    {
        class WaitHandle;
    }

    class IAsyncResult
    {
        QUORAX_INTERFACE(IAsyncResult, "System", "IAsyncResult")

    public:
        struct Table
        {
            quorax::Ref<Object> (*get_AsyncState)(QuoraxObject* self);
            quorax::Ref<Threading::WaitHandle> (*get_AsyncWaitHandle)(QuoraxObject* self);
            bool (*get_CompletedSynchronously)(QuoraxObject* self);
            bool (*get_IsCompleted)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self) { return quorax::Self<C>(self)->get_AsyncState(); },
            [](QuoraxObject* self) { return quorax::Self<C>(self)->get_AsyncWaitHandle(); },
            [](QuoraxObject* self) { return quorax::Self<C>(self)->get_CompletedSynchronously(); },
            [](QuoraxObject* self) { return quorax::Self<C>(self)->get_IsCompleted(); },
        };
        quorax::Ref<Object> get_AsyncState() { return QuoraxTable().get_AsyncState(QuoraxThis()); }
        quorax::Ref<Threading::WaitHandle> get_AsyncWaitHandle() { return QuoraxTable().get_AsyncWaitHandle(QuoraxThis()); }
        bool get_CompletedSynchronously() { return QuoraxTable().get_CompletedSynchronously(QuoraxThis()); }
        bool get_IsCompleted() { return QuoraxTable().get_IsCompleted(QuoraxThis()); }
    };

    class AsyncCallback final : public MulticastDelegate, public quorax::DelegateType<AsyncCallback, void(quorax::Ref<IAsyncResult>)>
    {
        QUORAX_CLASS(AsyncCallback, "System", "AsyncCallback", MulticastDelegate)
    };
}
