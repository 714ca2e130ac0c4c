#pragma once
// [SECTION] MorvaEngine.MorvaException: what the engine raises for a misuse of the API (its
// native implementations format the message); the API's own code raises it with a message.

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    class MorvaException : public System::Exception
    {
        QUORAX_CLASS(MorvaException, "MorvaEngine", "MorvaException", System::Exception)

    public:
        static constexpr int32_t kHResult = (int32_t)0x80004003u;
        MorvaException();  // the API's default message
        explicit MorvaException(Ref<System::String> message);
        MorvaException(Ref<System::String> message, Ref<System::Exception> innerException);
    };
}
