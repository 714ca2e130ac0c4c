/*
 * Forwards delegate creation and method lookup to System::Delegate, and raises the exception
 * behind the AsyncInvoke members.
 */
#include "Managed/Api/Core/DelegateSupport.h"

#include "Managed/Api/ApiTexts.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine
{
    Ref<System::Delegate> DelegateSupport::CreateDelegate(Ref<System::Reflection::MethodInfo> method, Ref<System::Type> delegateType,
                                                          Ref<System::Object> target)
    {
        // A null target is passed on as it is, so this one entry covers static and instance
        // methods. The arguments are reordered for the class library.
        return System::Delegate::CreateDelegate(delegateType, target, method);
    }

    Ref<System::Reflection::MethodInfo> DelegateSupport::GetMethodInfo(Ref<System::Delegate> d)
    {
        return d->get_Method();
    }

    void detail::ThrowAsyncInvokeNotSupported()
    {
        Throw(New<System::NotSupportedException>(ApiTexts::AsyncInvokeNotSupported()));
    }
}

QUORAX_REGISTER(MorvaEngine::DelegateSupport, MorvaEngine::kImage)
{
    QUORAX_METHOD(CreateDelegate);
    QUORAX_METHOD(GetMethodInfo);
}
