/*
 * Builds the API's exception so that each constructor leaves kHResult as its result code.
 */
#include "Managed/Api/Core/MorvaException.h"

#include "Managed/Api/ApiTexts.h"

namespace MorvaEngine
{
    // Goes through the message constructor, which also sets the result code.
    MorvaException::MorvaException() : MorvaException(ApiTexts::MorvaExceptionDefault()) {}
    MorvaException::MorvaException(Ref<System::String> message) : Exception(message) { set_HResult(kHResult); }
    MorvaException::MorvaException(Ref<System::String> message, Ref<System::Exception> innerException)
        : Exception(message, innerException)
    {
        // Runs after the base constructor, so it replaces any code set there.
        set_HResult(kHResult);
    }
}

QUORAX_REGISTER(MorvaEngine::MorvaException, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<System::String>);
    QUORAX_CONSTRUCTOR(Ref<System::String>, Ref<System::Exception>);
}
