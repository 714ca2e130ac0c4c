#include "Managed/Api/Core/SetupCoroutine.h"

#include "Managed/Api/ApiTexts.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"

namespace MorvaEngine
{
    void SetupCoroutine::InvokeMoveNext(Ref<System::Collections::IEnumerator> enumerator, System::IntPtr returnValueAddress)
    {
        if (returnValueAddress.m_value == nullptr)
            Throw(New<System::ArgumentException>(ApiTexts::MoveNextResultAddressNull(), ApiTexts::MoveNextResultAddressName()));
        *static_cast<uint8_t*>(returnValueAddress.m_value) = enumerator->MoveNext() ? 1 : 0;
    }

    Ref<System::Object> SetupCoroutine::InvokeMember(Ref<System::Object> target, Ref<System::String> method, Ref<System::Object> argument)
    {
        using System::Reflection::BindingFlags;
        constexpr BindingFlags kFlags = BindingFlags::Instance | BindingFlags::Public | BindingFlags::NonPublic | BindingFlags::InvokeMethod;
        static_assert((int32_t)kFlags == 308);
        Ref<Array<Ref<System::Object>>> arguments;
        if (argument.Get() != nullptr)
        {
            arguments = Array<Ref<System::Object>>::New(1);
            arguments->at(0) = argument;
        }
        return target->GetType()->InvokeMember(method, kFlags, nullptr, target, arguments);
    }
}

QUORAX_REGISTER(MorvaEngine::SetupCoroutine, MorvaEngine::kImage)
{
    QUORAX_METHOD(InvokeMoveNext);
    QUORAX_METHOD(InvokeMember);
}
