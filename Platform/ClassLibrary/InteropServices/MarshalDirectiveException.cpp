/*
 * Defines an exception whose three constructors differ in the message and inner exception they
 * pass to the base, each storing the same HResult, then registers them as runtime metadata.
 */
#include "Platform/ClassLibrary/InteropServices/MarshalDirectiveException.h"

using namespace quorax;

namespace
{
    constexpr int32_t kHResult = (int32_t)0x80131535u;
}

namespace System::Runtime::InteropServices
{
    MarshalDirectiveException::MarshalDirectiveException() : MarshalDirectiveException(QUORAX_STR("Marshaling directives are invalid.")) {}
    MarshalDirectiveException::MarshalDirectiveException(Ref<String> message) : SystemException(message) { set_HResult(kHResult); }
    MarshalDirectiveException::MarshalDirectiveException(Ref<String> message, Ref<Exception> innerException)
        : SystemException(message, innerException)
    {
        // Runs after the base constructor, so this code replaces whatever HResult the base left.
        set_HResult(kHResult);
    }
}

QUORAX_REGISTER(System::Runtime::InteropServices::MarshalDirectiveException, "mscorlib.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<String>);
    QUORAX_CONSTRUCTOR(Ref<String>, Ref<Exception>);
}
