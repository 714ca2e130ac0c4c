#pragma once
// [SECTION] System.Runtime.InteropServices.MarshalDirectiveException: raised when a value
// cannot be passed to native code in the form its declaration asks for (a class whose
// fields hold references, for instance).

#include "Platform/Quorax/Quorax.h"

namespace System::Runtime::InteropServices
{
    class MarshalDirectiveException : public SystemException
    {
        QUORAX_CLASS(MarshalDirectiveException, "System.Runtime.InteropServices", "MarshalDirectiveException", SystemException)

    public:
        MarshalDirectiveException();  // "Marshaling directives are invalid."
        explicit MarshalDirectiveException(quorax::Ref<String> message);
        MarshalDirectiveException(quorax::Ref<String> message, quorax::Ref<Exception> innerException);
    };
}
