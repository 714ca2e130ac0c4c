#include "Managed/Api/Core/StringHelper.h"

#include "Platform/ClassLibrary/String.h"

namespace MorvaEngine
{
    Ref<System::String> StringHelper::Format(Ref<System::String> format, Ref<Array<Ref<System::Object>>> args)
    {
        return System::String::Format(format, args);
    }
}

QUORAX_REGISTER(MorvaEngine::StringHelper, MorvaEngine::kImage)
{
    QUORAX_METHOD(Format);
}
