#pragma once
// [SECTION] MorvaEngine.DelegateSupport: delegate creation and inspection for the API's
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
    class DelegateSupport final : public System::Object
    {
        QUORAX_CLASS(DelegateSupport, "MorvaEngine", "DelegateSupport", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        // A delegate of delegateType calling method on target (null for a static method); the
        // class library's ArgumentException when the method does not fit the delegate type.
        static Ref<System::Delegate> CreateDelegate(Ref<System::Reflection::MethodInfo> method, Ref<System::Type> delegateType,
                                                    Ref<System::Object> target);
        // The method the delegate calls; NullReferenceException for null.
        static Ref<System::Reflection::MethodInfo> GetMethodInfo(Ref<System::Delegate> d);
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
