#pragma once
// [SECTION] MorvaEngine.DelegateSupport: delegate creation and inspection for the API's
// persistent events, over the class library's reflection.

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
}
