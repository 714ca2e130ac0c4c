#pragma once
// [SECTION] MorvaEngine.DelegateHelpers: delegate creation and inspection for the API's
// persistent events, over the class library's reflection; and AsyncInvoke, the asynchronous
// invocation members every delegate type of the API declares. The class library runs no
// delegate asynchronously, so they raise NotSupportedException; nothing calls them.

#include "Managed/Api/ApiCommon.h"

namespace System
{
    class Delegate;
}

namespace MorvaEngine
{
    class DelegateHelpers final : public System::Object
    {
        QUORAX_CLASS(DelegateHelpers, "MorvaEngine", "DelegateHelpers", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        // A delegate of delegateType calling method on target; the class library's
        // ArgumentException when the method does not fit the delegate type.
        static Ref<System::Delegate> CreateBound(Ref<System::Reflection::MethodInfo> method, Ref<System::Type> delegateType,
                                                 Ref<System::Object> target);
        // A delegate of delegateType calling a static method.
        static Ref<System::Delegate> CreateStatic(Ref<System::Type> delegateType, Ref<System::Reflection::MethodInfo> method);
        // The method the delegate calls; NullReferenceException for null.
        static Ref<System::Reflection::MethodInfo> MethodOf(Ref<System::Delegate> d);
    };

    namespace detail
    {
        [[noreturn]] void ThrowAsyncInvokeNotSupported();
    }

    // An empty base of a delegate class Self (beside quorax::DelegateType): BeginInvoke takes
    // the delegate's arguments, a completion callback and a state object; EndInvoke the
    // asynchronous result. Register both with QUORAX_METHOD.
    template<class Self, class Signature> class AsyncInvoke;
    template<class Self, class R, class... A>
    class AsyncInvoke<Self, R(A...)>
    {
    public:
        Ref<System::Object> BeginInvoke(A..., Ref<System::Delegate>, Ref<System::Object>) { detail::ThrowAsyncInvokeNotSupported(); }
        R EndInvoke(Ref<System::Object>) { detail::ThrowAsyncInvokeNotSupported(); }
    };
}
