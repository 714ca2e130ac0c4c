#include "Managed/Api/Core/Attributes.h"

namespace MorvaEngine::Internal
{
    bool ValueAttribute::Equals(Ref<System::Object> obj)
    {
        Ref<ValueAttribute> other = As<ValueAttribute>(obj);
        if (other.Get() == nullptr)
            return false;
        if (m_Value.Get() == nullptr)
            return other->m_Value.Get() == nullptr;
        return m_Value->Equals(other->m_Value);
    }

    int32_t ValueAttribute::GetHashCode()
    {
        return m_Value.Get() != nullptr ? m_Value->GetHashCode() : System::Attribute::GetHashCode();
    }
}

QUORAX_REGISTER_TYPE(MorvaEngine::HideInInspector, MorvaEngine::kImage);
QUORAX_REGISTER(MorvaEngine::ComponentMarkerAttribute, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER_TYPE(MorvaEngine::Internal::GeneratedMemberAttribute, MorvaEngine::kImage);
QUORAX_REGISTER_TYPE(MorvaEngine::Internal::EngineOnlyAttribute, MorvaEngine::kImage);

QUORAX_REGISTER(MorvaEngine::Internal::OrderAttribute, MorvaEngine::kImage)
{
    QUORAX_FIELD(order);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(MorvaEngine::Internal::ValueAttribute, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Value, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<System::Object>);
    QUORAX_METHOD(get_Value);
    QUORAX_METHOD(Equals);
    QUORAX_METHOD(GetHashCode);
}
