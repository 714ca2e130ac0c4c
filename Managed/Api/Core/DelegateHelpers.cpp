/*
 * Makes delegates from reflected methods and reads the method back from one, each by a single call
 * into System::Delegate. It also holds the one throw that the AsyncInvoke templates share, which
 * keeps the message text out of the header.
 */
#include "Managed/Api/Core/DelegateHelpers.h"

#include "Managed/Api/ApiTexts.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine
{
    Ref<System::Delegate> DelegateHelpers::CreateBound(Ref<System::Reflection::MethodInfo> method, Ref<System::Type> delegateType,
                                                       Ref<System::Object> target)
    {
        // The order changes here: method comes first in our signature but last in the class
        // library's.
        return System::Delegate::CreateDelegate(delegateType, target, method);
    }

    Ref<System::Delegate> DelegateHelpers::CreateStatic(Ref<System::Type> delegateType, Ref<System::Reflection::MethodInfo> method)
    {
        return System::Delegate::CreateDelegate(delegateType, method);
    }

    Ref<System::Reflection::MethodInfo> DelegateHelpers::MethodOf(Ref<System::Delegate> d)
    {
        return d->get_Method();
    }

    void detail::ThrowAsyncInvokeNotSupported()
    {
        // This must not return: BeginInvoke and EndInvoke declare results but have no return
        // statement after the call.
        Throw(New<System::NotSupportedException>(ApiTexts::AsyncInvokeNotSupported()));
    }
}

QUORAX_REGISTER(MorvaEngine::DelegateHelpers, MorvaEngine::kImage)
{
    QUORAX_METHOD(CreateBound);
    QUORAX_METHOD(CreateStatic);
    QUORAX_METHOD(MethodOf);
}
